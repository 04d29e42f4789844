#include "tb/tb_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "base/util.h"

namespace {

// The first four bytes of each kind of file.
constexpr unsigned char WdlMagic[4] = {0x71, 0xE8, 0x23, 0x5D};
constexpr unsigned char DtzMagic[4] = {0xD7, 0x66, 0x0C, 0xA5};

// Kind letters in the order of the material key and of the names (strongest first in a name).
constexpr char KindLetter[5] = {'P', 'N', 'B', 'R', 'Q'};

#ifdef _WIN32
constexpr char PathSeparator = ';';
#else
constexpr char PathSeparator = ':';
#endif

// A file's path in one of the directories of the path option, written the way the user wrote
// the directory, so that a refusal names the file as the user would. Windows takes a backslash
// or a slash between names alike: a directory written with slashes (as a GUI ported from
// elsewhere may send it) goes on with a slash, any other with a backslash. A bare drive ("D:")
// names that drive's current directory and takes no separator, which would make it the root.
std::string file_path(const std::string& dir, const std::string& file) {
    std::string path = dir;
#ifdef _WIN32
    const std::size_t last = path.find_last_of("/\\");
    const char separator = last != std::string::npos ? path[last] : '\\';
    if (!path.empty() && path.back() != '/' && path.back() != '\\' &&
        !(path.size() == 2 && path[1] == ':')) {
        path += separator;
    }
#else
    if (!path.empty() && path.back() != '/') path += '/';
#endif
    return path + file;
}

// Binomial[k][n]: the ways to choose k of n squares.
std::uint64_t Binomial[TbMaxMen + 1][65];
// The sizes of the leading pawns' index per count of leading pawns and file (a to d).
std::uint64_t LeadPawnsSize[TbMaxMen][4];

struct loaded_t {
    std::vector<tb_table_t*> tables;
    // material key of the name's sides as White and Black -> table, per kind of file
    std::unordered_map<std::uint32_t, const tb_table_t*> by_key[2];
    int wdl_count = 0;
    int dtz_count = 0;
    int max_men = 0;
};

// Made when tables are first loaded (never without a path) and never destroyed, so that the maps
// stay valid to the very end of the process, whatever order the static objects go in.
loaded_t* LoadedSet = nullptr;

loaded_t& loaded() {
    if (LoadedSet == nullptr) LoadedSet = new loaded_t();
    return *LoadedSet;
}
bool TablesReady = false;

std::uint32_t read_le16(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

std::uint32_t read_le32(const unsigned char* p) {
    return read_le16(p) | read_le16(p + 2) << 16;
}

// A big-endian word of the block data; the bytes past the end of the file read as zeros, so that
// a damaged block cannot lead a read outside the map.
std::uint32_t read_be32_safe(const tb_table_t* table, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; i++) {
        const std::size_t at = offset + static_cast<std::size_t>(i);
        value = value << 8 | (at < table->size ? table->data[at] : 0u);
    }
    return value;
}

void tables_init() {
    if (TablesReady) return;
    for (int n = 0; n <= 64; n++) {
        for (int k = 0; k <= TbMaxMen; k++) {
            if (k == 0) {
                Binomial[k][n] = 1;
            } else if (n == 0) {
                Binomial[k][n] = 0;
            } else {
                Binomial[k][n] = Binomial[k - 1][n - 1] + Binomial[k][n - 1];
            }
        }
    }
    // The leading pawn is the one whose square comes first in the order a2, h2, a3, h3 .. a7,
    // h7, b2, g2 .. d7, e7 (the edge files first, low ranks first); the other leading pawns may
    // then stand only on the squares after it. MapPawns of tb_probe numbers the squares from 47
    // down in that order; the sizes follow from the same count.
    for (int lead = 1; lead < TbMaxMen; lead++) {
        int available = 47;
        for (int file = 0; file < 4; file++) {
            std::uint64_t size = 0;
            for (int rank = 1; rank <= 6; rank++) {
                // this square's own count, before the mirror square h2 .. e7 takes the next
                size += Binomial[lead - 1][available];
                available -= 2;
            }
            LeadPawnsSize[lead][file] = size;
        }
    }
    TablesReady = true;
}

// The men of a name such as "KRvKP": counts per side and kind; false for any other text.
bool name_counts(const char* name, int counts[2][5]) {
    std::memset(counts, 0, sizeof(int) * 10);
    int side = -1;
    for (const char* p = name; *p != '\0'; p++) {
        if (*p == 'K') {
            if (++side > 1) return false;
            continue;
        }
        if (*p == 'v' && side == 0) continue;
        if (side < 0) return false;
        int kind = 0;
        while (kind < 5 && KindLetter[kind] != *p) kind++;
        if (kind == 5) return false;
        counts[side][kind]++;
    }
    return side == 1;
}

void append_side(std::string* name, const int counts[5]) {
    *name += 'K';
    for (int kind = 4; kind >= 0; kind--)
        name->append(static_cast<std::size_t>(counts[kind]), KindLetter[kind]);
}

// Every material balance of up to seven men as pairs of sides, each unordered pair once.
void for_each_ending(void (*visit)(const int counts[2][5], void* context), void* context) {
    // All sides of at most five men besides the king, as counts per kind.
    std::vector<std::vector<int>> sides;
    std::vector<int> c(5, 0);
    for (c[4] = 0; c[4] <= 5; c[4]++)
        for (c[3] = 0; c[3] + c[4] <= 5; c[3]++)
            for (c[2] = 0; c[2] + c[3] + c[4] <= 5; c[2]++)
                for (c[1] = 0; c[1] + c[2] + c[3] + c[4] <= 5; c[1]++)
                    for (c[0] = 0; c[0] + c[1] + c[2] + c[3] + c[4] <= 5; c[0]++)
                        sides.push_back(c);
    auto men = [](const std::vector<int>& s) { return s[0] + s[1] + s[2] + s[3] + s[4]; };
    for (std::size_t i = 0; i < sides.size(); i++) {
        for (std::size_t j = i; j < sides.size(); j++) {
            if (men(sides[i]) + men(sides[j]) + 2 > TbMaxMen) continue;
            if (men(sides[i]) + men(sides[j]) == 0) continue;  // bare kings: no table
            int counts[2][5];
            for (int k = 0; k < 5; k++) {
                counts[0][k] = sides[i][k];
                counts[1][k] = sides[j][k];
            }
            visit(counts, context);
        }
    }
}

bool fail(std::string* why, const char* text) {
    *why = text;
    return false;
}

// The groups of a sub-table's index (see tb_probe for how a position's index is formed from
// them): the men split into groups, the order in which the groups' factors are taken, and each
// group's factor. False when the header's men or order do not make a sound index.
bool set_groups(tb_table_t* table, tb_pairs_t* pairs, const int order[2], int file) {
    const int men = table->men;
    int n = 0;
    int first_len = table->has_pawns ? 0 : table->unique_pieces ? 3 : 2;
    pairs->group_len[0] = 1;
    for (int i = 1; i < men; i++) {
        if (--first_len > 0 || pairs->pieces[i] == pairs->pieces[i - 1]) {
            pairs->group_len[n]++;
        } else {
            pairs->group_len[++n] = 1;
        }
    }
    pairs->group_len[++n] = 0;
    const bool both_pawns = table->has_pawns && table->pawn_count[1] > 0;
    if (table->has_pawns) {
        if (pairs->group_len[0] != table->pawn_count[0]) return false;
        if (both_pawns && (n < 2 || pairs->group_len[1] != table->pawn_count[1])) return false;
    }
    if (order[0] >= n || (both_pawns && (order[1] >= n || order[1] == order[0]))) return false;
    int next = both_pawns ? 2 : 1;
    int free_squares = 64 - pairs->group_len[0] - (both_pawns ? pairs->group_len[1] : 0);
    std::uint64_t index = 1;
    for (int k = 0; k < n; k++) {
        std::uint64_t factor;
        int group;
        if (k == order[0]) {
            group = 0;
            factor = table->has_pawns       ? LeadPawnsSize[pairs->group_len[0]][file]
                     : table->unique_pieces ? 31332
                                            : 462;
        } else if (both_pawns && k == order[1]) {
            group = 1;
            factor = Binomial[pairs->group_len[1]][48 - pairs->group_len[0]];
        } else {
            if (next >= n) return false;
            group = next++;
            if (free_squares < pairs->group_len[group]) return false;
            factor = Binomial[pairs->group_len[group]][free_squares];
            free_squares -= pairs->group_len[group];
        }
        pairs->group_idx[group] = index;
        if (factor == 0 || __builtin_mul_overflow(index, factor, &index)) return false;
    }
    if (next != n) return false;
    pairs->group_idx[n] = index;
    pairs->size = index;
    return true;
}

// The compression header of one sub-table, read at *pos.
bool set_sizes(const tb_table_t* table, tb_pairs_t* pairs, std::size_t* pos, std::string* why) {
    const unsigned char* data = table->data;
    const std::size_t size = table->size;
    std::size_t p = *pos;
    if (p + 2 > size) return fail(why, "truncated header");
    pairs->flags = data[p++];
    if ((pairs->flags & TbFlagSingleValue) != 0) {
        pairs->single_value = data[p++];
        *pos = p;
        return true;
    }
    if (p + 10 > size) return fail(why, "truncated header");
    const int block_shift = data[p++];
    const int span_shift = data[p++];
    if (block_shift > 30 || span_shift > 40) return fail(why, "bad block size");
    pairs->block_size = std::uint64_t{1} << block_shift;
    pairs->span = std::uint64_t{1} << span_shift;
    pairs->sparse_count = (pairs->size + pairs->span - 1) / pairs->span;
    const int padding = data[p++];
    pairs->block_count = read_le32(data + p);
    p += 4;
    pairs->block_length_count = pairs->block_count + static_cast<std::uint64_t>(padding);
    pairs->max_sym_len = data[p++];
    pairs->min_sym_len = data[p++];
    if (pairs->min_sym_len < 1 || pairs->max_sym_len < pairs->min_sym_len ||
        pairs->max_sym_len > 32) {
        return fail(why, "bad code lengths");
    }
    const int lengths = pairs->max_sym_len - pairs->min_sym_len + 1;
    pairs->lowest_sym = p;
    p += 2 * static_cast<std::size_t>(lengths);
    if (p + 2 > size) return fail(why, "truncated header");
    const std::size_t symbols = read_le16(data + p);
    p += 2;
    pairs->btree = p;
    p += 3 * symbols + (symbols & 1);
    if (p > size) return fail(why, "truncated header");

    // Canonical Huffman codes: longer codes have lower values, so that the lowest code of each
    // length, left-aligned in 64 bits, falls as the length grows and a code's length is found by
    // comparing the next 64 bits of the stream with these bounds.
    pairs->base64.assign(static_cast<std::size_t>(lengths), 0);
    for (int i = lengths - 2; i >= 0; i--) {
        const std::uint64_t low = read_le16(data + pairs->lowest_sym + 2 * i);
        const std::uint64_t low_next = read_le16(data + pairs->lowest_sym + 2 * (i + 1));
        pairs->base64[i] = (pairs->base64[i + 1] + low - low_next) / 2;
    }
    for (int i = 0; i < lengths; i++) pairs->base64[i] <<= 64 - i - pairs->min_sym_len;

    // Each symbol is a value (a leaf: right child 0xFFF) or a pair of two earlier symbols; its
    // length is the number of values it expands to, minus one. Worked out without recursion,
    // refusing trees with loops or children that are no symbols.
    pairs->symlen.assign(symbols, 0);
    std::vector<std::uint8_t> state(symbols, 0);  // 0 new, 1 on the stack, 2 done
    std::vector<std::uint32_t> stack;
    const unsigned char* tree = data + pairs->btree;
    auto left_of = [tree](std::size_t s) { return ((tree[3 * s + 1] & 0xFu) << 8) | tree[3 * s]; };
    auto right_of = [tree](std::size_t s) {
        return (tree[3 * s + 2] << 4) | (tree[3 * s + 1] >> 4);
    };
    for (std::size_t root = 0; root < symbols; root++) {
        if (state[root] == 2) continue;
        stack.push_back(static_cast<std::uint32_t>(root));
        state[root] = 1;
        while (!stack.empty()) {
            const std::uint32_t s = stack.back();
            const std::uint32_t right = right_of(s);
            if (right == 0xFFF) {
                pairs->symlen[s] = 0;
                state[s] = 2;
                stack.pop_back();
                continue;
            }
            const std::uint32_t left = left_of(s);
            if (left >= symbols || right >= symbols) return fail(why, "bad symbol tree");
            bool pushed = false;
            for (std::uint32_t child : {left, right}) {
                if (state[child] == 1) return fail(why, "bad symbol tree");
                if (state[child] == 0) {
                    state[child] = 1;
                    stack.push_back(child);
                    pushed = true;
                    break;
                }
            }
            if (pushed) continue;
            const std::uint32_t length = pairs->symlen[left] + pairs->symlen[right] + 1u;
            if (length > 0xFFFF) return fail(why, "bad symbol tree");
            pairs->symlen[s] = static_cast<std::uint16_t>(length);
            state[s] = 2;
            stack.pop_back();
        }
    }
    *pos = p;
    return true;
}

std::size_t align(std::size_t pos, std::size_t to) {
    return (pos + to - 1) & ~(to - 1);
}

void unmap(tb_table_t* table) {
    if (table->mapped) my_file_unmap(table->data, table->size);
    delete table;
}

void add_table(tb_table_t* table, std::uint32_t key) {
    loaded().tables.push_back(table);
    loaded().by_key[table->dtz ? 1 : 0][key] = table;
    if (table->dtz) {
        loaded().dtz_count++;
    } else {
        loaded().wdl_count++;
    }
    if (table->men > loaded().max_men) loaded().max_men = table->men;
}

struct scan_t {
    std::vector<std::string> dirs;
    std::vector<std::string>* report;
};

// Looks for one ending's two files under both orders of its sides' names.
void scan_ending(const int counts[2][5], void* context) {
    scan_t* scan = static_cast<scan_t*>(context);
    int swapped[2][5];
    for (int k = 0; k < 5; k++) {
        swapped[0][k] = counts[1][k];
        swapped[1][k] = counts[0][k];
    }
    for (int dtz = 0; dtz < 2; dtz++) {
        const char* ext = dtz ? ".rtbz" : ".rtbw";
        bool found = false;
        for (int orient = 0; orient < 2 && !found; orient++) {
            const int(*c)[5] = orient == 0 ? counts : swapped;
            if (orient == 1 && std::memcmp(counts[0], counts[1], sizeof counts[0]) == 0) break;
            std::string name;
            append_side(&name, c[0]);
            name += 'v';
            append_side(&name, c[1]);
            for (const std::string& dir : scan->dirs) {
                const std::string path = file_path(dir, name + ext);
                std::size_t size = 0;
                const unsigned char* data = my_file_map(path.c_str(), &size);
                if (data == nullptr) {
                    // An empty file maps to nothing but is there: a table that failed to copy.
                    std::FILE* file = my_file_open_regular(path.c_str());
                    if (file != nullptr) {
                        std::fclose(file);
                        scan->report->push_back("refused " + path + ": empty or unreadable file");
                    }
                    continue;
                }
                tb_table_t* table = new tb_table_t();
                std::string why;
                if (!tb_file_parse(table, name.c_str(), dtz != 0, data, size, &why)) {
                    scan->report->push_back("refused " + path + ": " + why);
                    my_file_unmap(data, size);
                    delete table;
                    continue;
                }
                table->mapped = true;
                add_table(table, tb_file_material_key(c));
                found = true;
                break;
            }
        }
    }
}

}  // namespace

