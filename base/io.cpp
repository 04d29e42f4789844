#include "base/io.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/util.h"

void send(const char* format, ...) {
    // The line and its line feed leave together, whole, below stdio: a formatted print may
    // write an unbuffered stream a character at a time (MinGW's does), and a stream drops what
    // a full non-blocking output refuses.
    constexpr int LineSize = 4096;
    char buffer[LineSize + 1];
    std::va_list ap;
    va_start(ap, format);
    // vsnprintf never writes past its size; a longer line is cut to LineSize - 1 characters.
    int length = std::vsnprintf(buffer, LineSize, format, ap);
    va_end(ap);
    if (length < 0) length = 0;
    if (length > LineSize - 1) length = LineSize - 1;
    buffer[length] = '\n';
    my_output_write(buffer, static_cast<std::size_t>(length) + 1);
}

void line_free_t::operator()(char* text) const {
    my_free(text);
}

namespace {

// What has been read from standard input and not yet handed out: bytes begin .. end of data.
// The bytes from begin up to scanned hold no line feed, so that a long line arriving in many
// pieces is searched once. at_end: a read has met the end of the input.
struct input_buffer_t {
    char* data;
    std::size_t capacity;
    std::size_t begin;
    std::size_t end;
    std::size_t scanned;
    bool at_end;
};

input_buffer_t Input = {nullptr, 0, 0, 0, 0, false};

// The least free space offered to one read.
constexpr std::size_t ReadChunk = 65536;

// True when a whole line is buffered; scanned then stops on its line feed.
bool line_waiting() {
    input_buffer_t& in = Input;
    if (in.scanned == in.end) return false;
    const void* feed = std::memchr(in.data + in.scanned, '\n', in.end - in.scanned);
    if (feed == nullptr) {
        in.scanned = in.end;
        return false;
    }
    in.scanned = static_cast<std::size_t>(static_cast<const char*>(feed) - in.data);
    return true;
}

// Makes room for one read after the buffered bytes: first by moving them to the front, then by
// growing the buffer.
void make_room() {
    input_buffer_t& in = Input;
    if (in.capacity - in.end >= ReadChunk) return;
    if (in.begin > 0) {
        std::memmove(in.data, in.data + in.begin, in.end - in.begin);
        in.end -= in.begin;
        in.scanned -= in.begin;
        in.begin = 0;
    }
    if (in.capacity - in.end >= ReadChunk) return;
    std::size_t capacity = in.capacity * 2;
    if (capacity < in.end + ReadChunk) capacity = in.end + ReadChunk;
    in.data = static_cast<char*>(my_realloc(in.data, capacity));
    in.capacity = capacity;
}

// One read from standard input into the buffer. False when a non-blocking input holds nothing.
bool fill() {
    input_buffer_t& in = Input;
    make_room();
    long n = my_input_read(in.data + in.end, in.capacity - in.end);
    if (n < 0) return false;
    if (n == 0) {
        in.at_end = true;
    } else {
        in.end += static_cast<std::size_t>(n);
    }
    return true;
}

// Hands out the bytes from begin up to stop as a line, and drops the line feed at stop if
// there is one. A GUI on Windows ends its lines with CR-LF: one carriage return just before the
// line feed (or at the very end of the input) belongs to the line end, so such a line reads as
// the plain one on every platform.
line_t take_line(std::size_t stop, bool feed) {
    input_buffer_t& in = Input;
    std::size_t length = stop - in.begin;
    if (length > 0 && in.data[in.begin + length - 1] == '\r') length--;
    char* text = static_cast<char*>(my_malloc(length + 1));
    std::memcpy(text, in.data + in.begin, length);
    text[length] = '\0';
    in.begin = feed ? stop + 1 : stop;
    in.scanned = in.begin;
    if (in.begin == in.end) in.begin = in.end = in.scanned = 0;
    return line_t(text);
}

}  // namespace

line_t get() {
    input_buffer_t& in = Input;
    for (;;) {
        if (line_waiting()) return take_line(in.scanned, true);
        if (in.at_end) {
            if (in.begin < in.end) return take_line(in.end, false);
            my_exit(EXIT_SUCCESS);
        }
        if (!fill()) my_input_wait();
    }
}

bool input_available() {
    if (line_waiting() || Input.at_end) return true;
    // One read at most, and only of what is already there: the poll never waits for the rest
    // of a line.
    if (!my_input_pending()) return false;
    fill();
    return line_waiting() || Input.at_end;
}

void io_input_reset() {
    input_buffer_t& in = Input;
    in.begin = in.end = in.scanned = 0;
    in.at_end = false;
}
