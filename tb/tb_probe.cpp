#include "tb/tb_probe.h"

#include <algorithm>
#include <cstdint>

#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_legal.h"
#include "tb/tb_file.h"

namespace {

// How a probe went: answered, impossible, stored for the other side to move only (distance
// files), or answered by a capture or pawn move that the table need not have stored.
enum probe_state_t { ProbeOk, ProbeFail, ProbeChangeStm, ProbeZeroingBest };

constexpr int off_diagonal(int sq) {
    return (sq >> 3) - (sq & 7);
}

// The index of a position starts from its leading men, brought by the board's symmetries into a
// small region: pawnless endings into the triangle a1-d1-d4 (and below the long diagonal when on
// it), endings with pawns onto files a to d. These tables number the squares of those regions;
// they are constants, worked out by the compiler.
struct index_maps_t {
    int a1d1d4[64] =
        {};  // a1-d1-d4 triangle: b1 .. d3 below the diagonal 0..5, a1 .. d4 on it 6..9
    int b1h1h7[64] = {};  // below the a1-h8 diagonal: 0..27
    int kk[10][64] = {};  // two kings, the first in the triangle: 0..461, -1 when not a position
    int pawns[64] = {};   // a2 .. h7 numbered from 47 down, edge files and low ranks first
    std::uint64_t lead_pawn_idx[TbMaxMen][64] = {};
    std::uint64_t binomial[TbMaxMen + 1][65] = {};
};

constexpr index_maps_t make_maps() {
    index_maps_t m;
    for (int n = 0; n <= 64; n++) {
        for (int k = 0; k <= TbMaxMen; k++) {
            m.binomial[k][n] = k == 0   ? 1
                               : n == 0 ? 0
                                        : m.binomial[k - 1][n - 1] + m.binomial[k][n - 1];
        }
    }
    int code = 0;
    for (int sq = 0; sq < 64; sq++) m.b1h1h7[sq] = off_diagonal(sq) < 0 ? code++ : -1;
    code = 0;
    for (int sq = 0; sq < 64; sq++) m.a1d1d4[sq] = -1;
    for (int sq = 0; sq <= 27; sq++) {
        if ((sq & 7) <= 3 && off_diagonal(sq) < 0) m.a1d1d4[sq] = code++;
    }
    for (int sq = 0; sq <= 27; sq++) {
        if ((sq & 7) <= 3 && off_diagonal(sq) == 0) m.a1d1d4[sq] = code++;
    }
    // Two kings: the first in the triangle; when it stands on the diagonal, the second not above
    // it. Pairs with both kings on the diagonal come last.
    for (int idx = 0; idx < 10; idx++)
        for (int sq = 0; sq < 64; sq++) m.kk[idx][sq] = -1;
    code = 0;
    int both_on_diagonal[64][2] = {};
    int both_count = 0;
    for (int idx = 0; idx < 10; idx++) {
        for (int s1 = 0; s1 <= 27; s1++) {
            if (m.a1d1d4[s1] != idx) continue;
            for (int s2 = 0; s2 < 64; s2++) {
                const int df = (s1 & 7) - (s2 & 7);
                const int dr = (s1 >> 3) - (s2 >> 3);
                if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1) continue;  // touching or equal
                if (off_diagonal(s1) == 0 && off_diagonal(s2) > 0) continue;
                if (off_diagonal(s1) == 0 && off_diagonal(s2) == 0) {
                    both_on_diagonal[both_count][0] = idx;
                    both_on_diagonal[both_count][1] = s2;
                    both_count++;
                } else {
                    m.kk[idx][s2] = code++;
                }
            }
        }
    }
    for (int i = 0; i < both_count; i++)
        m.kk[both_on_diagonal[i][0]][both_on_diagonal[i][1]] = code++;

    int available = 47;
    for (int file = 0; file < 4; file++) {
        for (int rank = 1; rank <= 6; rank++) {
            const int sq = rank * 8 + file;
            m.pawns[sq] = available--;
            m.pawns[sq ^ 7] = available--;
        }
    }
    for (int lead = 1; lead < TbMaxMen; lead++) {
        for (int file = 0; file < 4; file++) {
            std::uint64_t idx = 0;
            for (int rank = 1; rank <= 6; rank++) {
                const int sq = rank * 8 + file;
                m.lead_pawn_idx[lead][sq] = idx;
                idx += m.binomial[lead - 1][m.pawns[sq]];
            }
        }
    }
    return m;
}

