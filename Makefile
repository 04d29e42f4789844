# Convenience targets around the CMake build. The README lists the two set-up commands.
BUILD ?= build-run
JOBS ?= $(shell nproc)
# The plain build needs only a compiler and CMake; `make test` installs what the tests need.
TESTS ?= OFF
# The release build: link-time and profile-guided optimisation (tools/release-build.sh), each
# left out where the compiler lacks it. LTO=OFF PGO=OFF gives the plain build.
LTO ?= ON
PGO ?= ON
# The engine that `make run` builds is for this machine's processor; NATIVE=OFF builds for any
# processor of its kind, as the static and 32-bit builds always do.
NATIVE ?= ON
# A compiler named on the command line or in the environment (CXX=clang++) builds the engine;
# make's own default leaves the choice to CMake.
ifneq ($(filter command line environment,$(origin CXX)),)
COMPILER_ARG = -DCMAKE_CXX_COMPILER=$(CXX)
endif
RELEASE_BUILD = LTO=$(LTO) PGO=$(PGO) JOBS=$(JOBS) sh tools/release-build.sh
# EXE=NAME also leaves the engine at NAME (relative to this directory), as testing frameworks
# that build engines on many machines ask.
EXE ?=

.PHONY: build run static test clean bench-eval bench-search bench-perft bench-threads \
	bench-build bench-startup bench-hard-limit perft-full match match960 strength soak \
	clock-gauntlet syzygy-oracle syzygy-playout syzygy-gauntlet

build:
	@case "$(TESTS)" in ON|OFF|on|off) ;; *) echo "TESTS=$(TESTS): use TESTS=ON or TESTS=OFF" >&2; exit 2;; esac
	NATIVE=$(NATIVE) $(RELEASE_BUILD) $(BUILD) -DOSPREL_TESTS=$(TESTS) $(COMPILER_ARG)
ifneq ($(EXE),)
	mkdir -p $(dir $(EXE))
	cp $(BUILD)/osprel $(EXE)
endif

run: build
	./$(BUILD)/osprel

# The statically linked executables, in build-static.
static:
	$(RELEASE_BUILD) build-static -DOSPREL_STATIC=ON -DOSPREL_TESTS=OFF $(COMPILER_ARG)

test:
	bash tests/run-all.sh

clean:
	rm -rf $(BUILD)

# Benchmarks print figures only. They need Google Benchmark (installed by tests/run-all.sh).
bench-eval:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target bench_eval
	./build/tests/bench/bench_eval

# osprel-tool bench of the release build beside Stockfish's own bench, medians of three runs.
bench-search: build
	sh tests/bench/search_bench.sh ./$(BUILD)/osprel-tool

# Perft speed beside Stockfish's go perft on the reference positions, both counting in bulk.
bench-perft: build
	node tests/bench/perft_bench.mjs ./$(BUILD)/osprel-tool

# Nodes per second and the time to a fixed depth at 1, 2, 4 and 8 search threads.
THREADS_DEPTH ?= 11
bench-threads:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel-tool
	node tests/bench/threads_bench.mjs ./build/osprel-tool $(THREADS_DEPTH)

# The plain build, link-time optimisation alone and with profile-guided optimisation, each in
# build-speed/: bench speed beside Stockfish's (medians of three), their perf counts, and perft.
bench-build:
	JOBS=$(JOBS) sh tests/bench/build_bench.sh build-speed

# The release engine's resident set after isready at Hash 16, and its start to uciok over many
# runs (STARTUP_RUNS, with hyperfine where it is installed).
STARTUP_RUNS ?= 500
bench-startup: build
	sh tests/bench/startup_bench.sh ./$(BUILD)/osprel $(STARTUP_RUNS)

# Time from go to bestmove at tiny clocks (movetime 50, wtime 1000) in positions whose first
# iteration is very large. HARD_LIMIT_CAP_MS caps each search (60 s by default).
bench-hard-limit:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel
	cd tests && npm ci --silent --no-audit --no-fund
	node tests/bench/hard_limit_times.mjs ./build/osprel

