// osprel-tool subcommands register themselves here: each tools/*.cpp file defines one or more
// commands with a static tool_command object, and main dispatches on the first argument.
#pragma once

using tool_fn = int (*)(int argc, char** argv);

struct tool_command {
    // argv[0] of fn is the subcommand name; the return value is the process's exit status.
    // A command that searches says so, and gets the hash table at its full size.
    tool_command(const char* name, const char* usage, tool_fn fn, bool searches = false);
};

// Runs the start-up initialisers and the lazy set-up of the tables, as the engine does before
// its first search, so that every subcommand sees the same engine.
void tool_init(bool searches);

struct board_t;
// Sets up a tool's board from a FEN: with Chess960 castling when force960 is set or the FEN
// needs it (see fen_is_chess960), and then says so on a line of its own, since castling moves
// are then read and written as the king taking its rook; as standard chess otherwise.
void tool_board_from_fen(board_t* board, const char* fen, bool force960);
