// The two protocol primitives: every line the engine prints goes through send, every line it
// reads through get.
#pragma once

// Formats one line printf-style and writes it with a line feed to standard output. A line longer
// than the 4,096-byte buffer is cut at the buffer's end.
void send(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reads one line from standard input; at end of input the process exits with status 0.
void get(char* buffer, int size);
