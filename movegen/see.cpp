// Static exchange evaluation on the unchanged board. Men that have already
// captured stay where they stand; a slider hidden behind a man is added to its
// side's attackers when that man is used.
#include "movegen/see.h"

#include "board/attack.h"
#include "board/bitboard.h"
#include "board/board.h"
#include "board/move.h"
#include "board/piece.h"
#include "board/square.h"

namespace {

// A colour has at most 16 men (king included), and each of them can enter the
// attacker list of one square at most once, so 16 entries can never overflow,
// even with many promoted pieces.
constexpr int ExchangeListSize = 16;

// The attackers of the target square for one colour, most valuable first: the
// piece codes never increase from front to back, so the cheapest attacker is
// always the last entry.
struct exchange_list_t {
    int count;
    int attackers[ExchangeListSize];
};

void exchange_list_clear(exchange_list_t* list) {
    list->count = 0;
}

// Sorted insertion: after every entry of equal or greater code, so that among
// men of one kind the one added last is used first.
inline void exchange_list_insert(exchange_list_t* list, const board_t* board, int square) {
    if (list->count >= ExchangeListSize) return;  // cannot happen on a valid board
    const int piece = board->contents[square];
    int pos = list->count;
    while (pos > 0 && board->contents[list->attackers[pos - 1]] < piece) {
        list->attackers[pos] = list->attackers[pos - 1];
        pos--;
    }
    list->attackers[pos] = square;
    list->count++;
}

// Takes the cheapest attacker off the list; NoSquare when there is none.
int exchange_list_pop(exchange_list_t* list) {
    if (list->count <= 0) return NoSquare;
    list->count--;
    return list->attackers[list->count];
}

void exchange_list_remove(exchange_list_t* list, int square) {
    for (int i = 0; i < list->count; i++) {
        if (list->attackers[i] != square) continue;
        for (int j = i; j < list->count - 1; j++) list->attackers[j] = list->attackers[j + 1];
        list->count--;
        return;
    }
}

// The sliders among candidates (men on a line through to64) with nothing between them and
// the square: they attack it directly.
inline bitboard_t exchange_clear_lines(bitboard_t candidates, int to64, bitboard_t occupied) {
    bitboard_t attackers = 0;
    while (candidates != 0) {
        const int sq64 = bitboard_pop(&candidates);
        if ((BetweenBits[to64][sq64] & occupied) == 0) attackers |= bitboard_square(sq64);
    }
    return attackers;
}

// The men of one kind among several, in the order of the colour's piece list (rare: two men
// of one kind attacking the square).
[[gnu::noinline]] void exchange_list_insert_several(exchange_list_t* list, const board_t* board,
                                                    bitboard_t men) {
    int squares[ExchangeListSize];
    int count = 0;
    while (men != 0 && count < ExchangeListSize) {
        const int square = SquareFrom64[bitboard_pop(&men)];
        int pos = count++;
        while (pos > 0 && board->list_index[squares[pos - 1]] > board->list_index[square]) {
            squares[pos] = squares[pos - 1];
            pos--;
        }
        squares[pos] = square;
    }
    for (int i = 0; i < count; i++) exchange_list_insert(list, board, squares[i]);
}

// Inserts the men of one kind standing on the squares of men, in the order of the colour's
// piece list, as a walk over that list would.
inline void exchange_list_insert_kind(exchange_list_t* list, const board_t* board, bitboard_t men) {
    if (men == 0) return;
    if (bitboard_several(men)) {
        exchange_list_insert_several(list, board, men);
        return;
    }
    exchange_list_insert(list, board, SquareFrom64[bitboard_first(men)]);
}

// Appends every man of the colour that attacks the square directly. Men of one kind go in
// the order of the colour's piece list, since the list keeps equal men in the order they come.
inline void exchange_list_fill(exchange_list_t* list, const board_t* board, int to, int colour) {
    const int to64 = SquareTo64[to];
    const bitboard_t* men = board->piece_bits;
    const bitboard_t occupied = board->colour_bits[White] | board->colour_bits[Black];
    const bitboard_t queens = men[WhiteQueen12 + colour];
    const bitboard_t rooks = men[WhiteRook12 + colour];
    const bitboard_t bishops = men[WhiteBishop12 + colour];
    const bitboard_t straight = RookRayBits[to64] & (rooks | queens);
    const bitboard_t diagonal = BishopRayBits[to64] & (bishops | queens);
    const bitboard_t sliders =
        (straight | diagonal) != 0 ? exchange_clear_lines(straight | diagonal, to64, occupied) : 0;
    exchange_list_insert_kind(list, board, KingBits[to64] & men[WhiteKing12 + colour]);
    if (sliders != 0) {
        exchange_list_insert_kind(list, board, sliders & queens);
        exchange_list_insert_kind(list, board, sliders & rooks);
        exchange_list_insert_kind(list, board, sliders & bishops);
    }
    exchange_list_insert_kind(list, board, KnightBits[to64] & men[WhiteKnight12 + colour]);
    const int pawn = PawnMake[colour];
    const int inc = PawnMoveInc[colour];
    if (board->contents[to - inc + 1] == pawn) exchange_list_insert(list, board, to - inc + 1);
    if (board->contents[to - inc - 1] == pawn) exchange_list_insert(list, board, to - inc - 1);
}

// After the man on from has been used against to, the slider standing behind it
// on the line through to (if any) joins its own side's attackers.
inline void exchange_reveal(exchange_list_t lists[2], const board_t* board, int from, int to) {
    const int inc = DeltaIncLine[to - from + DeltaOffset];
    if (inc == 0) return;
    // The first man beyond from, away from to, through the square sets.
    const int away = StepToRay[IncOffset - inc];
    const bitboard_t beyond =
        RayBits[away][SquareTo64[from]] & (board->colour_bits[White] | board->colour_bits[Black]);
    if (beyond == 0) return;
    const int square = SquareFrom64[bitboard_ray_first(beyond, away)];
    const int piece = board->contents[square];
    if ((piece & IncMask[inc + IncOffset]) == 0) return;
    exchange_list_insert(&lists[(piece & 3) - 1], board, square);
}

// The best the colour can win on the square when the man standing there is
// worth target_value; never negative, since the colour may always decline to
// capture.
int exchange_best_gain(exchange_list_t lists[2], const board_t* board, int colour, int to,
                       int target_value) {
    const int square = exchange_list_pop(&lists[colour]);
    if (square == NoSquare) return 0;
    exchange_reveal(lists, board, square, to);
    if (target_value == 10000) return 10000;  // the king itself can be taken
    int value = ValuePiece[board->contents[square]];
    if (value == 100 && SquareIsPromote[to]) {
        target_value += 900;
        value = 1000;
    }
    const int gain = target_value - exchange_best_gain(lists, board, colour ^ 1, to, value);
    return gain > 0 ? gain : 0;
}

}  // namespace