std::uint32_t tb_file_material_key(const int counts[2][5]) {
    std::uint32_t key = 0;
    for (int side = 0; side < 2; side++) {
        for (int kind = 0; kind < 5; kind++) {
            key = key << 3 | static_cast<std::uint32_t>(counts[side][kind] & 7);
        }
    }
    return key;
}

void tb_file_clear() {
    if (LoadedSet == nullptr) return;
    for (tb_table_t* table : loaded().tables) unmap(table);
    loaded().tables.clear();
    loaded().by_key[0].clear();
    loaded().by_key[1].clear();
    loaded().wdl_count = 0;
    loaded().dtz_count = 0;
    loaded().max_men = 0;
}

void tb_file_load(const char* path, std::vector<std::string>* report) {
    tables_init();
    tb_file_clear();
    if (path == nullptr || *path == '\0' || std::strcmp(path, "<empty>") == 0) return;
    scan_t scan;
    scan.report = report;
    std::string dir;
    for (const char* p = path;; p++) {
        if (*p == PathSeparator || *p == '\0') {
            if (!dir.empty()) scan.dirs.push_back(dir);
            dir.clear();
            if (*p == '\0') break;
        } else {
            dir += *p;
        }
    }
    std::vector<std::string> refusals;
    scan.report = &refusals;
    for_each_ending(scan_ending, &scan);
    char line[160];
    std::snprintf(line, sizeof line, "found %d WDL and %d DTZ tablebase files, up to %d men",
                  loaded().wdl_count, loaded().dtz_count, loaded().max_men);
    report->push_back(line);
    report->insert(report->end(), refusals.begin(), refusals.end());
}

