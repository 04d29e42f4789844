/*
 * Converts move words to and from coordinate text and gives them an ordering number. Parsing packs
 * the two squares first, then takes the kind from a promotion letter or from the board, since the
 * squares alone cannot tell castling or en passant from a plain move.
 */
#include "board/move.h"

#include "board/piece.h"
#include "board/square.h"

namespace {

constexpr char PromoteLetters[] = "nbrq";

}  // namespace

bool move_is_ok(int move) {
    return move > 0 && move <= 0xFFFF && move != NullMoveCode;
}

int move_order(int move) {
    // The shift lifts both squares above the promotion field and the mask drops the kind: a7a8q
    // gives (48 * 64 + 56) * 4 + 3 = 12515.
    return ((move * 4) & 0x3FFF) | move_promo(move);
}

bool move_to_string(int move, char* buffer, int size) {
    // Two squares, a promotion letter and the terminator need six bytes.
    if (size <= 5) return false;
    if (move == NullMoveCode) {
        buffer[0] = 'n';
        buffer[1] = 'u';
        buffer[2] = 'l';
        buffer[3] = 'l';
        buffer[4] = '\0';
        return true;
    }
    square_to_string(move_from(move), buffer, 3);
    square_to_string(move_to(move), buffer + 2, 3);
    if (move_is_promote(move)) {
        buffer[4] = PromoteLetters[move_promo(move)];
        buffer[5] = '\0';
    }
    return true;
}

int move_from_string(const char* text, const board_t* board) {
    char square_text[3] = {0, 0, 0};

    square_text[0] = text[0];
    if (square_text[0] == '\0') return NoMove;
    square_text[1] = text[1];
    int from = square_from_string(square_text);
    if (from == NoSquare) return NoMove;

    square_text[0] = text[2];
    if (square_text[0] == '\0') return NoMove;
    square_text[1] = text[3];
    int to = square_from_string(square_text);
    if (to == NoSquare) return NoMove;

    int move = move_make(from, to);

    if (text[4] != '\0') {
        int promo = -1;
        for (int i = 0; i < 4; i++) {
            if (text[4] == PromoteLetters[i]) promo = i;
        }
        // Upper-case letters and anything after the promotion letter are not moves.
        if (promo < 0 || text[5] != '\0') return NoMove;
        // For e7e8q, 0x0D3C becomes 0xBD3C.
        return move | KindPromote | (promo << 12);
    }

    int piece = board->contents[from];
    if ((piece & (WhitePawnBit | BlackPawnBit)) != 0 && to == board->en_passant) {
        move |= KindEnPassant;
    } else if ((piece & KingBit) != 0 && board->chess960) {
        for (int i = 0; i < 4; i++) {
            // The right is tested first, so the rook square of a lost right is not matched. The
            // XOR turns the king's code into its own colour's rook.
            if ((board->castle_rights & (1 << i)) != 0 && board->castle_rook[i] == to &&
                board->contents[to] == (piece ^ KingBit ^ RookBit)) {
                move |= KindCastle;
            }
        }
    } else if ((piece & KingBit) != 0 && (to - from == 2 || to - from == -2)) {
        move |= KindCastle;
    }
    return move;
}
