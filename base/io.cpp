#include "base/io.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/util.h"

void send(const char* format, ...) {
    char buffer[4096];
    std::va_list ap;
    va_start(ap, format);
    // vsnprintf never writes past the buffer; a longer line is cut, still NUL-terminated.
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    std::fprintf(stdout, "%s\n", buffer);
}

void get(char* buffer, int size) {
    if (!my_file_read_line(stdin, buffer, size)) my_exit(EXIT_SUCCESS);
}