namespace {

// The first step of an exchange, shared by see_move and see_is_losing: the mover leaves its
// square (revealing what stood behind it, and behind a pawn taken en passant) and takes what
// stands on the destination. Not for castling.
struct exchange_start_t {
    int to, from, me, opp;
    int moving_value;  // what the mover is worth on the destination (a promoted man's value)
    int gain;          // what the move takes, promotion included
};

inline exchange_start_t exchange_begin(int move, const board_t* board, exchange_list_t lists[2]) {
    exchange_start_t s;
    s.to = move_to(move);
    s.from = move_from(move);
    s.me = (board->contents[s.from] & 3) - 1;
    s.opp = s.me ^ 1;
    const bool promote = move_is_promote(move);
    s.moving_value = promote ? ValuePiece[move_promote(move)] : ValuePiece[board->contents[s.from]];

    exchange_list_clear(&lists[0]);
    exchange_list_clear(&lists[1]);
    exchange_reveal(lists, board, s.from, s.to);  // the mover has left its square

    s.gain = ValuePiece[board->contents[s.to]];
    if (promote) s.gain += ValuePiece[move_promote(move)] - 100;
    if (move_is_en_passant(move)) {
        exchange_reveal(lists, board, s.to ^ 16, s.to);
        s.gain += 100;
    }
    return s;
}

}  // namespace