# Every depth of the reference perft positions (the default test run stops at a node budget).
perft-full:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel-tool
	OSPREL_PERFT_FULL=1 OSPREL_TOOL=./build/osprel-tool node --test tests/oracle/perft_epd.test.mjs

# A gauntlet of real games at 10 s + 0.1 s: Stockfish at four limited strengths that bracket ours
# and Ethereal at full strength, 100 games each. Prints the score table with Elo estimates, faults
# and the time report.
MATCH_GAMES ?= 100
MATCH_TC ?= 10+0.1
MATCH_OPPONENTS ?= stockfish@1900,stockfish@2100,stockfish@2300,stockfish@2500,ethereal
MATCH_CONCURRENCY ?= $(shell n=$$(nproc); echo $$(( n > 2 ? n / 2 : 1 )))
match:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel
	cd tests && npm ci --silent --no-audit --no-fund
	node tests/match/run.mjs --engine ./build/osprel --opponents $(MATCH_OPPONENTS) \
	    --games $(MATCH_GAMES) --tc $(MATCH_TC) --concurrency $(MATCH_CONCURRENCY) \
	    --pgn build/match/games.pgn

# The same gauntlet in Chess960: MATCH960_GAMES games per opponent from random start positions
# (MATCH960_SEED draws them), each played with both colours, UCI_Chess960 on for every engine,
# every move refereed by chessops.
MATCH960_GAMES ?= 50
MATCH960_SEED ?= 960
match960:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel
	cd tests && npm ci --silent --no-audit --no-fund
	node tests/match/run.mjs --engine ./build/osprel --opponents $(MATCH_OPPONENTS) \
	    --games $(MATCH960_GAMES) --tc $(MATCH_TC) --concurrency $(MATCH_CONCURRENCY) \
	    --chess960 --seed $(MATCH960_SEED) --pgn build/match/games960.pgn

# The limited-strength calibration: at each UCI_Elo level of STRENGTH_LEVELS, STRENGTH_GAMES games
# at 10 s + 0.1 s against Stockfish at the same UCI_Elo; the README's table comes from it. Then
# the fast match with a 50 ms reply delay, with Move Overhead 100 and without it. The PGN files
# (build/strength/) carry the scores that tests/wdl/fit.mjs fits the WDL model to.
STRENGTH_LEVELS ?= 1400 1700 2000
STRENGTH_GAMES ?= 200
strength:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel
	cd tests && npm ci --silent --no-audit --no-fund
	for elo in $(STRENGTH_LEVELS); do \
	    node tests/match/run.mjs --engine ./build/osprel --opponents stockfish@$$elo \
	        --test-option UCI_LimitStrength=true --test-option UCI_Elo=$$elo \
	        --games $(STRENGTH_GAMES) --tc 10+0.1 --concurrency $(MATCH_CONCURRENCY) \
	        --pgn build/strength/elo$$elo.pgn || exit 1; \
	done
	for overhead in 100 0; do \
	    node tests/match/run.mjs --engine ./build/osprel --opponents stockfish@2000 \
	        --test-option "Move Overhead=$$overhead" --reply-delay 50 --games 100 --tc 3+0.1 \
	        --concurrency $(MATCH_CONCURRENCY) --pgn build/strength/delay-overhead$$overhead.pgn; \
	done

# Two builds at short clocks in one gauntlet, side by side from the same openings: the engine of
# CLOCK_BEFORE (another build's osprel, say of the commit before a change to the time rules) and
# this tree's, CLOCK_GAMES games each per block, at 1 s + 0, 1 s + 0.01 s and 3 s + 0.03 s against
# Stockfish at UCI_Elo 2000 and 1500. Prints per block the score with its Elo and margin, the
# faults, the lowest clock reached and the time per move beside Stockfish's; no game starts while
# the machine's load is above CLOCK_MAX_LOAD.
CLOCK_BEFORE ?=
CLOCK_GAMES ?= 400
CLOCK_MAX_LOAD ?= $(shell nproc)
clock-gauntlet:
	@test -n "$(CLOCK_BEFORE)" || { echo "CLOCK_BEFORE=path/to/other/osprel is needed"; exit 2; }
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel
	cd tests && npm ci --silent --no-audit --no-fund
	node tests/match/compare.mjs --before $(CLOCK_BEFORE) --after ./build/osprel \
	    --opponents stockfish@2000,stockfish@1500 --tcs 1+0.01,3+0.03,1+0 --games $(CLOCK_GAMES) \
	    --concurrency $(MATCH_CONCURRENCY) --max-load $(CLOCK_MAX_LOAD) --pgn build/clock-gauntlet

