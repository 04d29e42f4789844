#include "base/option.h"

#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "base/io.h"
#include "base/util.h"

namespace {

struct option_t {
    const char* name;
    bool declared;
    const char* default_value;
    const char* type;
    const char* extra;
    const char* value;
};

option_t Options[] = {
    {"Hash", true, "16", "spin", "min 4 max 1024", nullptr},
    {"Search Time", true, "0", "spin", "min 0 max 3600", nullptr},
    {"Search Depth", true, "0", "spin", "min 0 max 20", nullptr},
    {"Ponder", true, "false", "check", "", nullptr},
    {"OwnBook", true, "true", "check", "", nullptr},
    {"BookFile", true, "performance.bin", "string", "", nullptr},
    {"MultiPV", true, "1", "spin", "min 1 max 10", nullptr},
    {"NullMove Pruning", true, "Always", "combo", "var Always var Fail High var Never", nullptr},
    {"NullMove Reduction", true, "3", "spin", "min 1 max 4", nullptr},
    {"Verification Search", true, "Always", "combo", "var Always var Endgame var Never", nullptr},
    {"Verification Reduction", true, "5", "spin", "min 1 max 6", nullptr},
    {"History Pruning", true, "true", "check", "", nullptr},
    {"History Threshold", true, "70", "spin", "min 0 max 100", nullptr},
    {"Futility Pruning", true, "true", "check", "", nullptr},
    {"Futility Margin", true, "100", "spin", "min 0 max 500", nullptr},
    {"Extended Futility Margin", true, "300", "spin", "min 0 max 900", nullptr},
    {"Delta Pruning", true, "true", "check", "", nullptr},
    {"Delta Margin", true, "50", "spin", "min 0 max 500", nullptr},
    {"Quiescence Check Plies", true, "1", "spin", "min 0 max 2", nullptr},
    {"Material", true, "100", "spin", "min 0 max 400", nullptr},
    {"Piece Activity", true, "100", "spin", "min 0 max 400", nullptr},
    {"King Safety", true, "100", "spin", "min 0 max 400", nullptr},
    {"Pawn Structure", true, "100", "spin", "min 0 max 400", nullptr},
    {"Passed Pawns", true, "100", "spin", "min 0 max 400", nullptr},
    {"Osprel Lazy Eval", true, "true", "check", "", nullptr},
    {"Osprel Lazy Eval Margin", true, "200", "spin", "min 0 max 900", nullptr},
    {"Osprel Exchange Bonus", false, "40", "spin", "min 0 max 100", nullptr},
    {"Osprel King Safety", true, "false", "check", "", nullptr},
    {"Osprel King Safety Margin", true, "1700", "spin", "min 500 max 3000", nullptr},
    {"Osprel Extended History Pruning", true, "false", "check", "", nullptr},
    {"Osprel History Threshold", false, "15", "spin", "min 0 max 100", nullptr},
    // Beyond the designed table: at their defaults the engine behaves exactly as without them.
    {"Threads", true, "1", "spin", "min 1 max 256", nullptr},
    {"UCI_Chess960", true, "false", "check", "", nullptr},
    {"Move Overhead", true, "0", "spin", "min 0 max 5000", nullptr},
    {"UCI_ShowWDL", true, "false", "check", "", nullptr},
    {"UCI_LimitStrength", true, "false", "check", "", nullptr},
    {"UCI_Elo", true, "1500", "spin", "min 1320 max 2000", nullptr},
    {nullptr, false, nullptr, nullptr, nullptr, nullptr},
};

option_t* option_find(const char* name) {
    for (option_t* opt = Options; opt->name != nullptr; opt++) {
        if (my_string_equal(opt->name, name)) return opt;
    }
    return nullptr;
}

namespace {

// The same letters in the same case (option_find ignores case).
bool same_text(const char* a, const char* b) {
    for (; *a == *b; a++, b++) {
        if (*a == '\0') return true;
    }
    return false;
}

}  // namespace

// The engine's own lookups come at every go, each with a name spelt exactly as the table spells
// it and most often from the same text: the option last found for a text at that address is
// tried first (its name compared again, since the address may hold another text by now), then
// the table in exact spelling, then in any case.
const option_t* option_find_known(const char* name) {
    static thread_local const char* last_text[64];
    static thread_local const option_t* last_option[64];
    const std::size_t slot = (reinterpret_cast<std::uintptr_t>(name) >> 3) & 63;
    if (last_text[slot] == name && same_text(last_option[slot]->name, name)) {
        return last_option[slot];
    }
    const option_t* opt = nullptr;
    for (const option_t* o = Options; o->name != nullptr; o++) {
        if (same_text(o->name, name)) {
            opt = o;
            break;
        }
    }
    if (opt == nullptr) opt = option_find(name);
    if (opt == nullptr) my_fatal("option_get(): unknown option \"%s\"\n", name);
    last_text[slot] = name;
    last_option[slot] = opt;
    return opt;
}

}  // namespace

void option_init() {
    for (option_t* opt = Options; opt->name != nullptr; opt++) {
        my_string_set(&opt->value, opt->default_value);
    }
}

void option_list() {
    for (const option_t* opt = Options; opt->name != nullptr; opt++) {
        if (!opt->declared) continue;
        if (opt->extra != nullptr && opt->extra[0] != '\0') {
            send("option name %s type %s default %s %s", opt->name, opt->type, opt->value,
                 opt->extra);
        } else {
            send("option name %s type %s default %s", opt->name, opt->type, opt->value);
        }
    }
}

bool option_set(const char* name, const char* value) {
    option_t* opt = option_find(name);
    if (opt == nullptr) return false;
    my_string_set(&opt->value, value);
    return true;
}

const char* option_get(const char* name) {
    return option_find_known(name)->value;
}

const char* option_get_string(const char* name) {
    return option_get(name);
}

int option_get_int(const char* name) {
    // Read as atoi reads (leading blanks, a sign, the digits up to the first other character,
    // 0 without digits), but a number beyond an int is held at the int's end instead of
    // wrapping: "4294967298" is a huge depth, not 2.
    long long value = std::strtoll(option_get(name), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int option_get_spin(const char* name) {
    const option_t* opt = option_find_known(name);
    int value = option_get_int(name);
    int low = INT_MIN, high = INT_MAX;
    if (std::sscanf(opt->extra, "min %d max %d", &low, &high) == 2) {
        if (value < low) value = low;
        if (value > high) value = high;
    }
    return value;
}

int option_get_weight(const char* name) {
    return (option_get_spin(name) * 256 + 50) / 100;
}

bool option_get_bool(const char* name) {
    const char* value = option_get(name);
    return my_string_equal(value, "true") || my_string_equal(value, "yes") ||
           my_string_equal(value, "1");
}
