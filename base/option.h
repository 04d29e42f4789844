// The engine's UCI options: one fixed table of named text values. Every module reads what it
// needs by name when it needs it; setoption stores any text unchanged.
#pragma once

void option_init();
// Prints one "option name ..." line per declared row, in table order, showing current values.
void option_list();
// Stores a copy of value; false (and nothing changes) for an unknown name.
bool option_set(const char* name, const char* value);

// The readers end the program on a name that is not in the table (a programming error).
const char* option_get(const char* name);
const char* option_get_string(const char* name);
int option_get_int(const char* name);
// A spin option's value held to the range the uci listing offers (its "min" and "max"):
// setoption stores any text, and the readers that cannot work outside that range read it here.
int option_get_spin(const char* name);
// A percentage option as a factor of 256: 100 reads as 256.
int option_get_weight(const char* name);
// "true", "yes" and "1" read as true, ignoring case; everything else as false.
bool option_get_bool(const char* name);
