// Runs the engine's start-up initialisers once before any unit test, in start-up order.
#include <gtest/gtest.h>

#include "base/option.h"
#include "engine/init.h"
#include "engine/report.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
   public:
    void SetUp() override {
        option_init();
        init_tables();
        init_eval_tables();
        report_install();
    }
};

const ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
