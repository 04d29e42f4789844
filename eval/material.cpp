// The material table: per material signature, the balance, the game phase, the class of small
// endings, the special-rule flags and the draw scale factors.
#include "eval/material.h"

#include <cstring>

#include "base/option.h"
#include "base/util.h"
#include "board/board.h"
#include "board/piece.h"

namespace {

// The table; null until material_alloc. Without it every probe computes its record afresh.
material_info_t* Table = nullptr;

// Weight of the material balance in 256ths, from the "Material" option.
int MaterialScale = 256;

// Scores are stored in 16 bits; a promotion-heavy position under a large "Material" weight would
// overflow them, so the balance saturates instead of wrapping to the other side.
std::int16_t clamp_score(int score) {
    if (score > 32767) score = 32767;
    if (score < -32767) score = -32767;
    return static_cast<std::int16_t>(score);
}

// The men of one colour, by kind.
struct side_count_t {
    int pawns;
    int knights;
    int bishops;
    int rooks;
    int queens;
    int total;   // pawns and pieces, king excluded
    int weight;  // minors + 2 x rooks + 4 x queens
};

side_count_t side_count(const board_t* board, int colour) {
    side_count_t c;
    c.pawns = board->kind_count[WhitePawn12 + colour];
    c.knights = board->kind_count[WhiteKnight12 + colour];
    c.bishops = board->kind_count[WhiteBishop12 + colour];
    c.rooks = board->kind_count[WhiteRook12 + colour];
    c.queens = board->kind_count[WhiteQueen12 + colour];
    c.total = c.pawns + c.knights + c.bishops + c.rooks + c.queens;
    c.weight = c.knights + c.bishops + 2 * c.rooks + 4 * c.queens;
    return c;
}

// The class of the ending, decided by how many men each side has beside its king.
int ending_class(const side_count_t& w, const side_count_t& b) {
    if (w.total == 0 && b.total == 0) return EndingKK;

    if (w.total == 1 && b.total == 0) {
        if (w.pawns == 1) return EndingKPK;
        if (w.knights == 1) return EndingKNK;
        if (w.bishops == 1) return EndingKBK;
        return EndingNone;
    }
    if (w.total == 0 && b.total == 1) {
        if (b.pawns == 1) return EndingKKP;
        if (b.knights == 1) return EndingKKN;
        if (b.bishops == 1) return EndingKKB;
        return EndingNone;
    }

    if (w.total == 1 && b.total == 1) {
        if (w.queens == 1) {
            if (b.queens == 1) return EndingKQKQ;
            if (b.pawns == 1) return EndingKQKP;
        } else if (w.rooks == 1) {
            if (b.rooks == 1) return EndingKRKR;
            if (b.pawns == 1) return EndingKRKP;
        } else if (w.bishops == 1) {
            if (b.bishops == 1) return EndingKBKB;
            if (b.pawns == 1) return EndingKBKP;
        } else if (w.knights == 1) {
            if (b.knights == 1) return EndingKNKN;
            if (b.pawns == 1) return EndingKNKP;
        } else if (w.pawns == 1) {
            if (b.queens == 1) return EndingKPKQ;
            if (b.rooks == 1) return EndingKPKR;
            if (b.bishops == 1) return EndingKPKB;
            if (b.knights == 1) return EndingKPKN;
        }
        return EndingNone;
    }

    if (w.total == 2 && b.total == 0) {
        if (w.bishops == 1 && w.pawns == 1) return EndingKBPK;
        if (w.knights == 1 && w.pawns == 1) return EndingKNPK;
        return EndingNone;
    }
    if (w.total == 0 && b.total == 2) {
        if (b.bishops == 1 && b.pawns == 1) return EndingKKBP;
        if (b.knights == 1 && b.pawns == 1) return EndingKKNP;
        return EndingNone;
    }

    if (w.total == 2 && b.total == 1) {
        if (w.rooks == 1 && w.pawns == 1 && b.rooks == 1) return EndingKRPKR;
        if (w.bishops == 1 && w.pawns == 1 && b.bishops == 1) return EndingKBPKB;
        return EndingNone;
    }
    if (w.total == 1 && b.total == 2) {
        if (w.rooks == 1 && b.rooks == 1 && b.pawns == 1) return EndingKRKRP;
        if (w.bishops == 1 && b.bishops == 1 && b.pawns == 1) return EndingKBKBP;
        return EndingNone;
    }

    return EndingNone;
}

// Either a single minor piece or two knights: pieces that cannot force mate on their own.
bool weak_pieces(const side_count_t& s) {
    return s.weight == 1 || (s.weight == 2 && s.knights == 2);
}

// The most the side may hope for, in sixteenths of its advantage, judged by the material alone.
// Without pawns a side needs a clear surplus of pieces to win; with one pawn, a minor piece of
// the defender that can give itself up for it, or a rook, makes a small surplus worth little.
int side_scale(const side_count_t& me, const side_count_t& opp) {
    const bool heavy = me.rooks + 2 * me.queens > 2;

    if (me.pawns == 0) {
        if (me.weight == 1) return 0;  // a lone minor piece cannot mate
        if (me.weight == 2 && me.knights == 2) {
            // Two knights cannot force mate, except that a defender's pawn removes stalemate.
            return (opp.weight == 0 && opp.pawns > 0) ? 1 : 0;
        }
        if (me.bishops == 2 && me.weight == 2 && opp.knights == 1 && opp.weight == 1) {
            return 8;  // two bishops against a knight: won, but slowly
        }
        return (me.weight - opp.weight > 1 || heavy) ? 16 : 2;
    }

    if (me.pawns == 1) {
        if (opp.knights + opp.bishops > 0) {
            if (weak_pieces(me)) return 4;
            return (me.weight + 1 - opp.weight > 1 || heavy) ? 16 : 8;
        }
        if (opp.rooks == 0) return 16;
        if (weak_pieces(me)) return 4;
        return (me.weight + 2 - opp.weight > 1 || heavy) ? 16 : 8;
    }

    return 16;
}

// Flags that switch on the evaluation's special rules for one colour.
int side_flags(const side_count_t& me, const side_count_t& opp) {
    int flags = 0;
    if (me.knights == 0 && me.rooks == 0 && me.queens == 0 && me.pawns > 0) {
        flags |= WrongBishopTestFlag;
        if (me.bishops < 2 && opp.total > opp.pawns) flags |= BlockedFileTestFlag;
    }
    if (me.total == 2 && me.knights == 1 && me.pawns == 1 && opp.total > opp.pawns) {
        flags |= KnightPawnTestFlag;
    }
    if (opp.queens > 0 && opp.knights + opp.bishops + opp.rooks + opp.queens >= 2) {
        flags |= KingDangerFlag;
    }
    return flags;
}

void material_comp_info(material_info_t* info, const board_t* board) {
    const side_count_t w = side_count(board, White);
    const side_count_t b = side_count(board, Black);

    std::memset(info, 0, sizeof(*info));

    const int ending = ending_class(w, b);
    info->ending = static_cast<std::uint8_t>(ending);

    // Draw flags.
    int draw_flags = 0;
    const bool heavy_or_pawn = w.pawns + w.rooks + w.queens + b.pawns + b.rooks + b.queens > 0;
    if (!heavy_or_pawn) {
        if (w.knights + w.bishops + b.knights + b.bishops < 2 || ending == EndingKBKB) {
            draw_flags |= RecogniserFlag;
        }
    } else if (ending == EndingKPK || ending == EndingKKP || ending == EndingKBPK ||
               ending == EndingKKBP) {
        draw_flags |= RecogniserFlag;
    }
    if (w.bishops == 1 && b.bishops == 1 && w.knights + w.rooks + w.queens == 0 &&
        b.knights + b.rooks + b.queens == 0 && w.pawns - b.pawns <= 2 && b.pawns - w.pawns <= 2) {
        draw_flags |= BishopEndingFlag;
    }
    info->draw_flags = static_cast<std::uint8_t>(draw_flags);

    // Scale factors. Queen against queen or rook against rook without pawns is dead even.
    if (ending == EndingKQKQ || ending == EndingKRKR) {
        info->scale[White] = 0;
        info->scale[Black] = 0;
    } else {
        info->scale[White] = static_cast<std::uint8_t>(side_scale(w, b));
        info->scale[Black] = static_cast<std::uint8_t>(side_scale(b, w));
    }

    info->side_flags[White] = static_cast<std::uint8_t>(side_flags(w, b));
    info->side_flags[Black] = static_cast<std::uint8_t>(side_flags(b, w));

    info->piece_material[White] = 325 * (w.knights + w.bishops) + 500 * w.rooks + 975 * w.queens;
    info->piece_material[Black] = 325 * (b.knights + b.bishops) + 500 * b.rooks + 975 * b.queens;

    // Game phase: 24 units of pieces in the start position, minors 1, rooks 2, queens 4.
    const int remaining = 24 - (w.knights + w.bishops + b.knights + b.bishops) -
                          2 * (w.rooks + b.rooks) - 4 * (w.queens + b.queens);
    info->game_phase = static_cast<std::int16_t>(remaining < 0 ? 0 : (remaining * 256 + 12) / 24);

    // Balances, with the bishop pair.
    int opening = 325 * (w.knights + w.bishops - b.knights - b.bishops) +
                  500 * (w.rooks - b.rooks) + 975 * (w.queens - b.queens) +
                  70 * (w.pawns - b.pawns);
    if (w.bishops >= 2) opening += 50;
    if (b.bishops >= 2) opening -= 50;

    int endgame = 315 * (w.knights + w.bishops - b.knights - b.bishops) +
                  500 * (w.rooks - b.rooks) + 975 * (w.queens - b.queens) +
                  90 * (w.pawns - b.pawns);
    if (w.bishops >= 2) endgame += 70;
    if (b.bishops >= 2) endgame -= 70;

    info->opening_score = clamp_score(opening * MaterialScale / 256);
    info->endgame_score = clamp_score(endgame * MaterialScale / 256);
}

}  // namespace

