// Runs the engine's start-up initialisers once before any unit test, in start-up order.
#include <gtest/gtest.h>

#include "board/attack.h"
#include "board/hash.h"
#include "board/move_do.h"
#include "board/piece.h"
#include "board/square.h"
#include "engine/option.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pst.h"
#include "search/trans.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
   public:
    void SetUp() override {
        option_init();
        square_init();
        piece_init();
        pawn_init_bit();
        value_init();
        vector_init();
        attack_init();
        move_do_init();
        random_init();
        hash_init();
        trans_init(Trans);
        // The lazy set-up of the evaluation tables.
        pawn_init();
        pawn_alloc();
        material_init();
        material_alloc();
        pst_init();
        eval_init();
    }
};

const ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
