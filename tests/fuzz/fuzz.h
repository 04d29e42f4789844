// Shared set-up of the fuzz targets. The fuzzing build runs thousands of inputs in one process:
// the engine's start-up runs once, and every input that would end the process (a fatal error,
// quit, the end of standard input) throws my_exit_t, which the target catches.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/io.h"
#include "base/option.h"
#include "base/util.h"
#include "board/attack.h"
#include "board/hash.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "engine/init.h"
#include "eval/pawn.h"
#include "search/trans.h"

#ifndef OSPREL_FUZZ
#error "the fuzz targets need the fuzzing build (OSPREL_FUZZ)"
#endif

// The engine's start-up, in its own order, without the banner. The generator gets a fixed seed
// so that an input that fails once fails again when it is replayed. Standard output goes to
// /dev/null: the engine's answers are not what a target checks, and printing them would slow
// the fuzzer down.
inline void fuzz_start_up() {
    util_init();
    std::srand(1);
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        dup2(null_fd, 1);
        close(null_fd);
    }
    option_init();
    init_tables();
}

// A fatal message names the failing function: "name(): what failed\n". Anything else means a
// fatal path was reached with a broken text, which the target reports as a fault.
inline bool fuzz_message_is_ok(const char* message) {
    const char* mark = std::strstr(message, "(): ");
    std::size_t length = std::strlen(message);
    return mark != nullptr && mark != message && length > 0 &&
           (message[length - 1] == '\n' || length == sizeof(my_exit_t{}.message) - 1);
}

// Ends the run with a report (and the input saved by libFuzzer) when a property fails.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// Catches the end of one input: a fatal error must carry a well-formed message; quit and the
// end of input leave with status 0.
inline void fuzz_check_exit(const my_exit_t& end) {
    if (end.status == 0) {
        FUZZ_CHECK(end.message[0] == '\0');
    } else {
        FUZZ_CHECK(end.status == 1);
        if (!fuzz_message_is_ok(end.message)) std::fprintf(stderr, "message: %s\n", end.message);
        FUZZ_CHECK(fuzz_message_is_ok(end.message));
    }
}

// Makes a scratch file from a template of mkstemp's form ("name-XXXXXX"), in memory (/dev/shm)
// where there is one: a disk file system may write a file that is cut short back to the disk
// at each input, which would cost more than the input. The path is written into path.
inline int fuzz_scratch_file(char* path, std::size_t size, const char* name) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::snprintf(path, size, "%s/%s-XXXXXX", dir, name);
    const int fd = mkstemp(path);
    FUZZ_CHECK(fd >= 0);
    return fd;
}

// Puts the bytes on standard input, as if a GUI had written them all at once and closed the
// pipe, and empties the engine's line reader of the previous input. A regular file is always
// ready to read, so a running search serves the remaining lines at its polls and meets the end
// of input there.
inline void fuzz_set_stdin(const std::uint8_t* data, std::size_t size) {
    static int file_fd = -1;
    if (file_fd < 0) {
        char path[64];
        file_fd = fuzz_scratch_file(path, sizeof path, "osprel-fuzz-stdin");
        unlink(path);
    }
    FUZZ_CHECK(ftruncate(file_fd, 0) == 0);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(file_fd, data + done, size - done, static_cast<off_t>(done));
        FUZZ_CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
    FUZZ_CHECK(dup2(file_fd, 0) == 0);
    FUZZ_CHECK(lseek(0, 0, SEEK_SET) == 0);
    io_input_reset();
}