constexpr index_maps_t Maps = make_maps();
constexpr const auto& MapA1D1D4 = Maps.a1d1d4;
constexpr const auto& MapB1H1H7 = Maps.b1h1h7;
constexpr const auto& MapKK = Maps.kk;
constexpr const auto& MapPawns = Maps.pawns;
constexpr const auto& LeadPawnIdx = Maps.lead_pawn_idx;
constexpr const auto& Binomial = Maps.binomial;
constexpr int largest_kk() {
    int largest = -1;
    for (const auto& row : Maps.kk)
        for (int code : row) largest = code > largest ? code : largest;
    return largest;
}
static_assert(largest_kk() == 461, "462 placements of the two kings");
static_assert(Maps.pawns[8] == 47 && Maps.pawns[52] == 0, "pawn squares numbered 47 .. 0");

// Men per side (White, Black) and kind (pawn .. queen) of a board.
void board_counts(const board_t* board, int counts[2][5]) {
    for (int colour = 0; colour < 2; colour++) {
        for (int kind = 0; kind < 5; kind++)
            counts[colour][kind] = board->kind_count[kind * 2 + colour];
    }
}

// The table code of the man on a 0..63 square: type 1 pawn .. 6 king, plus 8 for Black.
int man_code(const board_t* board, int sq64) {
    const int index = PieceTo12[board->contents[SquareFrom64[sq64]]];
    return (index >> 1) + 1 + (index & 1) * 8;
}

