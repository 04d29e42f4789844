# Convenience targets around the CMake build. The README lists the two set-up commands.
BUILD ?= build-run
JOBS ?= $(shell nproc)
# The plain build needs only a compiler and CMake; `make test` installs what the tests need.
TESTS ?= OFF

.PHONY: build run test clean bench-eval bench-search bench-perft perft-full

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

# Every depth of the reference perft positions (the default test run stops at a node budget).
perft-full:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS) --target osprel-tool
	OSPREL_PERFT_FULL=1 OSPREL_TOOL=./build/osprel-tool node --test tests/oracle/perft_epd.test.mjs
