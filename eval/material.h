// The material table. Everything the evaluation needs to know about the material alone - the
// balance with the bishop pair, the game phase, the class of a small ending, the flags that switch
// on special rules and the scale factors that pull hopeless advantages toward a draw - depends only
// on how many men of each kind are on the board. It is worked out once per material signature and
// cached in a small table indexed by the board's material_sig.
#pragma once

#include <cstdint>

struct board_t;

// Ending classes: the men besides the two kings, exactly these and nothing else.
enum : int {
    EndingNone = 0,  // any other material, a lone rook or queen included
    EndingKK,        // bare kings
    EndingKBK,
    EndingKKB,
    EndingKNK,
    EndingKKN,
    EndingKPK,
    EndingKKP,
    EndingKQKQ,
    EndingKQKP,
    EndingKPKQ,
    EndingKRKR,
    EndingKRKP,
    EndingKPKR,
    EndingKBKB,
    EndingKBKP,
    EndingKPKB,
    EndingKBPK,
    EndingKKBP,
    EndingKNKN,
    EndingKNKP,
    EndingKPKN,
    EndingKNPK,
    EndingKKNP,
    EndingKRPKR,
    EndingKRKRP,
    EndingKBPKB,
    EndingKBKBP,  // 27
};

// draw_flags bits.
constexpr int RecogniserFlag = 1;    // recog_draw has a test for this material
constexpr int BishopEndingFlag = 2;  // one bishop each and pawns only: opposite bishops may draw

// side_flags bits, per colour.
constexpr int WrongBishopTestFlag = 1;  // only bishops and pawns: rook-pawn and wrong bishop test
constexpr int BlockedFileTestFlag = 2;  // ...and the enemy king may block a lone pawn file
constexpr int KnightPawnTestFlag = 4;   // knight and one pawn against a defended king
constexpr int KingDangerFlag = 8;       // the enemy has a queen and another piece: king safety

// One cached record. The scores are from White's point of view.
struct material_info_t {
    std::uint32_t signature;         // upper half of the material signature it was computed for
    std::uint8_t ending;             // Ending* class, EndingNone when none applies
    std::uint8_t draw_flags;         // RecogniserFlag, BishopEndingFlag
    std::uint8_t side_flags[2];      // per colour: WrongBishopTestFlag ... KingDangerFlag
    std::uint8_t scale[2];           // per colour, in sixteenths, applied when that colour is ahead
    std::int16_t game_phase;         // 0 with all pieces on the board .. 256 with none
    std::int16_t opening_score;      // material balance weighted by the "Material" option
    std::int16_t endgame_score;      // likewise for the endgame
    std::int32_t piece_material[2];  // per colour, pieces without pawns: 325 / 325 / 500 / 975
};

static_assert(sizeof(material_info_t) == 24, "material records are 24 bytes");

constexpr int MaterialTableSize = 256;

// Reads the options (the material weight takes effect only here) and leaves the table
// unallocated. Until material_alloc runs, material_get_info computes every record afresh.
void material_init();
// Allocates the table zero-filled and starts caching.
void material_alloc();
// Forgets every cached record.
void material_clear();

// Fills *info for the board's material, from the table when the slot holds this signature.
void material_get_info(material_info_t* info, const board_t* board);
// The same with a table of the caller's (MaterialTableSize records, or null for none): each
// search thread caches in its own.
void material_probe(material_info_t* table, material_info_t* info, const board_t* board);
// The engine's own table, null before material_alloc.
material_info_t* material_engine_table();
// A fresh zero-filled table of MaterialTableSize records, and the way to empty one.
material_info_t* material_table_alloc();
void material_table_clear(material_info_t* table);