// Probes one table for the position as it stands, captures and all. For a distance file, wdl is
// the position's value, which selects the value map and the unit.
int probe_table(const board_t* board, bool dtz, int wdl, probe_state_t* state) {
    if (board->man_count == 2) return TbDraw;  // bare kings: no table, always a draw
    int counts[2][5];
    board_counts(board, counts);
    bool flipped = false;
    const tb_table_t* table = tb_file_find(tb_file_material_key(counts), dtz, &flipped);
    if (table == nullptr) {
        *state = ProbeFail;
        return 0;
    }
    // The tables are built with the name's first side as White; a position whose Black holds
    // that side is looked up with colours exchanged and the board mirrored rank for rank. When
    // both sides have the same men, only White to move is stored, and Black to move is mirrored.
    const bool flip = flipped || (table->symmetric && board->side_to_move == Black);
    const int flip_colour = flip ? 8 : 0;
    const int flip_squares = flip ? 56 : 0;
    const int stm = (flip ? 1 : 0) ^ board->side_to_move;

    int squares[TbMaxMen];
    int pieces[TbMaxMen];
    int size = 0;
    int lead_count = 0;
    int tb_file = 0;
    std::uint64_t lead_bits = 0;
    if (table->has_pawns) {
        // The leading pawns come first in every sub-table; their colour is the table's.
        const int lead_colour = (table->pairs[0][0].pieces[0] >> 3) ^ (flip ? 1 : 0);
        std::uint64_t bits = board->piece_bits[WhitePawn12 + lead_colour];
        lead_bits = bits;
        while (bits != 0) {
            const int sq = __builtin_ctzll(bits);
            bits &= bits - 1;
            squares[size++] = sq ^ flip_squares;
        }
        lead_count = size;
        // The leading pawn: the one nearest the edge, then the lowest.
        int best = 0;
        for (int i = 1; i < lead_count; i++) {
            if (MapPawns[squares[i]] > MapPawns[squares[best]]) best = i;
        }
        std::swap(squares[0], squares[best]);
        const int file = squares[0] & 7;
        tb_file = file < 4 ? file : 7 - file;
    }
    if (dtz) {
        // A distance file stores one side to move only.
        const int stored = table->pairs[0][tb_file].flags & TbFlagStm;
        if (stored != stm && !(table->symmetric && !table->has_pawns)) {
            *state = ProbeChangeStm;
            return 0;
        }
    }
    std::uint64_t bits = (board->colour_bits[White] | board->colour_bits[Black]) ^ lead_bits;
    while (bits != 0) {
        const int sq = __builtin_ctzll(bits);
        bits &= bits - 1;
        if (size >= TbMaxMen) {
            *state = ProbeFail;
            return 0;
        }
        squares[size] = sq ^ flip_squares;
        pieces[size++] = man_code(board, sq) ^ flip_colour;
    }
    if (size != table->men) {
        *state = ProbeFail;
        return 0;
    }
    const tb_pairs_t* pairs = &table->pairs[stm % table->sides][tb_file];
    // The men in the sub-table's order.
    for (int i = lead_count; i < size - 1; i++) {
        for (int j = i + 1; j < size; j++) {
            if (pairs->pieces[i] == pieces[j]) {
                std::swap(pieces[i], pieces[j]);
                std::swap(squares[i], squares[j]);
                break;
            }
        }
    }
    // The first man onto files a to d.
    if ((squares[0] & 7) > 3) {
        for (int i = 0; i < size; i++) squares[i] ^= 7;
    }
    std::uint64_t idx;
    if (table->has_pawns) {
        idx = LeadPawnIdx[lead_count][squares[0]];
        std::stable_sort(squares + 1, squares + lead_count,
                         [](int a, int b) { return MapPawns[a] < MapPawns[b]; });
        for (int i = 1; i < lead_count; i++) idx += Binomial[i][MapPawns[squares[i]]];
    } else {
        // Pawnless: the first man also onto ranks 1 to 4, then the first man of the leading
        // group off the diagonal onto the side below it.
        if ((squares[0] >> 3) > 3) {
            for (int i = 0; i < size; i++) squares[i] ^= 56;
        }
        for (int i = 0; i < pairs->group_len[0]; i++) {
            if (off_diagonal(squares[i]) == 0) continue;
            if (off_diagonal(squares[i]) > 0) {
                for (int j = i; j < size; j++)
                    squares[j] = ((squares[j] >> 3) | (squares[j] << 3)) & 63;
            }
            break;
        }
        if (table->unique_pieces) {
            // Three men together: 6 x 63 x 62 places with the first below the diagonal, then
            // the cases with the first, the first two or all three on it.
            const int adjust1 = squares[1] > squares[0];
            const int adjust2 = (squares[2] > squares[0]) + (squares[2] > squares[1]);
            if (off_diagonal(squares[0]) != 0) {
                idx = (static_cast<std::uint64_t>(MapA1D1D4[squares[0]]) * 63 +
                       static_cast<std::uint64_t>(squares[1] - adjust1)) *
                          62 +
                      static_cast<std::uint64_t>(squares[2] - adjust2);
            } else if (off_diagonal(squares[1]) != 0) {
                idx = (6 * 63 +
                       static_cast<std::uint64_t>((squares[0] >> 3) * 28 + MapB1H1H7[squares[1]])) *
                          62 +
                      static_cast<std::uint64_t>(squares[2] - adjust2);
            } else if (off_diagonal(squares[2]) != 0) {
                idx = 6 * 63 * 62 + 4 * 28 * 62 +
                      static_cast<std::uint64_t>((squares[0] >> 3) * 7 * 28 +
                                                 ((squares[1] >> 3) - adjust1) * 28 +
                                                 MapB1H1H7[squares[2]]);
            } else {
                idx = 6 * 63 * 62 + 4 * 28 * 62 + 4 * 7 * 28 +
                      static_cast<std::uint64_t>((squares[0] >> 3) * 7 * 6 +
                                                 ((squares[1] >> 3) - adjust1) * 6 +
                                                 ((squares[2] >> 3) - adjust2));
            }
        } else {
            const int first = MapA1D1D4[squares[0]];
            const int kk = first < 0 ? -1 : MapKK[first][squares[1]];
            if (kk < 0) {
                *state = ProbeFail;
                return 0;
            }
            idx = static_cast<std::uint64_t>(kk);
        }
    }
    idx *= pairs->group_idx[0];
    // The other groups, each as a set of squares among those the earlier groups left free
    // (pawns among the 48 squares of ranks 2 to 7).
    int* group = squares + pairs->group_len[0];
    bool remaining_pawns = table->has_pawns && table->pawn_count[1] > 0;
    for (int next = 1; pairs->group_len[next] != 0; next++) {
        const int len = pairs->group_len[next];
        std::sort(group, group + len);
        std::uint64_t n = 0;
        for (int i = 0; i < len; i++) {
            int adjust = 0;
            for (const int* s = squares; s < group; s++) adjust += group[i] > *s;
            const int place = group[i] - adjust - (remaining_pawns ? 8 : 0);
            if (place < 0) {
                *state = ProbeFail;
                return 0;
            }
            n += Binomial[i + 1][place];
        }
        remaining_pawns = false;
        idx += n * pairs->group_idx[next];
        group += len;
    }

    int value = tb_file_decompress(table, pairs, idx);
    if (value < 0) {
        *state = ProbeFail;
        return 0;
    }
    if (!dtz) {
        if (value > 4) {
            *state = ProbeFail;
            return 0;
        }
        return value - 2;
    }
    // Distance: through the value map of the position's result, then from moves to plies
    // where the table counts in moves (cursed results always do).
    constexpr int MapOfResult[5] = {1, 3, 0, 2, 0};
    value = tb_file_map_value(table, pairs, MapOfResult[wdl + 2], value);
    if (value < 0) {
        *state = ProbeFail;
        return 0;
    }
    if ((wdl == TbWin && (pairs->flags & TbFlagWinPlies) == 0) ||
        (wdl == TbLoss && (pairs->flags & TbFlagLossPlies) == 0) || wdl == TbCursedWin ||
        wdl == TbBlessedLoss) {
        value *= 2;
    }
    return value + 1;
}