int see_move(int move, const board_t* board) {
    // The king lands on a square no enemy attacks, and nothing is taken.
    if (move_is_castle(move)) return 0;
    exchange_list_t lists[2];
    const exchange_start_t start = exchange_begin(move, board, lists);
    const int to = start.to, from = start.from, me = start.me, opp = start.opp;
    int moving_value = start.moving_value;
    const int gain = start.gain;

    exchange_list_fill(&lists[opp], board, to, opp);
    if (lists[opp].count == 0) return gain;

    exchange_list_fill(&lists[me], board, to, me);
    exchange_list_remove(&lists[me], from);  // the mover already stands on to

    const int square = exchange_list_pop(&lists[opp]);
    exchange_reveal(lists, board, square, to);
    if (moving_value == 10000) return gain - 10000;  // a king may not step into an attack

    int value = ValuePiece[board->contents[square]];
    if (value == 100 && SquareIsPromote[to]) {
        moving_value += 900;
        value = 1000;
    }
    const int loss = moving_value - exchange_best_gain(lists, board, me, to, value);
    return gain - (loss > 0 ? loss : 0);
}

bool see_is_losing(int move, const board_t* board) {
    // The same exchange as see_move, stopped as soon as its sign is known: a bound on what the
    // rest of the exchange can bring often settles it before the mover's side has been listed.
    if (move_is_castle(move)) return false;
    exchange_list_t lists[2];
    const exchange_start_t start = exchange_begin(move, board, lists);
    const int to = start.to, from = start.from, me = start.me, opp = start.opp;
    int moving_value = start.moving_value;
    const int gain = start.gain;

    // Off the last ranks no recapture promotes, so the mover can lose no more than itself.
    const bool last_rank = SquareIsPromote[to];
    if (!last_rank && gain >= moving_value) return false;

    // An enemy pawn guarding the square is the cheapest man of its list (pawns have the lowest
    // codes), so the first recapture is known before the other men are listed.
    if (!last_rank) {
        const int pawn = PawnMake[opp];
        const int inc = PawnMoveInc[opp];
        if (board->contents[to - inc + 1] == pawn || board->contents[to - inc - 1] == pawn) {
            if (moving_value == 10000) return gain - 10000 < 0;
            if (gain < moving_value - 100) return true;
        }
    }

    exchange_list_fill(&lists[opp], board, to, opp);
    if (lists[opp].count == 0) return gain < 0;
    if (moving_value == 10000) return gain - 10000 < 0;

    const int square = exchange_list_pop(&lists[opp]);
    int value = ValuePiece[board->contents[square]];
    if (value == 100 && last_rank) {
        moving_value += 900;
        value = 1000;
    }
    // Off the last ranks the mover's side wins back at most the man that recaptured (unless it is
    // the king), so a mover worth more than the gain and that man together is lost.
    if (!last_rank && value != 10000 && gain < moving_value - value) return true;

    // The order of see_move from here on: the mover's side is listed before the recapturing man
    // reveals what stands behind it, so equal men are used in the same order.
    exchange_list_fill(&lists[me], board, to, me);
    exchange_list_remove(&lists[me], from);
    exchange_reveal(lists, board, square, to);
    const int loss = moving_value - exchange_best_gain(lists, board, me, to, value);
    return gain - (loss > 0 ? loss : 0) < 0;
}

int see_square(const board_t* board, int to, int colour) {
    exchange_list_t lists[2];
    exchange_list_clear(&lists[colour]);
    exchange_list_fill(&lists[colour], board, to, colour);
    if (lists[colour].count == 0) return 0;
    exchange_list_clear(&lists[colour ^ 1]);
    exchange_list_fill(&lists[colour ^ 1], board, to, colour ^ 1);

    int target = ValuePiece[board->contents[to]];
    const int square = exchange_list_pop(&lists[colour]);
    exchange_reveal(lists, board, square, to);
    if (target == 10000) return 10000;

    int value = ValuePiece[board->contents[square]];
    if (value == 100 && SquareIsPromote[to]) {
        target += 900;
        value = 1000;
    }
    const int gain = target - exchange_best_gain(lists, board, colour ^ 1, to, value);
    return gain > 0 ? gain : 0;
}
