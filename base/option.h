// The engine's UCI options. Each option is declared once, below, with its type, its default and
// (for a spin) its range as numbers; the uci listing is generated from these rows, and every
// module reads a typed value through the readers here, by the option's id. Values are stored as
// the GUI sends them (any text); the readers interpret them, a spin held to its declared range.
// The work an option triggers when it is set (a table re-made, the tables rebuilt) is registered
// with it by the command layer, which runs it after a setoption.
#pragma once

#include <cstdint>

// One id per row, in table order. The first 29 declared rows are the engine's own option set;
// the rows after OptOsprelHistoryThreshold were added since and change nothing at their defaults.
enum option_id_t : int {
    OptHash,
    OptSearchTime,
    OptSearchDepth,
    OptPonder,
    OptOwnBook,
    OptBookFile,
    OptMultiPv,
    OptNullMovePruning,
    OptNullMoveReduction,
    OptVerificationSearch,
    OptVerificationReduction,
    OptHistoryPruning,
    OptHistoryThreshold,
    OptFutilityPruning,
    OptFutilityMargin,
    OptExtendedFutilityMargin,
    OptDeltaPruning,
    OptDeltaMargin,
    OptQuiescenceCheckPlies,
    OptMaterial,
    OptPieceActivity,
    OptKingSafety,
    OptPawnStructure,
    OptPassedPawns,
    OptLazyEval,
    OptLazyEvalMargin,
    OptExchangeBonus,
    OptKingSafetyVariant,
    OptKingSafetyMargin,
    OptExtendedHistoryPruning,
    OptOsprelHistoryThreshold,
    OptThreads,
    OptChess960,
    OptMoveOverhead,
    OptShowWdl,
    OptLimitStrength,
    OptElo,
    OptSyzygyPath,
    OptSyzygyProbeDepth,
    OptSyzygy50MoveRule,
    OptSyzygyProbeLimit,
    OptCount
};

enum option_type_t : std::uint8_t { OptionSpin, OptionCheck, OptionString, OptionCombo };

constexpr int OptionMaxChoices = 4;

// One declared option. number is the default of a spin, a check (0 or 1) or a combo (the index
// of its choice); text the default of a string. A spin's readers get its value held to
// min .. max, unless clamped is false: those take any number the GUI sends (the overrides whose
// listed range is only a suggestion). declared rows appear in the uci listing; the others can
// still be set and read.
struct option_row_t {
    option_id_t id;
    const char* name;
    option_type_t type;
    bool declared;
    int number;
    int min;
    int max;
    bool clamped;
    const char* text;
    const char* choices[OptionMaxChoices];  // combo only, ended by nullptr
};

namespace option_row {

constexpr option_row_t spin(option_id_t id, const char* name, int value, int min, int max,
                            bool declared = true, bool clamped = true) {
    return {id, name, OptionSpin, declared, value, min, max, clamped, nullptr, {}};
}
constexpr option_row_t check(option_id_t id, const char* name, bool value) {
    return {id, name, OptionCheck, true, value ? 1 : 0, 0, 1, true, nullptr, {}};
}
constexpr option_row_t string(option_id_t id, const char* name, const char* value) {
    return {id, name, OptionString, true, 0, 0, 0, true, value, {}};
}
constexpr option_row_t combo(option_id_t id, const char* name, int value, const char* a,
                             const char* b, const char* c) {
    return {id, name, OptionCombo, true, value, 0, 2, true, nullptr, {a, b, c, nullptr}};
}

}  // namespace option_row

