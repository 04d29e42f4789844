// Syzygy endgame table files: finding them on the table path, checking and mapping them, reading
// their headers, and decompressing the value stored at an index.
//
// Each ending (a material balance such as KRvKP) has a win-draw-loss file (.rtbw) and a
// distance-to-zeroing file (.rtbz). A file holds one or more sub-tables: per side to move (the
// win-draw-loss file stores both unless the material is the same on both sides; the distance file
// stores one side only) and, in endings with pawns, per file a to d of the leading pawn. Each
// sub-table lists the men in the order its index encodes them and compresses its values in
// fixed-size blocks of Huffman-coded symbols, each symbol standing for a run of values built by
// recursive pairing.
//
// Every file is checked when the path is set: its size, its magic number and every header field
// against the file's length. What fails is refused and reported, and the ending then has no table.
// Every read afterwards stays inside the mapped file. The loaded set changes only when the path is
// set, never during a search, so any number of threads may probe it at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most men a table holds, kings included.
constexpr int TbMaxMen = 7;

// Flags of a sub-table (its first header byte).
constexpr int TbFlagStm = 1;            // distance file: the side to move it stores (1 black)
constexpr int TbFlagMapped = 2;         // distance file: values go through a value map
constexpr int TbFlagWinPlies = 4;       // distance file: wins counted in plies, not moves
constexpr int TbFlagLossPlies = 8;      // distance file: losses counted in plies, not moves
constexpr int TbFlagWide = 16;          // distance file: the value map has 16-bit entries
constexpr int TbFlagSingleValue = 128;  // every position of the sub-table has the same value

// One sub-table: the men in index order, the index's groups and the compressed values.
struct tb_pairs_t {
    int flags;
    // The men in the order the index takes them, as the file codes them: type 1 pawn .. 6 king,
    // plus 8 for the second side of the ending's name.
    int pieces[TbMaxMen];
    // Men per group of the index, zero-terminated, and each group's factor; the entry after the
    // last group is the sub-table's size.
    int group_len[TbMaxMen + 1];
    std::uint64_t group_idx[TbMaxMen + 1];
    std::uint64_t size;
    int single_value;
    // Compression: block size and index span in bytes and values, counts and file offsets.
    std::uint64_t block_size;
    std::uint64_t span;
    std::uint64_t sparse_count;
    std::uint64_t block_count;
    std::uint64_t block_length_count;
    int min_sym_len;
    int max_sym_len;
    std::size_t lowest_sym;    // offset of the lowest symbol per code length (16-bit each)
    std::size_t btree;         // offset of the pair tree (3 bytes per symbol)
    std::size_t sparse_index;  // offset of the sparse index (6 bytes per entry)
    std::size_t block_length;  // offset of the block lengths (16-bit each)
    std::size_t data;          // offset of the first block
    // Per code length from min_sym_len up, the lowest code left-aligned in 64 bits.
    std::vector<std::uint64_t> base64;
    // Per symbol, how many values it stands for, minus one.
    std::vector<std::uint16_t> symlen;
    // Distance file: offsets of the value maps for wins, losses, cursed wins and blessed losses
    // (the byte or word before each map's first entry), 0 when not mapped.
    std::size_t map[4];
};

// One loaded file.
struct tb_table_t {
    std::string name;  // such as "KRvKP", without the extension
    bool dtz;
    bool mapped;  // the bytes are a map of the file, to be unmapped
    const unsigned char* data;
    std::size_t size;
    int men;
    bool has_pawns;
    // The two sides of the name have the same men.
    bool symmetric;
    // Some kind other than the kings has exactly one man on its side: the index then places
    // three men together in its first group.
    bool unique_pieces;
    // With pawns: the pawns of the leading side (the one whose pawns come first in the index)
    // and of the other side.
    int pawn_count[2];
    int sides;  // sub-tables per file: 2 when both sides to move are stored
    int files;  // 4 with pawns (leading pawn on files a to d), else 1
    tb_pairs_t pairs[2][4];
};

// The men of an ending as a number: per side (the first side of the name, then the second) and
// per kind (pawn, knight, bishop, rook, queen), three bits each.
std::uint32_t tb_file_material_key(const int counts[2][5]);

// Unmaps every file and forgets them.
void tb_file_clear();

// Sets the table path: several directories separated by ':' (';' on Windows). Every file of every
// ending of up to seven men found there is checked and mapped; a file already found in an earlier
// directory is not looked at again. The report gets one line of what was found, then one line
// per refused file with the reason. An empty path (or "<empty>") unloads everything.
void tb_file_load(const char* path, std::vector<std::string>* report);

// The number of win-draw-loss and distance files loaded, and the most men of any loaded ending.
int tb_file_wdl_count();
int tb_file_dtz_count();
int tb_file_max_men();

// The loaded table of an ending, by its material key with the name's sides as White and Black;
// nullptr when absent. flipped is set when the key matched with the sides exchanged (the
// position's Black is the name's first side).
const tb_table_t* tb_file_find(std::uint32_t key, bool dtz, bool* flipped);

// Checks the header of a whole file image and fills the table record; false, with the reason in
// *why, for a file that is not a sound table of the ending its name gives. Used by tb_file_load,
// and by the fuzz target on arbitrary bytes.
bool tb_file_parse(tb_table_t* table, const char* name, bool dtz, const unsigned char* data,
                   std::size_t size, std::string* why);

// Checks a file image as tb_file_parse does and adds it to the loaded set under its name, as if it
// had been found on the path; the caller keeps the bytes until tb_file_clear. For the fuzz target
// and tests.
bool tb_file_add_image(const char* name, bool dtz, const unsigned char* data, std::size_t size,
                       std::string* why);

// The value stored at an index of a sub-table; -1 when the file's data cannot give one.
int tb_file_decompress(const tb_table_t* table, const tb_pairs_t* pairs, std::uint64_t index);

// A distance file's value mapped through its value map (map 0 wins, 1 losses, 2 cursed wins,
// 3 blessed losses); -1 when the map cannot give one.
int tb_file_map_value(const tb_table_t* table, const tb_pairs_t* pairs, int map, int value);