int tb_file_wdl_count() {
    return LoadedSet == nullptr ? 0 : LoadedSet->wdl_count;
}

int tb_file_dtz_count() {
    return LoadedSet == nullptr ? 0 : LoadedSet->dtz_count;
}

int tb_file_max_men() {
    return LoadedSet == nullptr ? 0 : LoadedSet->max_men;
}

const tb_table_t* tb_file_find(std::uint32_t key, bool dtz, bool* flipped) {
    if (LoadedSet == nullptr) return nullptr;
    const auto& map = LoadedSet->by_key[dtz ? 1 : 0];
    auto it = map.find(key);
    if (it != map.end()) {
        *flipped = false;
        return it->second;
    }
    // The key with the two sides exchanged: the low 15 bits are the second side.
    const std::uint32_t swapped = (key >> 15) | (key & 0x7FFF) << 15;
    it = map.find(swapped);
    if (it != map.end()) {
        *flipped = true;
        return it->second;
    }
    return nullptr;
}

bool tb_file_parse(tb_table_t* table, const char* name, bool dtz, const unsigned char* data,
                   std::size_t size, std::string* why) {
    tables_init();
    int counts[2][5];
    if (!name_counts(name, counts)) return fail(why, "not a table name");
    table->name = name;
    table->dtz = dtz;
    table->data = data;
    table->size = size;
    table->men = 2;
    for (int side = 0; side < 2; side++)
        for (int kind = 0; kind < 5; kind++) table->men += counts[side][kind];
    if (table->men > TbMaxMen) return fail(why, "too many men");
    table->has_pawns = counts[0][0] + counts[1][0] > 0;
    table->symmetric = std::memcmp(counts[0], counts[1], sizeof counts[0]) == 0;
    table->unique_pieces = false;
    for (int side = 0; side < 2; side++)
        for (int kind = 0; kind < 5; kind++)
            if (counts[side][kind] == 1) table->unique_pieces = true;
    // The leading side: the only one with pawns, or the one with fewer pawns (White on a tie).
    const bool lead_white = counts[1][0] == 0 || (counts[0][0] > 0 && counts[1][0] >= counts[0][0]);
    table->pawn_count[0] = lead_white ? counts[0][0] : counts[1][0];
    table->pawn_count[1] = lead_white ? counts[1][0] : counts[0][0];
    table->files = table->has_pawns ? 4 : 1;

    if (size < 8) return fail(why, "truncated file");
    if (std::memcmp(data, dtz ? DtzMagic : WdlMagic, 4) != 0) return fail(why, "bad magic number");
    const int header = data[4];
    if (((header & 2) != 0) != table->has_pawns) return fail(why, "header does not fit the name");
    if (((header & 1) != 0) == table->symmetric) return fail(why, "header does not fit the name");
    table->sides = !dtz && (header & 1) != 0 ? 2 : 1;
    const bool both_pawns = table->has_pawns && table->pawn_count[1] > 0;
    std::size_t pos = 5;
    for (int file = 0; file < table->files; file++) {
        if (pos + 1 + both_pawns + static_cast<std::size_t>(table->men) > size) {
            return fail(why, "truncated header");
        }
        const int order[2][2] = {{data[pos] & 0xF, both_pawns ? data[pos + 1] & 0xF : 0xF},
                                 {data[pos] >> 4, both_pawns ? data[pos + 1] >> 4 : 0xF}};
        pos += 1 + both_pawns;
        for (int k = 0; k < table->men; k++, pos++) {
            for (int side = 0; side < table->sides; side++) {
                table->pairs[side][file].pieces[k] = side ? data[pos] >> 4 : data[pos] & 0xF;
            }
        }
        for (int side = 0; side < table->sides; side++) {
            tb_pairs_t* pairs = &table->pairs[side][file];
            // The men listed must be the ending's, leading pawns first.
            int listed[2][7] = {};
            for (int k = 0; k < table->men; k++) {
                const int type = pairs->pieces[k] & 7;
                if (type < 1 || type > 6 || (pairs->pieces[k] & ~15) != 0) {
                    return fail(why, "bad man in header");
                }
                listed[pairs->pieces[k] >> 3][type]++;
            }
            for (int s = 0; s < 2; s++) {
                if (listed[s][6] != 1) return fail(why, "header does not fit the name");
                for (int kind = 0; kind < 5; kind++) {
                    if (listed[s][kind + 1] != counts[s][kind]) {
                        return fail(why, "header does not fit the name");
                    }
                }
            }
            const int lead_code = lead_white ? 1 : 9;
            for (int k = 0; k < table->pawn_count[0]; k++) {
                if (pairs->pieces[k] != lead_code) return fail(why, "header does not fit the name");
            }
            for (int k = 0; k < table->pawn_count[1]; k++) {
                if (pairs->pieces[table->pawn_count[0] + k] != (lead_code ^ 8)) {
                    return fail(why, "header does not fit the name");
                }
            }
            if (!table->has_pawns && !table->unique_pieces &&
                ((pairs->pieces[0] & 7) != 6 || (pairs->pieces[1] & 7) != 6)) {
                return fail(why, "header does not fit the name");
            }
            if (!set_groups(table, pairs, order[side], file)) return fail(why, "bad index groups");
        }
    }
    pos += pos & 1;
    for (int file = 0; file < table->files; file++) {
        for (int side = 0; side < table->sides; side++) {
            if (!set_sizes(table, &table->pairs[side][file], &pos, why)) return false;
        }
    }
    for (int file = 0; file < table->files; file++) {
        for (int m = 0; m < 4; m++) table->pairs[0][file].map[m] = 0;
    }
    if (dtz) {
        for (int file = 0; file < table->files; file++) {
            tb_pairs_t* pairs = &table->pairs[0][file];
            if ((pairs->flags & TbFlagMapped) == 0) continue;
            if ((pairs->flags & TbFlagWide) != 0) {
                pos += pos & 1;
                for (int m = 0; m < 4; m++) {
                    if (pos + 2 > size) return fail(why, "truncated value map");
                    pairs->map[m] = pos;
                    pos += 2 * static_cast<std::size_t>(read_le16(data + pos)) + 2;
                }
            } else {
                for (int m = 0; m < 4; m++) {
                    if (pos + 1 > size) return fail(why, "truncated value map");
                    pairs->map[m] = pos;
                    pos += static_cast<std::size_t>(data[pos]) + 1;
                }
            }
        }
        pos += pos & 1;
    }
    // The remaining parts are sized by the counts read above; products are kept far from
    // overflow by the limits on the shifts and the 32-bit block count.
    for (int file = 0; file < table->files; file++) {
        for (int side = 0; side < table->sides; side++) {
            tb_pairs_t* pairs = &table->pairs[side][file];
            if ((pairs->flags & TbFlagSingleValue) != 0) continue;
            pairs->sparse_index = pos;
            if (pairs->sparse_count > size) return fail(why, "truncated sparse index");
            pos += 6 * static_cast<std::size_t>(pairs->sparse_count);
            if (pos > size) return fail(why, "truncated sparse index");
        }
    }
    for (int file = 0; file < table->files; file++) {
        for (int side = 0; side < table->sides; side++) {
            tb_pairs_t* pairs = &table->pairs[side][file];
            if ((pairs->flags & TbFlagSingleValue) != 0) continue;
            pairs->block_length = pos;
            pos += 2 * static_cast<std::size_t>(pairs->block_length_count);
            if (pos > size) return fail(why, "truncated block lengths");
        }
    }
    for (int file = 0; file < table->files; file++) {
        for (int side = 0; side < table->sides; side++) {
            tb_pairs_t* pairs = &table->pairs[side][file];
            if ((pairs->flags & TbFlagSingleValue) != 0) continue;
            pos = align(pos, 64);
            pairs->data = pos;
            std::uint64_t bytes;
            if (__builtin_mul_overflow(pairs->block_count, pairs->block_size, &bytes) ||
                bytes > size - std::min(pos, size)) {
                return fail(why, "truncated data");
            }
            pos += static_cast<std::size_t>(bytes);
        }
    }
    // Every file ends in a 16-byte checksum, after the padding that aligns the next part.
    if (size < pos + 16 || (size - 16 != pos && size - 16 != align(pos, 64))) {
        return fail(why, size < pos + 16 ? "truncated file" : "wrong file size");
    }
    return true;
}

