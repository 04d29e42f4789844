// osprel-tool bench [DEPTH] [THREADS] [HASH]: the engine's search bench (engine/bench.h).
#include "engine/bench.h"
#include "tools/tool.h"

namespace {

tool_command reg("bench", "[DEPTH] [THREADS] [HASH]", bench_run, true);

}  // namespace
