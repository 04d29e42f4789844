# Convenience targets around the CMake build. The README lists the two set-up commands.
BUILD ?= build-run
JOBS ?= $(shell nproc)
# The plain build needs only a compiler and CMake; `make test` installs what the tests need.
TESTS ?= OFF

.PHONY: build run test clean bench-eval bench-search bench-perft bench-hard-limit perft-full match

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DOSPREL_TESTS=$(TESTS)
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/osprel

test:
	bash tests/run-all.sh

clean:
	rm -rf $(BUILD)

# Benchmarks print figures only. They need Google Benchmark (installed by tests/run-all.sh).
bench-eval:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target bench_eval
	./build/tests/bench/bench_eval

# osprel-tool bench beside Stockfish's own bench, nodes per second and their ratio.
bench-search:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel-tool
	sh tests/bench/search_bench.sh ./build/osprel-tool

# Perft speed beside Stockfish's go perft on the reference positions, both counting in bulk.
bench-perft:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel-tool
	node tests/bench/perft_bench.mjs ./build/osprel-tool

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

# The sanitizer, fuzzing and 32-bit static builds.
include tests/checked.mk
