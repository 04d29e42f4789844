// The evaluation: worked values, single terms read from the trace, the early exit, the draw
// rules, and colour symmetry over several hundred varied positions.
#include "eval/eval.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "base/option.h"
#include "base/util.h"
#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "eval/material.h"
#include "movegen/move_legal.h"

namespace {

board_t from_fen(const char* fen) {
    board_t board;
    board_from_fen(&board, fen);
    return board;
}

std::string fen_of(const board_t& board) {
    char buffer[FenBufferSize];
    board_to_fen(&board, buffer, sizeof(buffer));
    return buffer;
}

TEST(Eval, WorkedValues) {
    struct row {
        const char* fen;
        int expected;
    } rows[] = {
        // Everything cancels but the move: 20 in the opening.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 20},
        // Bare kings: the endgame move bonus 10, scaled by 2/16.
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1},
        // Queen against queen: neither side can win, 0 before any term.
        {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", 0},
        {"3qk3/8/8/8/8/8/8/3QK3 b - - 0 1", 0},
        // A lone knight cannot win whatever the position says.
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 0},
    };
    for (const row& r : rows) {
        const board_t board = from_fen(r.fen);
        EXPECT_EQ(eval(&board, -30000, 30000), r.expected) << r.fen;
    }
}

// Single terms, read from the trace: colour, opening and endgame value of one term.
TEST(Eval, TermTable) {
    struct row {
        const char* fen;
        eval_term_t term;
        int colour;
        int opening, endgame;
    } rows[] = {
        // A rook shut in by its king on g1 (no castling right is asked for).
        {"4k3/8/8/8/8/8/8/6KR w - - 0 1", TermPatterns, White, -50, 0},
        {"6kr/8/8/8/8/8/8/4K3 w - - 0 1", TermPatterns, Black, -50, 0},
        // A bishop on a7 behind b6 is trapped even when it could still get out.
        {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", TermPatterns, White, -100, -100},
        {"4k3/8/8/8/8/1P6/b7/4K3 w - - 0 1", TermPatterns, Black, -100, -100},
        // The central pawn blocked in front of its bishop, opening only.
        {"4k3/8/8/8/8/3n4/3P4/2B1K3 w - - 0 1", TermPatterns, White, -50, 0},
        // A rook on the half-open e-file next to the enemy king's f-file (White has a queen and
        // another piece, so Black's king is in danger): 2m + 10, no open-file bonus. m = 3, and
        // the queen on a1 adds 10 - 7 - 5 = -2.
        {"5k2/4p3/8/8/8/8/8/Q3R1K1 w - - 0 1", TermMobility, White, 6 + 10 - 2, 12 - 2},
        // The same file fully open: m = 4, and the open-file bonus 10 in both halves.
        {"5k2/8/8/8/8/8/8/Q3R1K1 w - - 0 1", TermMobility, White, 8 + 10 + 10 - 2, 16 + 10 - 2},
        // A knight on d5 supported by the c4 and e4 pawns takes its outpost bonus twice; its
        // mobility is 8 squares: 4 * 8 - 16.
        {"4k3/8/8/3N4/2P1P3/8/8/4K3 w - - 0 1", TermMobility, White, 16 + 20, 16},
        // A passed pawn on a4 that Black's king on f5 cannot catch with White to move...
        {"8/8/8/5k2/P7/8/8/7K w - - 0 1", TermPassedPawns, White, 16, 20 + 100},
        // ...but can with Black to move: then it is an ordinary free pawn (180).
        {"8/8/8/5k2/P7/8/8/7K b - - 0 1", TermPassedPawns, White, 16, 20 + 25},
    };
    for (const row& r : rows) {
        const board_t board = from_fen(r.fen);
        eval_trace_t trace;
        eval_trace(&board, -30000, 30000, &trace);
        EXPECT_FALSE(trace.lazy_exit) << r.fen;
        EXPECT_EQ(trace.opening[r.term][r.colour], r.opening) << r.fen;
        EXPECT_EQ(trace.endgame[r.term][r.colour], r.endgame) << r.fen;
    }
}

TEST(Eval, KingCoverPenalty) {
    struct row {
        const char* fen;
        int square;
        int colour;
        int expected;
    } rows[] = {
        // An intact cover still costs 11 (a sum of 0 counts as 11).
        {"4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", G1, White, 11},
        // No pawn in front of the king: 36, counted twice on the king's own file.
        {"4k3/8/8/8/8/8/5P1P/6K1 w - - 0 1", G1, White, 72},
        // g3 instead of g2 (11 each, twice), and the h-file bare (36).
        {"4k3/8/8/8/8/6P1/5P2/6K1 w - - 0 1", G1, White, 22 + 36},
        // An enemy pawn on g4 storms the king (its own fifth rank: 20).
        {"4k3/8/8/8/6p1/8/5PPP/6K1 w - - 0 1", G1, White, 11 + 20},
        // On the a-file there is no left neighbour: a-pawn missing, b-pawn home.
        {"4k3/8/8/8/8/8/1P6/K7 w - - 0 1", A1, White, 72},
        // Black's view of the same shelter.
        {"6k1/5ppp/8/8/8/8/8/4K3 w - - 0 1", G8, Black, 11},
        // A pawn behind the king's rank does not shelter it.
        {"4k3/8/8/8/8/8/5PPP/4K3 w - - 0 1", G3, White, 36 * 4},
    };
    for (const row& r : rows) {
        const board_t board = from_fen(r.fen);
        material_info_t info;
        material_get_info(&info, &board);
        EXPECT_EQ(king_cover_penalty(&board, &info, r.square, r.colour), r.expected) << r.fen;
    }
}

// The alternative shelter rule: a king castled behind an intact cover has no shelter penalty,
// and otherwise the penalty grows with the enemy's pieces.
TEST(Eval, CastledShelterMode) {
    const board_t castled = from_fen("3qk2r/8/8/8/8/8/6PP/6K1 w - - 0 1");
    const board_t bare = from_fen("r2qk3/8/8/8/8/8/5P1P/6K1 w - - 0 1");
    material_info_t info;
    material_get_info(&info, &bare);
    eval_trace_t trace;
    eval_trace(&castled, -30000, 30000, &trace);
    const int king_default = trace.opening[TermKingSafety][White];
    EXPECT_EQ(king_cover_penalty(&bare, &info, G1, White), 72);

    option_set("Osprel King Safety", "true");
    eval_init();
    eval_trace(&castled, -30000, 30000, &trace);
    // f-file bare (36), g2 and h2 at home: the default rule charges 36, the castled rule 0.
    EXPECT_EQ(trace.opening[TermKingSafety][White], king_default + 36);
    // 72 scaled by the enemy's 1475 of pieces: (1475 / 17) * 72 / 100.
    EXPECT_EQ(king_cover_penalty(&bare, &info, G1, White), 86 * 72 / 100);
    // A margin set far below its range is held at the range's end (500), never dividing by 0.
    option_set("Osprel King Safety Margin", "0");
    eval_init();
    EXPECT_EQ(king_cover_penalty(&bare, &info, G1, White), (1475 / 5) * 72 / 100);

    option_set("Osprel King Safety Margin", "1700");
    option_set("Osprel King Safety", "false");
    eval_init();
}

// The early exit: only with more than three pieces (king included) on each side, and then it
// returns the blended score of the cheap terms, before the piece terms and the draw scaling.
TEST(Eval, LazyExit) {
    // White is a queen up with all the pieces on the board.
    const board_t board = from_fen("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    eval_trace_t trace;
    const int full = eval_trace(&board, -30000, 30000, &trace);
    EXPECT_FALSE(trace.lazy_exit);
    int op = 0, eg = 0;
    for (int term : {TermMaterial, TermPieceSquare, TermPawnStructure, TermSideToMove}) {
        op += trace.opening[term][White];
        eg += trace.endgame[term][White];
    }
    op += trace.opening[TermPatterns][White] - trace.opening[TermPatterns][Black];
    eg += trace.endgame[TermPatterns][White] - trace.endgame[TermPatterns][Black];
    const int cheap = ((256 - trace.game_phase) * op + trace.game_phase * eg) / 256;

    // Far above the window: out at once, with the cheap score.
    const int lazy = eval_trace(&board, -100, 100, &trace);
    EXPECT_TRUE(trace.lazy_exit);
    EXPECT_EQ(lazy, cheap);
    EXPECT_NE(lazy, full);
    // Within the margin of the window: the whole evaluation.
    EXPECT_EQ(eval(&board, cheap - 100, cheap + 100), full);

    // Three men on one side: never lazy.
    const board_t few = from_fen("4k3/8/8/8/8/8/8/RNBQK3 b Q - 0 1");
    EXPECT_EQ(eval(&few, -100, 100), eval(&few, -30000, 30000));
    const board_t four = from_fen("3rkb2/8/8/8/8/8/8/RNBQK3 w Q - 0 1");
    eval_trace(&four, -100, 100, &trace);
    EXPECT_FALSE(trace.lazy_exit);
}

TEST(Eval, DrawScaling) {
    struct row {
        const char* fen;
        int scale_white, scale_black;
    } rows[] = {
        // Black's bishop and c-pawns with White's king on c1 in front of them, on a square the
        // bishop cannot reach: Black's advantage is divided by 16.
        // (White's lone knight cannot win anyway: scale 0.)
        {"8/8/8/2p5/2p1b3/8/8/2K1N2k w - - 0 1", 0, 1},
        // The same with the colours exchanged.
        {"2k1n2K/8/8/2P1B3/2P5/8/8/8 b - - 0 1", 1, 0},
        // A rook pawn whose promotion square the bishop does not cover, the enemy king next to
        // it: no win at all.
        {"7k/8/8/7P/8/8/8/1B4K1 w - - 0 1", 0, 2},
        // With the right bishop it is an ordinary win.
        {"7k/8/8/7P/8/8/8/2B3K1 w - - 0 1", 16, 2},
        // Queen against a c-pawn on the seventh with its king beside it and the queen's king far
        // away: drawish, both scales 1.
        {"8/8/8/8/8/8/2pk4/5Q1K b - - 0 1", 1, 1},
        // Opposite bishops halve what is left.
        {"4k3/4pp2/8/2b5/8/8/4PP2/4KB2 w - - 0 1", 8, 8},
        {"4k3/4pp2/8/1b6/8/8/4PP2/4KB2 w - - 0 1", 16, 16},
    };
    for (const row& r : rows) {
        const board_t board = from_fen(r.fen);
        eval_trace_t trace;
        eval_trace(&board, -30000, 30000, &trace);
        EXPECT_EQ(trace.scale[White], r.scale_white) << r.fen;
        EXPECT_EQ(trace.scale[Black], r.scale_black) << r.fen;
    }
    // A Black advantage under scale 1 comes out as a sixteenth of itself.
    const board_t board = from_fen("8/8/8/2p5/2p1b3/8/8/2K1N2k w - - 0 1");
    eval_trace_t trace;
    const int v = eval_trace(&board, -30000, 30000, &trace);
    ASSERT_LT(trace.blended, -16);
    EXPECT_EQ(v, trace.blended * 1 / 16);
}

// ---------------------------------------------------------------------------------------------
// Colour symmetry.

int flip_piece(int piece) {
    if (piece == Vacant) return Vacant;
    return piece_is_pawn(piece) ? piece ^ 15 : piece ^ 3;
}

// The position seen in a mirror between the fourth and fifth ranks, with the colours of all men
// swapped and the other side to move.
void flip_board(board_t* dst, const board_t* src) {
    board_clear(dst);
    for (int i = 0; i < 64; i++) {
        const int square = SquareFrom64[i];
        dst->contents[square ^ 0xF0] = flip_piece(src->contents[square]);
    }
    dst->side_to_move = src->side_to_move ^ 1;
    dst->castle_rights = ((src->castle_rights & 3) << 2) | ((src->castle_rights >> 2) & 3);
    dst->en_passant = src->en_passant == NoSquare ? NoSquare : src->en_passant ^ 0xF0;
    dst->halfmove_clock = src->halfmove_clock;
    board_init_list(dst);
}

// Whether a man of colour attacks square, read from the square contents alone (the set-up of a
// random placement needs it before the lists exist).
bool raw_attacked(const int contents[256], int square, int colour) {
    const int pawn = PawnMake[colour];
    if (contents[square - PawnMoveInc[colour] + 1] == pawn) return true;
    if (contents[square - PawnMoveInc[colour] - 1] == pawn) return true;
    for (const int* inc = KnightInc; *inc != 0; inc++) {
        if (contents[square + *inc] == (KnightBit | piece_colour_flag(colour))) return true;
    }
    for (const int* inc = KingInc; *inc != 0; inc++) {
        if (contents[square + *inc] == (KingBit | piece_colour_flag(colour))) return true;
        int s = square + *inc;
        while (contents[s] == Vacant) s += *inc;
        const int piece = contents[s];
        if (piece_is_colour(piece, colour) && (piece & IncMask[*inc + IncOffset]) != 0) return true;
    }
    return false;
}

// Places the given men (piece letters, White's upper case) on random squares; false when the
// placement is not a legal position with the drawn side to move.
bool random_placement(board_t* board, const char* men, std::mt19937* rng) {
    board_clear(board);
    std::uniform_int_distribution<int> any(0, 63);
    int kings[2] = {NoSquare, NoSquare};
    for (const char* m = men; *m != '\0'; m++) {
        const int piece = piece_from_char(*m);
        int square;
        do {
            square = SquareFrom64[any(*rng)];
        } while (board->contents[square] != Vacant ||
                 (piece_is_pawn(piece) && SquareIsPromote[square]));
        board->contents[square] = piece;
        if (piece_is_king(piece)) kings[piece_colour(piece)] = square;
    }
    board->side_to_move = static_cast<int>((*rng)() & 1);
    const int waiting = board->side_to_move ^ 1;
    if (raw_attacked(board->contents, kings[waiting], board->side_to_move)) return false;
    board->castle_rights = 0;
    board->en_passant = NoSquare;
    board->halfmove_clock = 0;
    board_init_list(board);
    return true;
}

// Seeded random games with the legal move generator: every few plies the position is kept.
void random_playouts(std::vector<board_t>* out, const char* fen, int games, int plies,
                     std::mt19937* rng) {
    for (int g = 0; g < games; g++) {
        board_t board = from_fen(fen);
        for (int ply = 1; ply <= plies; ply++) {
            list_t list;
            gen_legal_moves(&list, &board);
            if (list.length == 0) break;
            std::uniform_int_distribution<int> pick(0, list.length - 1);
            undo_t undo;
            move_do(&board, list.moves[pick(*rng)], &undo);
            if (ply % 8 == 0) out->push_back(board);
        }
    }
}

std::vector<board_t> varied_positions() {
    std::vector<board_t> positions;
    std::mt19937 rng(20261220);

    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 1",
        "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 b - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "8/pp3k2/2p1p3/3pPp2/3P1P2/2P3K1/PP6/8 w - - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "4k3/8/8/2b5/8/8/3PP3/4KB2 w - - 0 1",
    };
    for (const char* fen : starts) {
        positions.push_back(from_fen(fen));
        random_playouts(&positions, fen, 6, 64, &rng);
    }

    // Material sets for every ending class of the draw rules, pawn endings and piece mixes;
    // each is placed at random several times, with its colours both ways.
    const char* sets[] = {
        "Kk",    "KBk",   "KNk",   "KPk",      "KQkq",       "KQkp",       "KRkr",
        "KRkp",  "KBkb",  "KBkp",  "KBPk",     "KNkn",       "KNkp",       "KNPk",
        "KRPkr", "KBPkb", "KPPkp", "KPPPkppp", "KPPPPkpppp", "KRk",        "KQk",
        "KBBkn", "KNNk",  "KNNkp", "KBPPkb",   "KRNPkrbp",   "KQRPPkqrpp", "KQRBNPPPkqrbnppp",
    };
    for (const char* set : sets) {
        for (int i = 0; i < 12; i++) {
            std::string men = set;
            if (i & 1) {
                for (char& c : men)
                    c = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
            }
            board_t board;
            int tries = 0;
            while (!random_placement(&board, men.c_str(), &rng) && ++tries < 100) {
            }
            if (tries < 100) positions.push_back(board);
        }
    }
    return positions;
}

TEST(Eval, ColourSymmetry) {
    const std::vector<board_t> positions = varied_positions();
    ASSERT_GE(positions.size(), 300u);
    for (const board_t& board : positions) {
        board_t flipped;
        flip_board(&flipped, &board);
        for (int window : {30000, 60, 0}) {
            const int a = eval(&board, -window, window + 1);
            const int b = eval(&flipped, -window, window + 1);
            EXPECT_EQ(a, b) << fen_of(board) << " / " << fen_of(flipped) << " window " << window;
            eval_trace_t trace;
            EXPECT_EQ(eval_trace(&board, -window, window + 1, &trace), a) << fen_of(board);
        }
    }
}

// The evaluation table only spares work: with it, a position scores as without it, whether its
// record is made or found, in any window; and records made before the weights change are not
// used after.
TEST(Eval, TableKeepsTheScore) {
    const std::vector<board_t> positions = varied_positions();
    eval_cache_t cache = eval_engine_cache();
    cache.eval_table = eval_table_alloc();
    auto same_scores = [&](const char* when) {
        for (const board_t& board : positions) {
            for (int window : {30000, 60, 0}) {
                const int plain = eval(&board, -window, window + 1);
                EXPECT_EQ(eval(&cache, &board, -window, window + 1), plain)
                    << when << " " << fen_of(board) << " window " << window;
                EXPECT_EQ(eval(&cache, &board, -window, window + 1), plain)
                    << when << " again " << fen_of(board) << " window " << window;
            }
        }
    };
    same_scores("made");
    same_scores("found");
    option_set("Piece Activity", "300");
    option_set("Passed Pawns", "20");
    eval_init();
    same_scores("new weights");
    option_set("Piece Activity", "100");
    option_set("Passed Pawns", "100");
    eval_init();
    same_scores("old weights");
    my_free(cache.eval_table);
}

}  // namespace
