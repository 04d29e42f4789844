#include "base/util.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

void my_fatal(const char* format, ...) {
    std::va_list ap;
    va_start(ap, format);
#ifdef OSPREL_FUZZ
    my_exit_t end;
    end.status = EXIT_FAILURE;
    std::vsnprintf(end.message, sizeof end.message, format, ap);
    va_end(ap);
    throw end;
#else
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
#endif
}

void my_exit(int status) {
#ifdef OSPREL_FUZZ
    my_exit_t end;
    end.status = status;
    end.message[0] = '\0';
    throw end;
#else
    std::exit(status);
#endif
}

void util_init() {
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

void my_random_init() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void* my_malloc(std::size_t size) {
    void* address = std::malloc(size);
    if (address == nullptr) my_fatal("my_malloc(): malloc(): %s\n", std::strerror(errno));
    return address;
}

void* my_realloc(void* memory, std::size_t size) {
    void* address = std::realloc(memory, size);
    if (address == nullptr) my_fatal("my_realloc(): realloc(): %s\n", std::strerror(errno));
    return address;
}

void my_free(void* memory) {
    std::free(memory);
}

bool my_string_equal(const char* a, const char* b) {
    for (;; a++, b++) {
        int ca = std::tolower(static_cast<unsigned char>(*a));
        int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb) return false;
        if (ca == '\0') return true;
    }
}

void my_string_set(const char** holder, const char* text) {
    // Copy before freeing: the new text may be the holder's own (or a part of it).
    std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy == nullptr) my_fatal("my_malloc(): malloc(): %s\n", std::strerror(errno));
    std::memcpy(copy, text, size);
    if (*holder != nullptr) my_free(const_cast<char*>(*holder));
    *holder = copy;
}

std::int64_t my_atoll(const char* text) {
    long long n = 0;
    if (std::sscanf(text, "%lld", &n) != 1) n = 0;
    return static_cast<std::int64_t>(n);
}

bool my_file_read_line(std::FILE* file, char* buffer, int size) {
    if (std::fgets(buffer, size, file) == nullptr) {
        if (std::feof(file)) return false;
        my_fatal("my_file_read_line(): fgets(): %s\n", std::strerror(errno));
    }
    char* end = std::strchr(buffer, '\n');
    if (end != nullptr) *end = '\0';
    return true;
}

std::FILE* my_file_open_regular(const char* path) {
    // Opening without waiting, then asking what was opened, is the one order that cannot hang:
    // a plain open of a FIFO waits for a writer before the type can even be checked.
    int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd == -1) return nullptr;
    struct stat info;
    if (fstat(fd, &info) == -1 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    // A regular file never makes a read wait; the flag is cleared so the stream is a plain one.
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

int my_random(int n) {
    if (n <= 0) return 0;
    // Scale by the generator's real range so the result stays in 0 .. n - 1 on any platform;
    // with RAND_MAX = 2^31 - 1 this is floor(rand() * 2^-31 * n).
    double unit = static_cast<double>(std::rand()) / (static_cast<double>(RAND_MAX) + 1.0);
    int r = static_cast<int>(std::floor(unit * n));
    return r < n ? r : n - 1;
}

double now_real() {
    struct timeval tv;
    if (gettimeofday(&tv, nullptr) == -1)
        my_fatal("now_real(): gettimeofday(): %s\n", std::strerror(errno));
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
}

double now_cpu() {
    struct rusage ru;
    if (getrusage(RUSAGE_SELF, &ru) == -1)
        my_fatal("now_cpu(): getrusage(): %s\n", std::strerror(errno));
    return static_cast<double>(ru.ru_utime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec) * 1e-6;
}

long my_input_read(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = read(0, buffer, size);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EAGAIN || errno == EWOULDBLOCK) return -1;
        // Reported under the name the line reader has always had, for whoever reads the message.
        if (errno != EINTR) {
            my_fatal("my_file_read_line(): fgets(): %s\n", std::strerror(errno));
        }
    }
}

// Asks select whether standard input can be read without waiting, waiting at most the time
// given (nullptr: as long as it takes). An interrupted wait answers false.
static bool input_select(struct timeval* timeout) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(0, &set);
    int n = select(1, &set, nullptr, nullptr, timeout);
    if (n == -1) {
        if (errno == EINTR) return false;
        my_fatal("input_available(): select(): %s\n", std::strerror(errno));
    }
    return n > 0;
}

bool my_input_pending() {
    struct timeval none = {0, 0};
    return input_select(&none);
}

void my_input_wait() {
    while (!input_select(nullptr)) {
    }
}

void my_timer_reset(my_timer_t* timer) {
    timer->real_mark = 0.0;
    timer->cpu_mark = 0.0;
    timer->real_total = 0.0;
    timer->cpu_total = 0.0;
    timer->active = false;
}

void my_timer_start(my_timer_t* timer) {
    timer->active = true;
    timer->real_mark = now_real();
    timer->cpu_mark = now_cpu();
}

void my_timer_stop(my_timer_t* timer) {
    timer->real_total += now_real() - timer->real_mark;
    timer->cpu_total += now_cpu() - timer->cpu_mark;
    timer->real_mark = 0.0;
    timer->cpu_mark = 0.0;
    timer->active = false;
}

double my_timer_elapsed_real(const my_timer_t* timer) {
    double elapsed = timer->real_total;
    if (timer->active) elapsed += now_real() - timer->real_mark;
    return elapsed < 0.0 ? 0.0 : elapsed;
}

double my_timer_elapsed_cpu(const my_timer_t* timer) {
    double elapsed = timer->cpu_total;
    if (timer->active) elapsed += now_cpu() - timer->cpu_mark;
    return elapsed < 0.0 ? 0.0 : elapsed;
}

double my_timer_cpu_usage(const my_timer_t* timer) {
    double real = my_timer_elapsed_real(timer);
    double cpu = my_timer_elapsed_cpu(timer);
    if (real <= 0.0 || cpu <= 0.0) return 0.0;
    double usage = cpu / real;
    return usage < 1.0 ? usage : 1.0;
}
