// Runs the engine's start-up initialisers once before any unit test, in start-up order.
#include <gtest/gtest.h>

#include "engine/option.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "search/trans.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
   public:
    void SetUp() override {
        option_init();
        pawn_init_bit();
        trans_init(Trans);
        // The lazy set-up of the evaluation tables.
        pawn_init();
        pawn_alloc();
        material_init();
        material_alloc();
    }
};

const ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
