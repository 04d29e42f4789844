# The 64-bit Windows executables, cross-compiled with MinGW-w64 and tested under Wine. Included
# by the root Makefile. Wine is too slow and heavy for the default test run on two cores, so the
# Windows tests run only through `make windows-test`.
.PHONY: windows windows-test

WINDOWS_BUILD ?= build-windows

# osprel.exe and osprel-tool.exe, statically linked, in build-windows/.
windows:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
		-DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_BUILD) -j$(JOBS)

# Under Wine: the executables import only system DLLs, the end-to-end protocol tests pass, no
# line is lost on a non-blocking output pipe, the cross-checks pass (perft against the reference
# counts and Stockfish among them), the bench gives the Linux build's signature, and a short
# match against Stockfish ends without an illegal move, crash or forfeit (tests/windows/run.sh).
# BUILD64 holds the Linux osprel-tool whose bench node count the Windows one must equal.
windows-test: windows
	cd tests && npm ci --silent --no-audit --no-fund
	cmake -S . -B $(BUILD64) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD64) -j$(JOBS) --target osprel-tool
	sh tests/windows/run.sh $(WINDOWS_BUILD) $(BUILD64)/osprel-tool
