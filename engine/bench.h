// The search bench, run by `osprel bench` and `osprel-tool bench`: 31 fixed positions searched to
// a fixed depth with fresh tables and default options. Its node total at the default depth, with
// one thread and the default table, is the search's signature.
#pragma once

// argv[0] is the command's name; then optionally DEPTH (9), THREADS (1) and HASH (16 MB). The
// tables must be set up (lazy_init) first. Prints a line per position, then `bench nodes N time
// MS nps NPS`, and last `N nodes M nps`; returns the process's exit status (2 for a bad
// argument). It installs no poll hook and so never reads standard input: an open terminal or
// pipe does not hold it up.
int bench_run(int argc, char** argv);
