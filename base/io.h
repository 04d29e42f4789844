// The two protocol primitives: every line the engine prints goes through send, every line it
// reads through get. The reader keeps its own buffer on standard input, so that a search can ask
// whether a whole command is waiting (input_available) without ever waiting for one.
#pragma once

#include <memory>

// Formats one line printf-style and writes it with a line feed to standard output. A line longer
// than the 4,096-byte buffer is cut at the buffer's end.
void send(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One line read by get: NUL-terminated text that its holder owns and may modify, freed with it.
struct line_free_t {
    void operator()(char* text) const;
};
using line_t = std::unique_ptr<char, line_free_t>;

// Reads one line from standard input, however long (memory permitting), waiting until it is
// complete. The line feed is removed, and one carriage return just before it (CR-LF); the last
// line of the input needs no line feed. At end of input the process exits with status 0.
line_t get();

// True when get would return at once: a whole line is buffered, or the input has ended. Never
// waits; it reads what has arrived, and a line still without its line feed waits in the buffer.
bool input_available();

// Forgets everything buffered and the end of input: for a harness that puts fresh input on
// standard input and starts the command loop again.
void io_input_reset();
