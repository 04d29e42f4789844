// The printers of what the search and the board report: the UCI info lines, written with send.
// report_install puts them in place; the engine, the tools and the tests install them at start.
#pragma once

void report_install();
