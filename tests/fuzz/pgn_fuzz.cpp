// Fuzz target: the PGN reader of `osprel-tool book make` fed arbitrary text. The text is split
// into games, and each game is played as book make plays it: from its FEN tag or the start
// position, one SAN move after the other, up to the first move that names no legal move. Every
// token kept as a move must be a plain word, every move played must be legal and leave a sound
// board. At the end of the first game that plays a move, every legal move of the position
// reached is written in SAN (shortest form, long form, with check and annotation marks) and must
// read back as itself.
#include <cctype>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/list.h"
#include "board/move.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_legal.h"
#include "tests/fuzz/fuzz.h"
#include "tools/pgn.h"

namespace {

char upper_piece(int piece) {
    return static_cast<char>(std::toupper(piece_to_char(piece)));
}

std::string square_text(int square) {
    char text[3];
    FUZZ_CHECK(square_to_string(square, text, sizeof text));
    return text;
}

// The move in SAN, without check marks. The short form names the origin only as far as another
// legal move of the same kind of piece to the same square needs it (its file, else its rank,
// else both); the long form always names the whole origin square ("Ng1f3", "e2e4").
std::string san_of(int move, const board_t* board, const list_t* legal, bool long_form) {
    if (move_is_castle(move)) return move_castle_is_king_side(move) ? "O-O" : "O-O-O";
    const int from = move_from(move);
    const int to = move_to(move);
    const int piece = board->contents[from];
    std::string san;
    if (!piece_is_pawn(piece)) san += upper_piece(piece);
    if (long_form) {
        san += square_text(from);
    } else if (piece_is_pawn(piece)) {
        if (move_is_capture(move, board)) san += static_cast<char>(file_to_char(square_file(from)));
    } else {
        bool rival = false;
        bool same_file = false;
        bool same_rank = false;
        for (int i = 0; i < legal->length; i++) {
            const int other = legal->moves[i];
            const int other_from = move_from(other);
            if (other == move || move_is_castle(other) || move_to(other) != to ||
                other_from == from || board->contents[other_from] != piece) {
                continue;
            }
            rival = true;
            if (square_file(other_from) == square_file(from)) same_file = true;
            if (square_rank(other_from) == square_rank(from)) same_rank = true;
        }
        if (rival && (!same_file || same_rank)) {
            san += static_cast<char>(file_to_char(square_file(from)));
        }
        if (rival && same_file) san += static_cast<char>(rank_to_char(square_rank(from)));
    }
    if (move_is_capture(move, board)) san += 'x';
    san += square_text(to);
    if (move_is_promote(move)) {
        san += '=';
        san += upper_piece(move_promote(move));
    }
    return san;
}

void check_round_trip(board_t* board) {
    list_t legal;
    gen_legal_moves(&legal, board);
    for (int i = 0; i < legal.length; i++) {
        const int move = legal.moves[i];
        const std::string forms[] = {
            san_of(move, board, &legal, false),
            san_of(move, board, &legal, true),
            san_of(move, board, &legal, false) + "+!?",
        };
        for (const std::string& san : forms) {
            const int read = pgn_move_from_san(san, board);
            if (read != move) {
                char fen[FenBufferSize];
                board_to_fen(board, fen, sizeof fen);
                std::fprintf(stderr, "%s: \"%s\" reads as %d, not %d\n", fen, san.c_str(), read,
                             move);
            }
            FUZZ_CHECK(read == move);
        }
    }
}

// A move token is one word: no blank, nothing that starts a comment, a variation or a tag.
bool is_plain_word(const std::string& token) {
    if (token.empty()) return false;
    for (const char c : token) {
        if (std::isspace(static_cast<unsigned char>(c)) || std::strchr("{}();[]", c) != nullptr) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<pgn_game_t> games = pgn_read(text);
    // The round trip costs a move generation per legal move, so it runs once per input, and
    // not in the start position that most inputs reach without a move.
    bool round_trip_done = false;
    for (std::size_t g = 0; g < games.size(); g++) {
        const pgn_game_t& game = games[g];
        FUZZ_CHECK(game.number == static_cast<int>(g) + 1);
        FUZZ_CHECK(game.result.empty() || game.result == "1-0" || game.result == "0-1" ||
                   game.result == "1/2-1/2" || game.result == "*");
        board_t board;
        const auto fen = game.tags.find("FEN");
        try {
            board_from_fen(&board, fen == game.tags.end() ? StartFen : fen->second.c_str());
        } catch (const my_exit_t& end) {
            // book make stops with this message; the next game shows the rest of the reader.
            fuzz_check_exit(end);
            FUZZ_CHECK(end.status == 1);
            continue;
        }
        int played = 0;
        for (const std::string& san : game.sans) {
            FUZZ_CHECK(is_plain_word(san));
            const int move = pgn_move_from_san(san, &board);
            if (move == NoMove) break;
            list_t legal;
            gen_legal_moves(&legal, &board);
            FUZZ_CHECK(list_contain(&legal, move));
            undo_t undo;
            move_do(&board, move, &undo);
            FUZZ_CHECK(board_is_ok(&board));
            played++;
        }
        if (played > 0 && !round_trip_done) {
            check_round_trip(&board);
            round_trip_done = true;
        }
    }
    return 0;
}