void material_init() {
    // Held to the range offered to the interface: a negative weight would prize losing material
    // and a huge one overflow the balance.
    MaterialScale = option_weight(OptMaterial);
    // "Osprel Exchange Bonus" belongs with the evaluation weights, but nothing in the
    // material balance uses it.

    // Normally this runs once; if it runs again, the old table is given back rather than lost.
    if (Table != nullptr) my_free(Table);
    Table = nullptr;
}

void material_alloc() {
    if (Table != nullptr) my_free(Table);
    Table = material_table_alloc();
}

void material_clear() {
    material_table_clear(Table);
}

material_info_t* material_table_alloc() {
    auto* table =
        static_cast<material_info_t*>(my_malloc(MaterialTableSize * sizeof(material_info_t)));
    material_table_clear(table);
    return table;
}

void material_table_clear(material_info_t* table) {
    if (table != nullptr) std::memset(table, 0, MaterialTableSize * sizeof(material_info_t));
}

material_info_t* material_engine_table() {
    return Table;
}

void material_get_info(material_info_t* info, const board_t* board) {
    material_probe(Table, info, board);
}

void material_probe(material_info_t* table, material_info_t* info, const board_t* board) {
    if (table == nullptr) {
        material_comp_info(info, board);
        return;
    }

    const std::uint64_t key = board->material_sig;
    const auto signature = static_cast<std::uint32_t>(key >> 32);
    material_info_t* entry = &table[key & (MaterialTableSize - 1)];

    if (entry->signature == signature) {
        *info = *entry;
        return;
    }

    material_comp_info(info, board);
    info->signature = signature;
    *entry = *info;
}
