// Runs the engine's start-up initialisers once before any unit test, in start-up order.
#include <gtest/gtest.h>

#include "base/option.h"
#include "board/pst.h"
#include "engine/init.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
   public:
    void SetUp() override {
        option_init();
        init_tables();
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