# The soak: 10,000 fast games (1 s + 0.01 s, 3 s + 0.03 s, 10 s + 0.1 s) of the release engine
# against Stockfish at three strengths, Ethereal and itself, with four threads, pondering, three
# lines and Chess960 in part of them, every line it writes checked. Prints the faults by kind
# and the worst excess over the hard time limit per time control; $(BUILD)/soak/ keeps the PGN
# and, in faults/, each faulty game with both engines' input and output. SOAK_SCALE scales the
# number of games, SOAK_CORES the cores kept busy.
SOAK_SCALE ?= 1
SOAK_CORES ?= $(shell n=$$(nproc); echo $$(( n > 3 ? n - 2 : 1 )))
soak: build
	cd tests && npm ci --silent --no-audit --no-fund
	node tests/match/soak.mjs --engine ./$(BUILD)/osprel --scale $(SOAK_SCALE) --budget $(SOAK_CORES) \
	    --out $(BUILD)/soak

# Endgame tablebases (SYZYGY_DIR: the three- and four-man Syzygy files). syzygy-oracle: the prober
# against Stockfish on SYZYGY_PER_TABLE random positions of every ending (win, draw and loss) and
# the distances checked against the successors'. syzygy-playout: won and drawn four-man starts
# against Stockfish with the tables, at 0.1 s a move and at 10 s + 0.1 s, with and without the
# engine's tables; every won start must be converted and no drawn one lost. syzygy-gauntlet:
# SYZYGY_GAMES games from five- to seven-man starts at 10 s + 0.1 s against SYZYGY_OPPONENTS,
# with and without tables, each with its Elo estimate, and the difference with its margin.
SYZYGY_DIR ?= $(abspath ../shared/data/syzygy)
SYZYGY_PER_TABLE ?= 400
SYZYGY_GAMES ?= 60
SYZYGY_OPPONENTS ?= stockfish@2100
SYZYGY_CONCURRENCY ?= 3
syzygy-oracle:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel-tool
	cd tests && npm ci --silent --no-audit --no-fund
	SYZYGY_DIR=$(SYZYGY_DIR) SYZYGY_PER_TABLE=$(SYZYGY_PER_TABLE) OSPREL_TOOL=./build/osprel-tool \
	    node --test tests/oracle/syzygy.test.mjs
syzygy-playout:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel osprel-tool
	cd tests && npm ci --silent --no-audit --no-fund
	status=0; for tc in 0.1 10+0.1; do for tables in $(SYZYGY_DIR) none; do \
	    node tests/match/tablebase.mjs playout --engine ./build/osprel --syzygy $(SYZYGY_DIR) \
	        --tables $$tables --tc $$tc --concurrency $(SYZYGY_CONCURRENCY) \
	        || { [ $$tables = none ] || status=1; }; \
	done; done; exit $$status
syzygy-gauntlet:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel osprel-tool
	cd tests && npm ci --silent --no-audit --no-fund
	node tests/match/tablebase.mjs gauntlet --engine ./build/osprel --syzygy $(SYZYGY_DIR) \
	    --games $(SYZYGY_GAMES) --opponents $(SYZYGY_OPPONENTS) --concurrency $(SYZYGY_CONCURRENCY)

# The sanitizer, fuzzing and 32-bit static builds.
include tests/checked.mk

# The Windows executables, cross-compiled and tested under Wine.
include tests/windows.mk

# The 64-bit ARM Linux executables, cross-compiled and tested under qemu.
include tests/arm64.mk
