#include "base/util.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#endif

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
    my_streams_binary();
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

void* my_malloc_large(std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t HugePage = std::size_t{2} << 20;
    if (size >= HugePage) {
        void* address = nullptr;
        const int error = posix_memalign(&address, HugePage, size);
        if (error != 0) my_fatal("my_malloc(): malloc(): %s\n", std::strerror(error));
        // Only advice: without transparent huge pages the block works as any other.
        madvise(address, size, MADV_HUGEPAGE);
        return address;
    }
#endif
    return my_malloc(size);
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

int my_random(int n) {
    if (n <= 0) return 0;
    // Scale by the generator's real range so the result stays in 0 .. n - 1 on any platform;
    // with RAND_MAX = 2^31 - 1 this is floor(rand() * 2^-31 * n).
    double unit = static_cast<double>(std::rand()) / (static_cast<double>(RAND_MAX) + 1.0);
    int r = static_cast<int>(std::floor(unit * n));
    return r < n ? r : n - 1;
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

// ---------------------------------------------------------------------------------------------
// The operating system: files, clocks, standard input and the standard streams. Each function
// has one version for Windows and one for POSIX systems (Linux, macOS), with the same contract.
// ---------------------------------------------------------------------------------------------

#ifdef _WIN32

namespace {

// The system's text for an error code, as strerror gives it elsewhere: one line, no final stop.
const char* windows_error_text(DWORD code) {
    static char text[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    if (n == 0) {
        std::snprintf(text, sizeof text, "error %lu", static_cast<unsigned long>(code));
        return text;
    }
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' ||
                     text[n - 1] == '.')) {
        text[--n] = '\0';
    }
    return text;
}

}  // namespace

std::FILE* my_file_open_regular(const char* path) {
    // CreateFile never waits for the other end of a named pipe (it fails when no instance is
    // free); the type is checked before the handle becomes a stream. A directory cannot be
    // opened this way at all.
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd == -1) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "rb");
    if (file == nullptr) _close(fd);
    return file;
}

bool my_file_replace(const char* from, const char* to) {
    // A plain rename fails on Windows when the target exists.
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) return true;
    DWORD code = GetLastError();
    errno = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND     ? ENOENT
            : code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ? EACCES
                                                                             : EIO;
    return false;
}

double now_real() {
    // The performance counter: monotonic, well below a microsecond. Whole seconds and the
    // remainder apart, so that the division loses nothing however long the machine has run.
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart / frequency) +
           static_cast<double>(count.QuadPart % frequency) / static_cast<double>(frequency);
}

double now_cpu() {
    // User time of the whole process, all threads, in units of 100 ns.
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        my_fatal("now_cpu(): GetProcessTimes(): %s\n", windows_error_text(GetLastError()));
    ULARGE_INTEGER ticks;
    ticks.LowPart = user.dwLowDateTime;
    ticks.HighPart = user.dwHighDateTime;
    return static_cast<double>(ticks.QuadPart) * 1e-7;
}

namespace {

// Standard input as the operating system hands it over, and how to ask it whether a read would
// wait. A pipe (how a GUI starts an engine) says with PeekNamedPipe how many bytes are there.
// A console cannot be asked so: its events are key presses and releases, mouse and focus
// events, and once a key is down a read waits for the whole line. Nor can every pipe (Wine
// refuses the question for a pipe made outside Windows). Such an input is read by a relay
// thread of its own, which passes the text on through a pipe of the engine's own that can be
// asked like any other. Anything else (a disk file, the null device) never makes a read wait.
enum input_kind_t { InputFile, InputPipe, InputRelayed };

struct input_source_t {
    HANDLE handle;  // behind file descriptor 0 when the kind below was found
    input_kind_t kind;
    HANDLE read_end;  // what is read: the handle itself, or the relay's pipe
};

input_source_t Source = {nullptr, InputFile, nullptr};

// The relay, started at most once: the input it reads (and whether that is a console), and
// both ends of its pipe. The process has one standard input: when descriptor 0 is pointed back
// at it through another handle (the bench tool restores it as a copy), the same relay goes on
// serving it.
struct relay_t {
    HANDLE input;
    bool console;
    HANDLE pipe_in;
    HANDLE pipe_out;
};

relay_t Relay = {nullptr, false, nullptr, nullptr};

// Copies the input into the pipe until it ends (for a console, Ctrl+Z at the start of a line);
// closing the pipe then ends the engine's input. A read error is fatal, as it is without the
// relay.
DWORD WINAPI relay_main(void*) {
    char buffer[4096];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(Relay.input, buffer, sizeof buffer, &n, nullptr)) {
            DWORD code = GetLastError();
            if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) break;
            my_fatal("my_file_read_line(): fgets(): %s\n", windows_error_text(code));
        }
        if (n == 0 || (Relay.console && buffer[0] == '\x1a')) break;
        DWORD written = 0;
        if (!WriteFile(Relay.pipe_out, buffer, n, &written, nullptr)) break;
    }
    CloseHandle(Relay.pipe_out);
    return 0;
}

// The read end of the relay's pipe, the relay started on its first use.
HANDLE relay_pipe(HANDLE input, bool console) {
    if (Relay.pipe_in != nullptr) return Relay.pipe_in;
    Relay.input = input;
    Relay.console = console;
    if (!CreatePipe(&Relay.pipe_in, &Relay.pipe_out, nullptr, 0))
        my_fatal("input_available(): CreatePipe(): %s\n", windows_error_text(GetLastError()));
    HANDLE thread = CreateThread(nullptr, 0, relay_main, nullptr, 0, nullptr);
    if (thread == nullptr)
        my_fatal("input_available(): CreateThread(): %s\n", windows_error_text(GetLastError()));
    CloseHandle(thread);
    return Relay.pipe_in;
}