// The option table, in the order the uci listing shows it.
inline constexpr option_row_t OptionTable[OptCount] = {
    option_row::spin(OptHash, "Hash", 16, 4, 1024),
    // The two overrides: any positive number applies, whatever the listed range.
    option_row::spin(OptSearchTime, "Search Time", 0, 0, 3600, true, false),
    option_row::spin(OptSearchDepth, "Search Depth", 0, 0, 20, true, false),
    option_row::check(OptPonder, "Ponder", false),
    option_row::check(OptOwnBook, "OwnBook", true),
    option_row::string(OptBookFile, "BookFile", "performance.bin"),
    option_row::spin(OptMultiPv, "MultiPV", 1, 1, 10),
    option_row::combo(OptNullMovePruning, "NullMove Pruning", 0, "Always", "Fail High", "Never"),
    option_row::spin(OptNullMoveReduction, "NullMove Reduction", 3, 1, 4),
    option_row::combo(OptVerificationSearch, "Verification Search", 0, "Always", "Endgame",
                      "Never"),
    option_row::spin(OptVerificationReduction, "Verification Reduction", 5, 1, 6),
    option_row::check(OptHistoryPruning, "History Pruning", true),
    option_row::spin(OptHistoryThreshold, "History Threshold", 70, 0, 100),
    option_row::check(OptFutilityPruning, "Futility Pruning", true),
    option_row::spin(OptFutilityMargin, "Futility Margin", 100, 0, 500),
    option_row::spin(OptExtendedFutilityMargin, "Extended Futility Margin", 300, 0, 900),
    option_row::check(OptDeltaPruning, "Delta Pruning", true),
    option_row::spin(OptDeltaMargin, "Delta Margin", 50, 0, 500),
    option_row::spin(OptQuiescenceCheckPlies, "Quiescence Check Plies", 1, 0, 2),
    option_row::spin(OptMaterial, "Material", 100, 0, 400),
    option_row::spin(OptPieceActivity, "Piece Activity", 100, 0, 400),
    option_row::spin(OptKingSafety, "King Safety", 100, 0, 400),
    option_row::spin(OptPawnStructure, "Pawn Structure", 100, 0, 400),
    option_row::spin(OptPassedPawns, "Passed Pawns", 100, 0, 400),
    option_row::check(OptLazyEval, "Osprel Lazy Eval", true),
    option_row::spin(OptLazyEvalMargin, "Osprel Lazy Eval Margin", 200, 0, 900),
    option_row::spin(OptExchangeBonus, "Osprel Exchange Bonus", 40, 0, 100, false),
    option_row::check(OptKingSafetyVariant, "Osprel King Safety", false),
    option_row::spin(OptKingSafetyMargin, "Osprel King Safety Margin", 1700, 500, 3000),
    option_row::check(OptExtendedHistoryPruning, "Osprel Extended History Pruning", false),
    option_row::spin(OptOsprelHistoryThreshold, "Osprel History Threshold", 15, 0, 100, false),
    // Added since: at their defaults the engine behaves exactly as without them.
    option_row::spin(OptThreads, "Threads", 1, 1, 256),
    option_row::check(OptChess960, "UCI_Chess960", false),
    option_row::spin(OptMoveOverhead, "Move Overhead", 0, 0, 5000),
    option_row::check(OptShowWdl, "UCI_ShowWDL", false),
    option_row::check(OptLimitStrength, "UCI_LimitStrength", false),
    option_row::spin(OptElo, "UCI_Elo", 1500, 1320, 2000),
    // Endgame tablebases: the directories of the Syzygy files (none by default), the depth from
    // which the search probes the largest endings, whether the fifty-move rule spoils slow wins,
    // and the most men probed (0: none).
    option_row::string(OptSyzygyPath, "SyzygyPath", "<empty>"),
    option_row::spin(OptSyzygyProbeDepth, "SyzygyProbeDepth", 1, 1, 100),
    option_row::check(OptSyzygy50MoveRule, "Syzygy50MoveRule", true),
    option_row::spin(OptSyzygyProbeLimit, "SyzygyProbeLimit", 7, 0, 7),
};

namespace option_row {

constexpr bool in_id_order() {
    for (int i = 0; i < OptCount; i++) {
        if (OptionTable[i].id != i) return false;
    }
    return true;
}

constexpr int declared_before_extras() {
    int count = 0;
    for (int i = 0; i <= OptOsprelHistoryThreshold; i++) count += OptionTable[i].declared ? 1 : 0;
    return count;
}

}  // namespace option_row

static_assert(option_row::in_id_order(), "OptionTable rows follow option_id_t");
static_assert(option_row::declared_before_extras() == 29, "29 options of the engine's own set");

// A spin option's declared bounds, for the constants and arrays that a range must fit.
constexpr int option_min(option_id_t id) {
    return OptionTable[id].min;
}
constexpr int option_max(option_id_t id) {
    return OptionTable[id].max;
}
constexpr int option_default(option_id_t id) {
    return OptionTable[id].number;
}

void option_init();
// Prints one "option name ..." line per declared row, in table order, showing current values.
void option_list();
// Stores a copy of value; false (and nothing changes) for an unknown name. Names match whole,
// ignoring case.
bool option_set(const char* name, const char* value);
// The id of the row with this name (whole, ignoring case), or -1.
int option_find(const char* name);

// Registers the work to run when the option is set (one action per option; the command layer
// installs them), and runs it: setoption calls option_changed after storing a value.
void option_on_change(option_id_t id, void (*action)());
void option_changed(option_id_t id);

// The typed readers.
// The value as sent.
const char* option_text(option_id_t id);
// The value read as atoi reads (leading blanks, a sign, the digits up to the first other
// character, 0 without digits), a number beyond an int held at the int's end.
int option_int(option_id_t id);
// A spin option's value held to its declared range (the one the uci listing offers), for the
// readers that cannot work outside it; an unclamped row reads as option_int.
int option_spin(option_id_t id);
// A percentage spin as a factor of 256: 100 reads as 256.
int option_weight(option_id_t id);
// "true", "yes" and "1" read as true, ignoring case; everything else as false.
bool option_check(option_id_t id);
// A combo's value as the index of its choice (ignoring case), -1 for any other text.
int option_choice(option_id_t id);

// The readers by name. They end the program on a name that is not in the table (a programming
// error: every name the engine reads is declared).
const char* option_get(const char* name);
const char* option_get_string(const char* name);
int option_get_int(const char* name);
bool option_get_bool(const char* name);
