// The constant tables every part of the engine reads, filled once at start-up in their fixed
// order: squares, pieces, pawn rank sets, piece values, vectors, attacks, castling masks, keys,
// then the empty hash-table record and no book.
#pragma once

void init_tables();

// The tables the evaluation builds from the options, in their order: pawn and material tables,
// piece-square tables, the evaluation's settings. Run by the lazy set-up, again when an
// evaluation option changes, and by the tools and tests that evaluate.
void init_eval_tables();
