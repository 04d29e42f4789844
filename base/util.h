// Small services every module relies on: fatal errors, checked allocation, owned strings,
// case-insensitive names, line input, the book's random numbers, clocks and a stopwatch.
// All operating-system calls of the engine, apart from reading the open book, live here, each
// in a small function of its own.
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

// A rule that holds in every correct run, such as a record's validity (board_is_ok, pv_is_ok).
// The sanitizer build tests it and ends the process through my_fatal when it is broken; other
// builds do not evaluate it.
#ifdef OSPREL_CHECKED
#define OSPREL_CHECK(rule)         \
    ((rule) ? static_cast<void>(0) \
            : my_fatal("osprel_check(): %s broken at %s:%d\n", #rule, __FILE__, __LINE__))
#else
#define OSPREL_CHECK(rule) static_cast<void>(0)
#endif

void util_init();
void my_random_init();

void* my_malloc(std::size_t size);
// Resizes a block from my_malloc (or nullptr) keeping its contents; fatal when memory runs out.
void* my_realloc(void* memory, std::size_t size);
void my_free(void* memory);
// A block for a large table that is read at random (the transposition table): on Linux it starts
// on a 2 MB boundary and asks the kernel for huge pages, so that a probe seldom misses the
// processor's address cache as well as its data cache. Freed with my_free.
void* my_malloc_large(std::size_t size);

// True when both texts have the same length and the same letters, ignoring case.
bool my_string_equal(const char* a, const char* b);
// Frees what the holder owns (if anything) and gives it a fresh copy of text.
void my_string_set(const char** holder, const char* text);
std::int64_t my_atoll(const char* text);

// Reads one line (at most size - 1 characters); false at end of file. The first line feed is
// removed, a carriage return stays.
bool my_file_read_line(std::FILE* file, char* buffer, int size);

// Opens a file for reading (binary) when it is a regular file; nullptr when it cannot be opened
// or is anything else (a FIFO, a device, a directory). Never waits: a FIFO without a writer
// would hold a plain open for good.
std::FILE* my_file_open_regular(const char* path);

// Maps a whole regular file into memory, read-only, and sets *size to its length; nullptr (and
// *size 0) when it cannot be opened or mapped, is empty or is not a regular file. The map stays
// valid after the file is renamed or deleted, until my_file_unmap.
const unsigned char* my_file_map(const char* path, std::size_t* size);
void my_file_unmap(const unsigned char* data, std::size_t size);

// Renames a file, replacing the target if it exists (as rename does on POSIX systems and does
// not on Windows). False, with errno set, when it fails.
bool my_file_replace(const char* from, const char* to);

// A value in 0 .. n - 1 from the standard generator; 0 for n <= 0.
int my_random(int n);

double now_real();
double now_cpu();

// Standard input at the level of the operating system, below the line reader of base/io.h.
// my_input_read reads what is there, at most size bytes: the count, 0 at the end of input, or
// -1 when the input is non-blocking and holds nothing yet. A blocking input makes it wait for
// data. A read error is fatal.
long my_input_read(char* buffer, std::size_t size);
// True when a read would not wait (data or the end of input is there); never waits itself.
bool my_input_pending();
// Waits until a read would not wait.
void my_input_wait();

// Writes the bytes to standard output, whole: an output that takes only a part, or nothing
// because it is full (a non-blocking pipe or socket whose reader is slow), is waited for until it
// has taken the rest. What stdio holds for standard output is flushed first, so that the order
// of everything printed is kept. An output that is gone ends the process: a closed pipe raises
// SIGPIPE as for any write, and where that signal is ignored (or on Windows) the failed write
// is fatal.
void my_output_write(const char* data, std::size_t size);

// Puts the standard streams in binary mode where the system has a text mode (Windows), so that
// every line written ends in a line feed alone and what is read arrives byte for byte; nothing
// to do elsewhere. util_init does it for the engine, the tools call it themselves.
void my_streams_binary();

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
