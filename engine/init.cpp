/*
 * Set-up runs in two stages: constant tables once, before the first command, then evaluation
 * tables, which lazy_init builds on first need and rebuilds after an evaluation option changes.
 */
#include "engine/init.h"

#include "board/attack.h"
#include "board/hash.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/pst.h"
#include "board/square.h"
#include "book/book.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "search/trans.h"

void init_tables() {
    square_init();
    piece_init();
    pawn_init_bit();
    value_init();
    vector_init();
    attack_init();
    move_do_init();
    random_init();
    hash_init();
    // No slots yet: lazy_init allocates them at the size the Hash option then holds.
    trans_init(Trans);
    book_init();
}

void init_eval_tables() {
    pawn_init();
    pawn_alloc();
    material_init();
    material_alloc();
    // Boards carry sums of these values, so after a rebuild lazy_init recomputes the root board's.
    pst_init();
    eval_init();
}
