# Convenience targets around the CMake build. The README lists the two set-up commands.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: build run test clean

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/osprel

test:
	bash tests/run-all.sh

clean:
	rm -rf $(BUILD)
