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

struct search_thread_t;

// Gives the root moves their first order (table move first) for the thread's search.
void search_full_init(search_thread_t* thread, list_t* list, board_t* board);
// Searches the thread's line line_index to the given depth, reports every new best line (the
// main thread), re-sorts the list by the scores found and returns the best score of the line.
int search_full_root(search_thread_t* thread, list_t* list, board_t* board, int depth,
                     bool first_iteration);