// The source behind file descriptor 0, found again whenever the descriptor has been pointed
// elsewhere (the bench tool swaps in a pipe of its own).
const input_source_t& input_source() {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(0));
    if (handle == Source.handle && Source.read_end != nullptr) return Source;
    Source.handle = handle;
    Source.read_end = handle;
    Source.kind = InputFile;
    DWORD type = handle == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : GetFileType(handle);
    DWORD mode = 0;
    DWORD available = 0;
    if (type == FILE_TYPE_PIPE) {
        // A pipe whose writer has already gone answers with a broken pipe: still a pipe.
        bool asked = PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) ||
                     GetLastError() == ERROR_BROKEN_PIPE;
        Source.kind = asked ? InputPipe : InputRelayed;
        if (!asked) Source.read_end = relay_pipe(handle, false);
    } else if (type == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)) {
        Source.kind = InputRelayed;
        Source.read_end = relay_pipe(handle, true);
    }
    return Source;
}

}  // namespace

long my_input_read(char* buffer, std::size_t size) {
    const input_source_t& source = input_source();
    // No standard input at all (a process started without one) reads as an empty one.
    if (source.read_end == INVALID_HANDLE_VALUE) return 0;
    DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD n = 0;
    if (ReadFile(source.read_end, buffer, want, &n, nullptr)) return static_cast<long>(n);
    DWORD code = GetLastError();
    // The writer has closed its end of the pipe: the end of the input.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    // Reported under the name the line reader has always had, for whoever reads the message.
    my_fatal("my_file_read_line(): fgets(): %s\n", windows_error_text(code));
}

bool my_input_pending() {
    const input_source_t& source = input_source();
    if (source.kind == InputFile || source.read_end == INVALID_HANDLE_VALUE) return true;
    DWORD available = 0;
    if (PeekNamedPipe(source.read_end, nullptr, 0, nullptr, &available, nullptr))
        return available > 0;
    DWORD code = GetLastError();
    // A closed pipe is the end of the input, which a read returns at once.
    if (code == ERROR_BROKEN_PIPE) return true;
    my_fatal("input_available(): PeekNamedPipe(): %s\n", windows_error_text(code));
}

void my_input_wait() {
    // Reads of every kind of input wait for data here, so the line reader never needs this;
    // it is kept for the contract's sake.
    while (!my_input_pending()) Sleep(1);
}

void my_output_write(const char* data, std::size_t size) {
    std::fflush(stdout);
    const HANDLE output = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    while (size > 0) {
        const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD n = 0;
        if (!WriteFile(output, data, want, &n, nullptr)) {
            my_fatal("send(): WriteFile(): %s\n", windows_error_text(GetLastError()));
        }
        // A pipe in non-blocking mode takes what fits and answers at once, nothing at all when
        // it is full: wait a little for its reader.
        if (n == 0) Sleep(1);
        data += n;
        size -= n;
    }
}

void my_streams_binary() {
    // Text mode would turn every line feed written into CR-LF and drop carriage returns read.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

const unsigned char* my_file_map(const char* path, std::size_t* size) {
    *size = 0;
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER length;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length) ||
        length.QuadPart <= 0 ||
        static_cast<unsigned long long>(length.QuadPart) > static_cast<std::size_t>(-1)) {
        CloseHandle(handle);
        return nullptr;
    }
    HANDLE mapping = CreateFileMappingA(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(handle);
    if (mapping == nullptr) return nullptr;
    // The view keeps the mapping alive once its handle is closed.
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    if (view == nullptr) return nullptr;
    *size = static_cast<std::size_t>(length.QuadPart);
    return static_cast<const unsigned char*>(view);
}

void my_file_unmap(const unsigned char* data, std::size_t size) {
    (void)size;
    if (data != nullptr) UnmapViewOfFile(data);
}

#else  // POSIX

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

void my_output_write(const char* data, std::size_t size) {
    std::fflush(stdout);
    while (size > 0) {
        const ssize_t n = write(STDOUT_FILENO, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking output that is full: wait until its reader has made room.
            struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};
            if (poll(&out, 1, -1) == -1 && errno != EINTR) {
                my_fatal("send(): poll(): %s\n", std::strerror(errno));
            }
        } else if (n < 0 && errno != EINTR) {
            my_fatal("send(): write(): %s\n", std::strerror(errno));
        }
    }
}

void my_streams_binary() {
    // POSIX streams have no text mode.
}

bool my_file_replace(const char* from, const char* to) {
    return std::rename(from, to) == 0;
}

const unsigned char* my_file_map(const char* path, std::size_t* size) {
    *size = 0;
    // O_NONBLOCK: a FIFO under a table's name must not hold the open; it is refused below.
    const int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<unsigned long long>(info.st_size) > static_cast<std::size_t>(-1)) {
        close(fd);
        return nullptr;
    }
    const std::size_t length = static_cast<std::size_t>(info.st_size);
    void* data = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (data == MAP_FAILED) return nullptr;
    *size = length;
    return static_cast<const unsigned char*>(data);
}

void my_file_unmap(const unsigned char* data, std::size_t size) {
    if (data != nullptr) munmap(const_cast<unsigned char*>(data), size);
}
#endif