bool is_zeroing(int move, const board_t* board) {
    return move_is_capture(move, board) || piece_is_pawn(board->contents[move_from(move)]);
}

// The value of the position from the table and the captures (and, with zeroing, the pawn
// moves) the prober must try itself. ProbeZeroingBest tells that such a move is best, so that
// the distance file's value is not to be trusted.
int search_wdl(board_t* board, bool zeroing, probe_state_t* state) {
    list_t list;
    gen_legal_moves(&list, board);
    int best = TbLoss;
    int tried = 0;
    for (int i = 0; i < list.length; i++) {
        const int move = list.moves[i];
        if (!move_is_capture(move, board) &&
            (!zeroing || !piece_is_pawn(board->contents[move_from(move)]))) {
            continue;
        }
        tried++;
        undo_t undo;
        move_do(board, move, &undo);
        const int value = -search_wdl(board, false, state);
        move_undo(board, move, &undo);
        if (*state == ProbeFail) return TbDraw;
        if (value > best) {
            best = value;
            if (value >= TbWin) {
                *state = ProbeZeroingBest;
                return value;
            }
        }
    }
    // When every legal move was tried the table is not asked: it may hold a value that assumes
    // moves (or an en-passant right) the position does not have.
    const bool all_tried = tried > 0 && tried == list.length;
    int value;
    if (all_tried) {
        value = best;
    } else {
        value = probe_table(board, false, TbDraw, state);
        if (*state == ProbeFail) return TbDraw;
    }
    if (best >= value) {
        *state = best > TbDraw || all_tried ? ProbeZeroingBest : ProbeOk;
        return best;
    }
    *state = ProbeOk;
    return value;
}

// The distance of a position whose best move resets the clock: one ply to that move.
int dtz_before_zeroing(int wdl) {
    return wdl == TbWin           ? 1
           : wdl == TbCursedWin   ? 101
           : wdl == TbBlessedLoss ? -101
           : wdl == TbLoss        ? -1
                                  : 0;
}

int sign(int x) {
    return (x > 0) - (x < 0);
}

int probe_dtz(board_t* board, probe_state_t* state) {
    *state = ProbeOk;
    const int wdl = search_wdl(board, true, state);
    if (*state == ProbeFail || wdl == TbDraw) return 0;
    if (*state == ProbeZeroingBest) return dtz_before_zeroing(wdl);
    int dtz = probe_table(board, true, wdl, state);
    if (*state == ProbeFail) return 0;
    if (*state != ProbeChangeStm) {
        return (dtz + (wdl == TbBlessedLoss || wdl == TbCursedWin ? 100 : 0)) * sign(wdl);
    }
    // Stored for the other side to move only: one ply of search, the best successor's distance
    // plus one ply (a zeroing move's own distance is that of the position before it).
    int best = 0xFFFF;
    list_t list;
    gen_legal_moves(&list, board);
    for (int i = 0; i < list.length; i++) {
        const int move = list.moves[i];
        const bool zeroing = is_zeroing(move, board);
        undo_t undo;
        move_do(board, move, &undo);
        *state = ProbeOk;
        if (zeroing) {
            dtz = -dtz_before_zeroing(search_wdl(board, false, state));
        } else {
            dtz = -probe_dtz(board, state);
        }
        if (dtz == 1 && board_is_mate(board)) best = 1;
        if (!zeroing) dtz += sign(dtz);
        move_undo(board, move, &undo);
        if (*state == ProbeFail) return 0;
        if (dtz < best && sign(dtz) == sign(wdl)) best = dtz;
    }
    return best == 0xFFFF ? -1 : best;
}

}  // namespace

bool tb_probe_can_probe(const board_t* board) {
    return board->castle_rights == 0 && board->man_count <= tb_file_max_men();
}

bool tb_probe_wdl(board_t* board, int* wdl) {
    if (board->castle_rights != 0 || board->man_count > TbMaxMen) return false;
    probe_state_t state = ProbeOk;
    *wdl = search_wdl(board, false, &state);
    return state != ProbeFail;
}

bool tb_probe_dtz(board_t* board, int* dtz) {
    if (board->castle_rights != 0 || board->man_count > TbMaxMen) return false;
    probe_state_t state = ProbeOk;
    *dtz = probe_dtz(board, &state);
    return state != ProbeFail;
}

bool tb_probe_table(const board_t* board, bool dtz, int wdl, int* value) {
    if (board->castle_rights != 0 || board->man_count > TbMaxMen) return false;
    probe_state_t state = ProbeOk;
    *value = probe_table(board, dtz, wdl, &state);
    return state == ProbeOk;
}
