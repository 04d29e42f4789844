// Small services every module relies on: fatal errors, checked allocation, owned strings,
// case-insensitive names, line input, the book's random numbers, clocks and a stopwatch.
// All operating-system calls of the engine, apart from the standard streams and the book
// file, live here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Prints the message to standard error and ends the process with status 1. Every message names
// the failing function followed by "(): ".
[[noreturn]] void my_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the process with this status: quit, the end of standard input, a fatal error.
[[noreturn]] void my_exit(int status);

#ifdef OSPREL_FUZZ
// The fuzzing build runs many inputs in one process, so an input that would end the process
// throws this instead; the fuzz target catches it and goes on with the next input. A fatal
// error keeps its message here (cut to the buffer) and prints nothing.
struct my_exit_t {
    int status;
    char message[256];
};
#endif

void util_init();
void my_random_init();

void* my_malloc(std::size_t size);
void my_free(void* memory);

// True when both texts have the same length and the same letters, ignoring case.
bool my_string_equal(const char* a, const char* b);
// Frees what the holder owns (if anything) and gives it a fresh copy of text.
void my_string_set(const char** holder, const char* text);
std::int64_t my_atoll(const char* text);

// Reads one line (at most size - 1 characters); false at end of file. The first line feed is
// removed, a carriage return stays.
bool my_file_read_line(std::FILE* file, char* buffer, int size);

// A value in 0 .. n - 1 from the standard generator; 0 for n <= 0.
int my_random(int n);

double now_real();
double now_cpu();
// True when standard input has something to read (or has reached its end); never waits.
bool input_available();

// A stopwatch of wall-clock and user-CPU time, in seconds.
struct my_timer_t {
    double real_mark;
    double cpu_mark;
    double real_total;
    double cpu_total;
    bool active;
};

void my_timer_reset(my_timer_t* timer);
void my_timer_start(my_timer_t* timer);
void my_timer_stop(my_timer_t* timer);
double my_timer_elapsed_real(const my_timer_t* timer);
double my_timer_elapsed_cpu(const my_timer_t* timer);
// CPU time over wall-clock time, 0..1.
double my_timer_cpu_usage(const my_timer_t* timer);
