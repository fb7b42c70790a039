# TARVIK — top-level commands. `make run` and `make test` do the whole set-up on a fresh
# Debian machine: missing packages, configuration, build, then run or test.

SHARED    ?= $(abspath ../shared)
BUILD     ?= build
ASAN      ?= build-asan
FUZZ      ?= build-fuzz
FUZZ_TIME ?= 3600
FUZZ_RUNS ?= 10000000
FUZZ_JOBS ?= 6
JOBS      ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all deps check-layers check-globals check-format build build-asan build-fuzz run test test-release test-asan test-fuzz bench fuzz install clean

all: build

deps:
	@sh scripts/install-deps

# The builds of `make test` treat warnings as errors; WERROR=OFF turns that off.
WERROR    ?= ON

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTARVIK_WERROR=$(WERROR) \
	      -DTARVIK_SHARED_DIR="$(SHARED)"

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_SANITIZE=ON \
	      -DTARVIK_WERROR=$(WERROR) -DTARVIK_GUI=OFF -DTARVIK_SHARED_DIR="$(SHARED)"

$(FUZZ)/build.ninja:
	cmake -S . -B $(FUZZ) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARVIK_SANITIZE=ON \
	      -DTARVIK_FUZZ=ON -DTARVIK_WERROR=$(WERROR) -DTARVIK_GUI=OFF -DTARVIK_SHARED_DIR="$(SHARED)"

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

build-fuzz: deps $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_targets

# The desktop program (without Qt, the processor's conformance run instead).
run: build
	@[ -e $(BUILD)/roms ] || [ ! -d "$(SHARED)/roms" ] || ln -s "$(SHARED)/roms" $(BUILD)/roms
	@if [ -x $(BUILD)/tarvik ]; then cd $(BUILD) && ./tarvik; \
	 else $(BUILD)/tests/core/z80/zex "$(SHARED)/z80-tests/zexall.com"; fi

test-release: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 1800

test-asan: build-asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest -j $(JOBS) --output-on-failure -LE long --timeout 1800

# The fuzz targets, about 20 seconds each from the repository's seeds.
test-fuzz: build-fuzz
	cd $(FUZZ) && ctest -j $(JOBS) -L fuzz --output-on-failure

# Dependencies point down: no core file reaches the desktop or a room above its own.
check-layers:
	@sh scripts/check-layers

# The core's mutable state is the machine's, or named per process.
check-globals:
	@sh scripts/check-globals

# Every tracked source keeps the declared style (.clang-format).
check-format:
	@sh scripts/check-format

test: check-layers check-globals check-format test-asan test-fuzz test-release

# The fuzz targets for longer: each until FUZZ_RUNS inputs (at most FUZZ_TIME seconds),
# FUZZ_JOBS at once, corpora kept.
fuzz: build-fuzz
	FUZZ_RUNS=$(FUZZ_RUNS) tools/fuzz-run $(FUZZ) $(FUZZ_TIME) $(FUZZ_JOBS)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" "$(SHARED)"; done; true

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ)
