/*
 * Turns PGN text into moves in two independent steps. The first is a single left-to-right scan
 * that cuts the text into games and keeps main-line moves as uninterpreted strings, without
 * needing a board. The second takes one such string and a position and matches it against the
 * generated legal moves. A string has meaning only in its own position, so a caller has to play
 * each resolved move before asking about the next.
 */
#include "tools/pgn.h"

#include <cctype>
#include <cstring>

#include "board/board.h"
#include "board/list.h"
#include "board/move.h"
#include "board/piece.h"
#include "board/square.h"
#include "movegen/move_legal.h"

namespace {

bool is_result(const std::string& token) {
    return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

}  // namespace

std::vector<pgn_game_t> pgn_read(const std::string& text) {
    std::vector<pgn_game_t> games;
    pgn_game_t game;
    bool in_game = false;
    // Nesting level of variations. Comments are tested before parentheses, so a parenthesis inside
    // {...} does not change it.
    int depth = 0;
    std::size_t i = 0;
    std::size_t n = text.size();
    // Stores the game if anything of it was read, then starts a blank one. Clearing in_game keeps
    // the last call from adding an empty game after a result token.
    auto finish = [&]() {
        if (in_game) {
            game.number = static_cast<int>(games.size()) + 1;
            games.push_back(game);
        }
        game = pgn_game_t();
        in_game = false;
    };
    while (i < n) {
        char c = text[i];
        if (c == '{') {
            std::size_t end = text.find('}', i);
            // An unclosed comment swallows the rest of the text.
            i = end == std::string::npos ? n : end + 1;
        } else if (c == ';') {
            std::size_t end = text.find('\n', i);
            i = end == std::string::npos ? n : end + 1;
        } else if (c == '%' && (i == 0 || text[i - 1] == '\n')) {
            std::size_t end = text.find('\n', i);
            i = end == std::string::npos ? n : end + 1;
        } else if (c == '(') {
            depth++;
            i++;
        } else if (c == ')') {
            if (depth > 0) depth--;
            i++;
        } else if (depth > 0) {
            i++;
        } else if (c == '[') {
            // A tag pair after moves means a new game began without a result token.
            if (in_game && !game.sans.empty()) finish();
            std::size_t end = text.find(']', i);
            if (end == std::string::npos) end = n;
            std::string tag = text.substr(i + 1, end - i - 1);
            std::size_t sp = tag.find(' ');
            std::size_t q1 = tag.find('"');
            std::size_t q2 = tag.rfind('"');
            // For [White "A B"] the name ends at the first space and the value lies between the
            // outermost quotes; a tag without both is dropped, yet still opens a game.
            if (sp != std::string::npos && q1 != std::string::npos && q2 > q1) {
                game.tags[tag.substr(0, sp)] = tag.substr(q1 + 1, q2 - q1 - 1);
            }
            in_game = true;
            i = end + 1;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            i++;
        } else {
            std::size_t start = i;
            while (i < n && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '\0' &&
                   std::strchr("{}();[]", text[i]) == nullptr) {
                i++;
            }
            if (i == start) {
                // A character that ends a word but opens nothing: a '}' or ']' outside a
                // comment or tag, or a NUL byte.
                i++;
                continue;
            }
            std::string token = text.substr(start, i - start);
            in_game = true;
            if (is_result(token)) {
                game.result = token;
                finish();
                continue;
            }
            if (token[0] == '$') continue;
            // Move numbers: "12." or "12..." possibly glued to the move ("12.e4").
            std::size_t k = 0;
            while (k < token.size() && std::isdigit(static_cast<unsigned char>(token[k]))) k++;
            // "12.e4" has k = 2 at the dot, then 3 after it, leaving "e4"; "12..." leaves nothing
            // and is dropped below. "0-0" has no dot after its digit, so it survives as castling.
            if (k > 0 && k < token.size() && token[k] == '.') {
                while (k < token.size() && token[k] == '.') k++;
                token = token.substr(k);
            } else if (k == token.size()) {
                continue;
            }
            if (token.empty()) continue;
            game.sans.push_back(token);
        }
    }
    // A last game without a result token is kept, with an empty result.
    finish();
    return games;
}

int pgn_move_from_san(const std::string& text, board_t* board) {
    std::string san = text;
    while (!san.empty() && std::strchr("+#!?", san.back()) != nullptr) san.pop_back();
    list_t list;
    gen_legal_moves(&list, board);

    if (san == "O-O" || san == "0-0" || san == "O-O-O" || san == "0-0-0") {
        const bool king_side = san.size() == 3;
        for (int i = 0; i < list.length; i++) {
            int move = list.moves[i];
            if (move_is_castle(move) && move_castle_is_king_side(move) == king_side) return move;
        }
        return NoMove;
    }

    int promo_piece = 0;  // piece bits of the promotion, 0 for none
    std::size_t eq = san.find('=');
    if (eq != std::string::npos) {
        if (eq + 1 >= san.size()) return NoMove;
        // Clearing the low two bits here and in the comparisons below lets one letter match the
        // pieces of either side.
        promo_piece = piece_from_char(std::toupper(static_cast<unsigned char>(san[eq + 1]))) & ~3;
        san = san.substr(0, eq);
        if (promo_piece == 0) return NoMove;
    } else if (san.size() >= 3 && std::strchr("NBRQ", san.back()) != nullptr &&
               std::islower(static_cast<unsigned char>(san[0]))) {
        promo_piece = piece_from_char(san.back()) & ~3;  // "e8Q"
        san.pop_back();
    }
    if (san.size() < 2) return NoMove;
    int to = square_from_string(san.substr(san.size() - 2).c_str());
    if (to == NoSquare) return NoMove;

    int kind_bits = 0;  // 0 for a pawn
    std::size_t pos = 0;
    if (std::strchr("NBRQK", san[0]) != nullptr) {
        kind_bits = piece_from_char(san[0]) & ~3;
        pos = 1;
    }
    int from_file = -1;
    int from_rank = -1;
    // Reads what stands between the piece letter and the target square: "Qh4xe1" gives file h and
    // rank 4, and the x is passed over.
    for (std::size_t k = pos; k + 2 < san.size(); k++) {
        char c = san[k];
        if (c >= 'a' && c <= 'h') {
            from_file = file_from_char(c);
        } else if (c >= '1' && c <= '8') {
            from_rank = rank_from_char(c);
        } else if (c != 'x' && c != '-' && c != ':') {
            return NoMove;
        }
    }

    int found = NoMove;
    for (int i = 0; i < list.length; i++) {
        int move = list.moves[i];
        int from = move_from(move);
        int piece = board->contents[from];
        // Castling is matched only by its O notation above, never by a king move to a square.
        if (move_to(move) != to || move_is_castle(move)) continue;
        if (kind_bits == 0 ? !piece_is_pawn(piece) : (piece & ~3) != kind_bits) continue;
        if (from_file >= 0 && square_file(from) != from_file) continue;
        if (from_rank >= 0 && square_rank(from) != from_rank) continue;
        // Must agree both ways: "e8" does not name a promotion, nor "e8=Q" a plain move.
        if (move_is_promote(move) != (promo_piece != 0)) continue;
        if (promo_piece != 0 && (move_promote(move) & ~3) != promo_piece) continue;
        // The list holds legal moves only, so a pinned second knight does not make "Nd7"
        // ambiguous.
        if (found != NoMove) return NoMove;  // ambiguous
        found = move;
    }
    return found;
}
