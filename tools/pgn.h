// Reading games in PGN, as `osprel-tool book make` does: the games of a file with their tags and
// main lines, and the legal move a SAN text names.
#pragma once

#include <map>
#include <string>
#include <vector>

struct board_t;

struct pgn_game_t {
    std::map<std::string, std::string> tags;
    std::vector<std::string> sans;  // the main line in standard algebraic notation
    std::string result;             // "1-0", "0-1", "1/2-1/2" or "*"
    int number = 0;                 // 1-based position in the file
};

// Splits a PGN text into games. Tag pairs are read; comments ({...} and ; to the end of line),
// escaped lines (% in the first column), variations (nested parentheses), move numbers and
// annotation glyphs ($n) are skipped. Any text gives a list of games, broken ones included:
// the moves are only read as SAN when they are played.
std::vector<pgn_game_t> pgn_read(const std::string& text);

// The legal move of the position that a SAN text names, with or without check marks and
// annotations ("Nbd7", "exd6", "e8=Q", "O-O-O", "0-0", "Qh4xe1+!"); NoMove when it names no
// legal move or more than one.
int pgn_move_from_san(const std::string& text, board_t* board);
