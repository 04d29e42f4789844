#include "board/pst.h"

#include "base/option.h"
#include "board/piece.h"

std::int16_t Pst[12][64][2];

// Profiles over a file or a rank (index 0 = file a or rank 1).
static const int CentreProfile[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
static const int KnightProfile[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
static const int KnightAdvanceProfile[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
static const int RookFileProfile[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
static const int KingFileProfile[8] = {3, 4, 2, 0, 0, 2, 4, 3};
static const int KingRankProfile[8] = {1, 0, -2, -3, -4, -5, -6, -7};

static int file_of(int s) {
    return s & 7;
}
static int rank_of(int s) {
    return s >> 3;
}

static void add(int piece12, int s, int stage, int value) {
    Pst[piece12][s][stage] = static_cast<std::int16_t>(Pst[piece12][s][stage] + value);
}

// C++ division truncates toward zero, as the scaling requires for negative entries too.
static void scale(int piece12, int stage, int weight) {
    for (int s = 0; s < 64; s++) {
        Pst[piece12][s][stage] = static_cast<std::int16_t>(Pst[piece12][s][stage] * weight / 256);
    }
}

void pst_init() {
    // The option weights as factors of 256 (256 = 100 %), needed only while the table is built.
    const int activity_weight = option_weight(OptPieceActivity);
    const int king_safety_weight = option_weight(OptKingSafety);
    const int pawn_structure_weight = option_weight(OptPawnStructure);

    for (int p = 0; p < 12; p++) {
        for (int s = 0; s < 64; s++) Pst[p][s][PstOpening] = Pst[p][s][PstEndgame] = 0;
    }

    // Pawns: central files are worth more, and so is occupying the centre itself.
    for (int s = 0; s < 64; s++) add(WhitePawn12, s, PstOpening, CentreProfile[file_of(s)] * 5);
    const int d3 = 19, e3 = 20, d4 = 27, e4 = 28, d5 = 35, e5 = 36;
    add(WhitePawn12, d3, PstOpening, 10);
    add(WhitePawn12, e3, PstOpening, 10);
    add(WhitePawn12, d4, PstOpening, 20);
    add(WhitePawn12, e4, PstOpening, 20);
    add(WhitePawn12, d5, PstOpening, 10);
    add(WhitePawn12, e5, PstOpening, 10);
    scale(WhitePawn12, PstOpening, pawn_structure_weight);
    scale(WhitePawn12, PstEndgame, pawn_structure_weight);

    // Knights: the centre, advanced squares in the opening, and never the far corners.
    for (int s = 0; s < 64; s++) {
        int centre = KnightProfile[file_of(s)] * 5 + KnightProfile[rank_of(s)] * 5;
        add(WhiteKnight12, s, PstOpening, centre);
        add(WhiteKnight12, s, PstEndgame, centre);
        add(WhiteKnight12, s, PstOpening, KnightAdvanceProfile[rank_of(s)] * 5);
    }
    add(WhiteKnight12, 56, PstOpening, -100);  // a8
    add(WhiteKnight12, 63, PstOpening, -100);  // h8
    scale(WhiteKnight12, PstOpening, activity_weight);
    scale(WhiteKnight12, PstEndgame, activity_weight);

    // Bishops: the centre, developed off the back rank, and the long diagonals.
    for (int s = 0; s < 64; s++) {
        int centre = CentreProfile[file_of(s)] + CentreProfile[rank_of(s)];
        add(WhiteBishop12, s, PstOpening, centre * 2);
        add(WhiteBishop12, s, PstEndgame, centre * 3);
        if (rank_of(s) == 0) add(WhiteBishop12, s, PstOpening, -10);
    }
    for (int i = 0; i < 8; i++) {
        add(WhiteBishop12, i * 9, PstOpening, 4);         // a1-h8
        add(WhiteBishop12, (i * 9) ^ 56, PstOpening, 4);  // a8-h1
    }
    scale(WhiteBishop12, PstOpening, activity_weight);
    scale(WhiteBishop12, PstEndgame, activity_weight);

    // Rooks: a slight preference for the central files in the opening.
    for (int s = 0; s < 64; s++) add(WhiteRook12, s, PstOpening, RookFileProfile[file_of(s)] * 3);
    scale(WhiteRook12, PstOpening, activity_weight);
    scale(WhiteRook12, PstEndgame, activity_weight);

    // Queens: centralise in the endgame, leave the back rank in the opening.
    for (int s = 0; s < 64; s++) {
        add(WhiteQueen12, s, PstEndgame,
            CentreProfile[file_of(s)] * 4 + CentreProfile[rank_of(s)] * 4);
        if (rank_of(s) == 0) add(WhiteQueen12, s, PstOpening, -5);
    }
    scale(WhiteQueen12, PstOpening, activity_weight);
    scale(WhiteQueen12, PstEndgame, activity_weight);

    // King: sheltered on a wing of its back rank in the opening, central in the endgame.
    for (int s = 0; s < 64; s++) {
        add(WhiteKing12, s, PstEndgame,
            CentreProfile[file_of(s)] * 12 + CentreProfile[rank_of(s)] * 12);
        add(WhiteKing12, s, PstOpening, KingFileProfile[file_of(s)] * 10);
        add(WhiteKing12, s, PstOpening, KingRankProfile[rank_of(s)] * 10);
    }
    scale(WhiteKing12, PstOpening, king_safety_weight);
    scale(WhiteKing12, PstEndgame, activity_weight);

    // Black's rows mirror White's vertically, with the sign of the colour.
    for (int kind = 0; kind < 12; kind += 2) {
        for (int s = 0; s < 64; s++) {
            for (int stage = 0; stage < 2; stage++) {
                Pst[kind + 1][s][stage] = static_cast<std::int16_t>(-Pst[kind][s ^ 56][stage]);
            }
        }
    }
}
