# The two commands of the README: `make play` and `make test`. Each does all set-up itself.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DSPRINT_WERROR=ON
endif

PREFIX     ?= /usr/local

.PHONY: deps configure build test bench play install board-stop sanitize fuzz format clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@bash scripts/bench $(BUILD)

play: build
	@bash scripts/play $(BUILD)

# Installs the game under PREFIX (bin/, share/, a menu entry and an icon).
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# `make play` leaves the local leaderboard service running for the next game; this stops it.
board-stop:
	@bash scripts/board-stop

# The same suite under AddressSanitizer and UBSan, in a build folder of its own.
sanitize:
	@$(MAKE) test BUILD=build-asan BUILD_TYPE=Debug CMAKE_FLAGS="$(CMAKE_FLAGS) -DSPRINT_SANITIZE=ON"

# The fuzz targets of fuzz/ (clang's libFuzzer), each run for FUZZ_SECONDS on a copy of its
# seed corpus, in a build folder of its own; findings fail the run.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/install-deps fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DSPRINT_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_all
	@bash scripts/fuzz build-fuzz $(FUZZ_SECONDS)

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) build-asan build-fuzz
