// The words of a go command.
#include "engine/go_parse.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/util.h"

namespace {

// One blank-separated word of the command line: a pointer into the line and a length.
struct word_t {
    const char* text;
    int length;
};

// Finds the word after position p; false at the end of the line. Runs of blanks count as one
// separator; a blank is the only separator.
bool next_word(const char** p, word_t* word) {
    const char* s = *p;
    while (*s == ' ') s++;
    if (*s == '\0') return false;
    const char* start = s;
    while (*s != ' ' && *s != '\0') s++;
    word->text = start;
    word->length = static_cast<int>(s - start);
    *p = s;
    return true;
}

bool word_is(const word_t& word, const char* name) {
    return static_cast<int>(std::strlen(name)) == word.length &&
           std::strncmp(word.text, name, static_cast<std::size_t>(word.length)) == 0;
}

// The decimal number at the start of a word as atoi reads it (a word that does not start with
// digits reads as 0), but held inside the range of an int instead of overflowing.
int read_int(const word_t& word) {
    char buffer[32];
    int n = word.length < 31 ? word.length : 31;
    std::memcpy(buffer, word.text, static_cast<std::size_t>(n));
    buffer[n] = '\0';
    long long value = std::strtoll(buffer, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::int64_t read_int64(const word_t& word) {
    char buffer[32];
    int n = word.length < 31 ? word.length : 31;
    std::memcpy(buffer, word.text, static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return my_atoll(buffer);
}

// Milliseconds in the command, seconds inside the engine.
double read_seconds(const word_t& word) {
    return read_int(word) / 1000.0;
}

}  // namespace

void go_parse_read_words(const char* line, go_command_t* command) {
    command->wtime = command->btime = command->winc = command->binc = -1.0;
    command->movetime = -1.0;
    command->movestogo = command->depth = command->mate = -1;
    command->nodes = -1;
    command->perft = -1;
    command->infinite = command->ponder = false;
    command->timed = false;
    command->searchmove_count = -1;
    bool in_searchmoves = false;

    const char* p = line;
    word_t word;
    if (!next_word(&p, &word)) return;  // the command word itself

    while (next_word(&p, &word)) {
        // Words that take no value.
        if (word_is(word, "infinite")) {
            command->infinite = true;
            in_searchmoves = false;
            continue;
        }
        if (word_is(word, "ponder")) {
            command->ponder = true;
            in_searchmoves = false;
            continue;
        }
        if (word_is(word, "searchmoves")) {
            in_searchmoves = true;
            if (command->searchmove_count < 0) command->searchmove_count = 0;
            continue;
        }
        // Words that take the next word as their value. A word that is none of them is a move
        // of the searchmoves list, or else skipped.
        static const char* const Valued[] = {"wtime",     "btime", "winc", "binc",  "movetime",
                                             "movestogo", "depth", "mate", "nodes", "perft"};
        int kind = -1;
        for (int i = 0; i < 10; i++) {
            if (word_is(word, Valued[i])) kind = i;
        }
        if (kind < 0) {
            if (in_searchmoves && command->searchmove_count < MaxSearchMoves) {
                char* text = command->searchmoves[command->searchmove_count++];
                const int n = word.length < 7 ? word.length : 7;
                std::memcpy(text, word.text, static_cast<std::size_t>(n));
                text[n] = '\0';
            }
            continue;
        }
        in_searchmoves = false;
        word_t value;
        if (!next_word(&p, &value)) my_fatal("parse_go(): missing argument\n");
        if (kind <= 4) command->timed = true;  // wtime, btime, winc, binc, movetime
        switch (kind) {
            case 0:
                command->wtime = read_seconds(value);
                break;
            case 1:
                command->btime = read_seconds(value);
                break;
            case 2:
                command->winc = read_seconds(value);
                break;
            case 3:
                command->binc = read_seconds(value);
                break;
            case 4:
                command->movetime = read_seconds(value);
                break;
            case 5:
                command->movestogo = read_int(value);
                break;
            case 6:
                command->depth = read_int(value);
                break;
            case 7:
                command->mate = read_int(value);
                break;
            case 8:
                command->nodes = read_int64(value);
                break;
            default:
                command->perft = read_int(value);
                break;
        }
    }
}
