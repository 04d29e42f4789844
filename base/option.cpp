/*
 * Keeps the current text of each option in an array indexed by option id, and interprets that text
 * afresh on every typed read. option_init must run before any listing or reader, because the
 * values start as null pointers. Setting an option only swaps the stored text; its registered
 * action runs when option_changed is called separately. The readers by name resolve the name to an
 * id and then use the readers by id.
 */
#include "base/option.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "base/io.h"
#include "base/util.h"

namespace {

// Indexed by option_type_t, so the order must follow that enum.
const char* TypeNames[] = {"spin", "check", "string", "combo"};

// The current value of every row, a private copy of the text last set.
const char* Values[OptCount] = {};
void (*Actions[OptCount])() = {};

// The rest of a row's declaration after its value: the range of a spin, the choices of a
// combo; empty for the others.
void row_extra(const option_row_t& row, char* out, std::size_t size) {
    // Leaves an empty string for checks and strings, which option_list tests to omit the trailing
    // field.
    out[0] = '\0';
    if (row.type == OptionSpin) {
        std::snprintf(out, size, "min %d max %d", row.min, row.max);
    } else if (row.type == OptionCombo) {
        std::size_t used = 0;
        for (int i = 0; i < OptionMaxChoices && row.choices[i] != nullptr; i++) {
            const int n = std::snprintf(out + used, size - used, "%svar %s", i > 0 ? " " : "",
                                        row.choices[i]);
            // On truncation snprintf returns the length it wanted; stopping here keeps used below
            // size, so size - used cannot wrap around.
            if (n < 0 || static_cast<std::size_t>(n) >= size - used) break;
            used += static_cast<std::size_t>(n);
        }
    }
}

option_id_t known_id(const char* name) {
    const int id = option_find(name);
    if (id < 0) my_fatal("option_get(): unknown option \"%s\"\n", name);
    return static_cast<option_id_t>(id);
}

}  // namespace

// Renders each default as the text a GUI would send, so defaults and later settings pass through
// the same readers.
void option_init() {
    for (const option_row_t& row : OptionTable) {
        char text[32];
        const char* value = text;
        switch (row.type) {
            case OptionSpin:
                std::snprintf(text, sizeof text, "%d", row.number);
                break;
            case OptionCheck:
                value = row.number != 0 ? "true" : "false";
                break;
            case OptionString:
                value = row.text;
                break;
            case OptionCombo:
                value = row.choices[row.number];
                break;
        }
        my_string_set(&Values[row.id], value);
    }
}

void option_list() {
    for (const option_row_t& row : OptionTable) {
        if (!row.declared) continue;
        char extra[128];
        row_extra(row, extra, sizeof extra);
        if (extra[0] != '\0') {
            send("option name %s type %s default %s %s", row.name, TypeNames[row.type],
                 Values[row.id], extra);
        } else {
            send("option name %s type %s default %s", row.name, TypeNames[row.type],
                 Values[row.id]);
        }
    }
}

int option_find(const char* name) {
    for (const option_row_t& row : OptionTable) {
        if (my_string_equal(row.name, name)) return row.id;
    }
    return -1;
}

// The value is stored unchecked: "5000" for Hash is kept and listed as sent, while option_spin
// reads it as 1024.
bool option_set(const char* name, const char* value) {
    const int id = option_find(name);
    if (id < 0) return false;
    my_string_set(&Values[id], value);
    return true;
}

void option_on_change(option_id_t id, void (*action)()) {
    Actions[id] = action;
}

void option_changed(option_id_t id) {
    if (Actions[id] != nullptr) Actions[id]();
}

// The pointer is good only until this option is next set, which frees the old copy.
const char* option_text(option_id_t id) {
    return Values[id];
}

int option_int(option_id_t id) {
    // Unlike atoi, a number beyond an int is held at the int's end instead of wrapping:
    // "4294967298" is a huge depth, not 2.
    long long value = std::strtoll(Values[id], nullptr, 10);
    // strtoll itself stops at the ends of long long, so even longer digit strings end up here.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int option_spin(option_id_t id) {
    const option_row_t& row = OptionTable[id];
    int value = option_int(id);
    if (row.type == OptionSpin && row.clamped) {
        if (value < row.min) value = row.min;
        if (value > row.max) value = row.max;
    }
    return value;
}

int option_weight(option_id_t id) {
    // Adding 50 before dividing rounds a non-negative percentage to the nearest step: 1 gives 306
    // / 100 = 3, where plain truncation would give 2.
    return (option_spin(id) * 256 + 50) / 100;
}

bool option_check(option_id_t id) {
    const char* value = Values[id];
    return my_string_equal(value, "true") || my_string_equal(value, "yes") ||
           my_string_equal(value, "1");
}

int option_choice(option_id_t id) {
    const option_row_t& row = OptionTable[id];
    // Rows of other types have no choices, so they fall straight through to -1.
    for (int i = 0; i < OptionMaxChoices && row.choices[i] != nullptr; i++) {
        if (my_string_equal(Values[id], row.choices[i])) return i;
    }
    return -1;
}

const char* option_get(const char* name) {
    return option_text(known_id(name));
}

const char* option_get_string(const char* name) {
    return option_get(name);
}

int option_get_int(const char* name) {
    return option_int(known_id(name));
}

bool option_get_bool(const char* name) {
    return option_check(known_id(name));
}
