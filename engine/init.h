// The constant tables every part of the engine reads, filled once at start-up in their fixed
// order: squares, pieces, pawn rank sets, piece values, vectors, attacks, castling masks, keys,
// then the empty hash-table record and no book.
#pragma once

void init_tables();
