# The 64-bit ARM Linux executables, cross-compiled with g++-aarch64-linux-gnu and tested under
# qemu-aarch64 (Debian's qemu-user). Included by the root Makefile. Emulated, the engine runs
# several times slower, so these tests run only through `make arm64-test`.
.PHONY: arm64 arm64-test

ARM64_BUILD ?= build-arm64

# osprel and osprel-tool, statically linked, -O3 with link-time optimisation, in build-arm64/.
arm64:
	cmake -S . -B $(ARM64_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake \
		-DCMAKE_BUILD_TYPE=Release -DOSPREL_OPT_LEVEL=3 -DOSPREL_LTO=ON
	cmake --build $(ARM64_BUILD) -j$(JOBS)

# Under qemu-aarch64: the executables are static ARM64 ones, the bench gives the signature (the
# x86 build's), perft matches the reference counts, and the end-to-end protocol tests that do
# not measure time pass (tests/arm64/run.sh).
arm64-test: arm64
	cd tests && npm ci --silent --no-audit --no-fund
	sh tests/arm64/run.sh $(ARM64_BUILD)
