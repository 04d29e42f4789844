# The checked builds, included by the root Makefile; each builds into its own directory.
.PHONY: sanitize tsan fuzz fuzz-build fuzz-long static32 static32-test

# AddressSanitizer and UndefinedBehaviorSanitizer: the unit and end-to-end tests on a checked
# build (build-asan). tests/run-all.sh runs this as part of the default test run. The checked
# build searches several times slower: OSPREL_SLOW widens the tests' waits and time margins.
sanitize:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DOSPREL_SANITIZE=ON -DOSPREL_TESTS=ON \
		$(COMPILER_ARG)
	cmake --build build-asan -j$(JOBS)
	OSPREL_SLOW=3 ctest --test-dir build-asan --output-on-failure -j$(JOBS) -LE 'oracle|match'

# ThreadSanitizer: the engine searching with several threads, over the protocol (build-tsan).
# tests/run-all.sh runs this as part of the default test run.
tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DOSPREL_TSAN=ON -DOSPREL_TESTS=OFF \
		$(COMPILER_ARG)
	cmake --build build-tsan -j$(JOBS) --target osprel
	OSPREL_BIN=$(CURDIR)/build-tsan/osprel OSPREL_SLOW=4 node --test tests/uci/threads.test.mjs

# libFuzzer targets (clang): `make fuzz` runs each of them for FUZZ_SECONDS seconds.
FUZZ_SECONDS ?= 60
CLANGXX ?= $(shell command -v clang++ || command -v clang++-14)
fuzz-build:
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(CLANGXX) \
		-DOSPREL_FUZZ=ON -DOSPREL_TESTS=OFF
	cmake --build build-fuzz -j$(JOBS)

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash tests/fuzz/run.sh

# The long fuzz run, outside the default test run: every target at once, FUZZ_LONG_RUNS
# executions each, except the command loop (FUZZ_LONG_TIMED), which runs FUZZ_LONG_SECONDS; each
# target takes FUZZ_LONG_JOBS cores. The inputs that add coverage are merged into the committed
# corpus; one line per target gives executions, time, exec/s, corpus files added and faults (see
# tests/fuzz/long.sh).
FUZZ_LONG_RUNS ?= 100000000
FUZZ_LONG_SECONDS ?= 3600
FUZZ_LONG_TIMED ?= command
FUZZ_LONG_JOBS ?= 1
FUZZ_LONG_MAX_SECONDS ?= 0
FUZZ_LONG_TARGETS ?=
fuzz-long: fuzz-build
	FUZZ_LONG_RUNS=$(FUZZ_LONG_RUNS) FUZZ_LONG_SECONDS=$(FUZZ_LONG_SECONDS) \
		FUZZ_LONG_TIMED="$(FUZZ_LONG_TIMED)" FUZZ_LONG_JOBS=$(FUZZ_LONG_JOBS) \
		FUZZ_LONG_MAX_SECONDS=$(FUZZ_LONG_MAX_SECONDS) FUZZ_LONG_TARGETS="$(FUZZ_LONG_TARGETS)" \
		bash tests/fuzz/long.sh

# The 32-bit x86 Linux deliverable: osprel and osprel-tool linked statically, in build-32, as
# the release build (link-time and profile-guided optimisation, see the Makefile).
static32:
	$(RELEASE_BUILD) build-32 -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_EXE_LINKER_FLAGS=-m32 \
		-DOSPREL_STATIC=ON -DOSPREL_TESTS=OFF $(COMPILER_ARG)

# The 32-bit executables pass the end-to-end tests, count perft as Stockfish does and find the
# same mates, and search exactly as the 64-bit build does: the same bench node count (BUILD64
# holds the 64-bit osprel-tool, the plain build in the test run, so that this also shows the
# optimised build searching the same tree as the plain one).
BUILD64 ?= build
static32-test: static32
	OSPREL_BIN=$(CURDIR)/build-32/osprel OSPREL_TOOL=$(CURDIR)/build-32/osprel-tool \
		node --test tests/uci/*.test.mjs tests/oracle/perft_epd.test.mjs \
		tests/oracle/perft_random.test.mjs tests/oracle/mate.test.mjs
	sh tests/same-signature.sh $(BUILD64)/osprel-tool build-32/osprel-tool
