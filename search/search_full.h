// The root and full-width search: one root search per iteration and principal-variation line,
// over a recursive fail-soft principal variation search with null move and verification,
// internal deepening, extensions, futility and history pruning, history reductions, killer and
// history updates and the transposition table.
#pragma once

#include "board/board.h"
#include "board/list.h"

// Node kinds: a principal node is searched with an open window; the two null-window kinds
// tell which way the node is expected to fail.
constexpr int PrincipalNode = 0;
constexpr int ExpectCutNode = 1;
constexpr int ExpectAllNode = -1;

// Search settings, read from the options by search_full_init at the start of every search.
extern bool NullEnabled;        // the null move is allowed
extern bool NullNeedsEval;      // only when the static evaluation reaches beta
extern int NullDepthCut;        // the null search goes depth - 1 - NullDepthCut deep
extern bool VerifyEnabled;      // null-move cut-offs are verified by a reduced search
extern bool VerifyEndgameOnly;  // only with at most two pieces besides the king
extern int VerifyDepthCut;      // verification depth = depth - VerifyDepthCut
extern bool HistoryReduceOn;    // moves with a poor history are searched one ply less
extern int HistoryLimit;        // history value (16384 = always good) below which that applies
extern bool HistoryDoubleCut;   // deep nodes reduce really poor moves by two plies
extern bool FutilityOn;         // quiet moves that cannot reach alpha are skipped near leaves
extern int FutilityMarginOne;   // margins at depth 1, 2 and 3
extern int FutilityMarginTwo;
extern int FutilityMarginThree;
extern int QsCheckPlies;  // quiescence plies that try quiet checks

// Reads the search options and gives the root moves their first order (table move first).
void search_full_init(list_t* list, board_t* board);
// Searches the line SearchCurrent.line_index to the given depth, reports every new best line,
// re-sorts the list by the scores found and returns the best score of the line.
int search_full_root(list_t* list, board_t* board, int depth, bool first_iteration);