bool tb_file_add_image(const char* name, bool dtz, const unsigned char* data, std::size_t size,
                       std::string* why) {
    tables_init();
    int counts[2][5];
    if (!name_counts(name, counts)) return fail(why, "not a table name");
    tb_table_t* table = new tb_table_t();
    if (!tb_file_parse(table, name, dtz, data, size, why)) {
        delete table;
        return false;
    }
    table->mapped = false;
    add_table(table, tb_file_material_key(counts));
    return true;
}

int tb_file_decompress(const tb_table_t* table, const tb_pairs_t* pairs, std::uint64_t index) {
    if ((pairs->flags & TbFlagSingleValue) != 0) return pairs->single_value;
    if (index >= pairs->size) return -1;
    const unsigned char* data = table->data;
    // The sparse index gives, for every span of values, the block and offset of the value in
    // the middle of the span; from there the block lengths lead to the block that holds ours.
    const std::uint64_t k = index / pairs->span;
    if (k >= pairs->sparse_count) return -1;
    const unsigned char* entry = data + pairs->sparse_index + 6 * k;
    std::uint64_t block = read_le32(entry);
    std::int64_t offset = read_le16(entry + 4);
    offset +=
        static_cast<std::int64_t>(index % pairs->span) - static_cast<std::int64_t>(pairs->span / 2);
    const unsigned char* lengths = data + pairs->block_length;
    if (block >= pairs->block_length_count) return -1;
    while (offset < 0) {
        if (block == 0) return -1;
        block--;
        offset += static_cast<std::int64_t>(read_le16(lengths + 2 * block)) + 1;
    }
    while (offset > static_cast<std::int64_t>(read_le16(lengths + 2 * block))) {
        offset -= static_cast<std::int64_t>(read_le16(lengths + 2 * block)) + 1;
        if (++block >= pairs->block_length_count) return -1;
    }
    if (block >= pairs->block_count) return -1;

    // Walk the block's codes, each standing for symlen + 1 values, to the one that holds ours.
    std::size_t at = pairs->data + static_cast<std::size_t>(block * pairs->block_size);
    std::uint64_t buffer =
        static_cast<std::uint64_t>(read_be32_safe(table, at)) << 32 | read_be32_safe(table, at + 4);
    at += 8;
    int buffer_bits = 64;
    const int lengths_count = static_cast<int>(pairs->base64.size());
    const std::size_t symbols = pairs->symlen.size();
    std::uint32_t sym;
    while (true) {
        int len = 0;
        while (buffer < pairs->base64[len]) {
            if (++len >= lengths_count) return -1;
        }
        sym = static_cast<std::uint32_t>((buffer - pairs->base64[len]) >>
                                         (64 - len - pairs->min_sym_len));
        sym += read_le16(data + pairs->lowest_sym + 2 * len);
        if (sym >= symbols) return -1;
        if (offset < static_cast<std::int64_t>(pairs->symlen[sym]) + 1) break;
        offset -= static_cast<std::int64_t>(pairs->symlen[sym]) + 1;
        len += pairs->min_sym_len;
        buffer <<= len;
        buffer_bits -= len;
        if (buffer_bits <= 32) {
            buffer_bits += 32;
            buffer |= static_cast<std::uint64_t>(read_be32_safe(table, at)) << (64 - buffer_bits);
            at += 4;
        }
    }
    // Expand the pair down to the value: the left part holds symlen[left] + 1 values.
    const unsigned char* tree = data + pairs->btree;
    while (pairs->symlen[sym] != 0) {
        const std::uint32_t left = ((tree[3 * sym + 1] & 0xFu) << 8) | tree[3 * sym];
        if (offset < static_cast<std::int64_t>(pairs->symlen[left]) + 1) {
            sym = left;
        } else {
            offset -= static_cast<std::int64_t>(pairs->symlen[left]) + 1;
            sym = (static_cast<std::uint32_t>(tree[3 * sym + 2]) << 4) | (tree[3 * sym + 1] >> 4);
        }
    }
    return static_cast<int>(((tree[3 * sym + 1] & 0xFu) << 8) | tree[3 * sym]);
}

int tb_file_map_value(const tb_table_t* table, const tb_pairs_t* pairs, int map, int value) {
    if ((pairs->flags & TbFlagMapped) == 0) return value;
    const std::size_t at = pairs->map[map];
    if (value < 0) return -1;
    if ((pairs->flags & TbFlagWide) != 0) {
        if (value >= static_cast<int>(read_le16(table->data + at))) return -1;
        return static_cast<int>(
            read_le16(table->data + at + 2 + 2 * static_cast<std::size_t>(value)));
    }
    if (value >= table->data[at]) return -1;
    return table->data[at + 1 + static_cast<std::size_t>(value)];
}
