# TARVIK — top-level commands. `make run` and `make test` do the whole set-up on a fresh
# Debian machine: missing packages, configuration, build, then run or test.

SHARED    ?= $(abspath ../shared)
BUILD     ?= build
ASAN      ?= build-asan
JOBS      ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all deps build build-asan run test test-release test-asan bench fuzz install clean

all: build

deps:
	@sh scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTARVIK_SHARED_DIR="$(SHARED)"

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_SANITIZE=ON \
	      -DTARVIK_GUI=OFF -DTARVIK_SHARED_DIR="$(SHARED)"

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

# The desktop program once it is built; until then the processor's conformance run.
run: build
	@[ -e $(BUILD)/roms ] || [ ! -d "$(SHARED)/roms" ] || ln -s "$(SHARED)/roms" $(BUILD)/roms
	@if [ -x $(BUILD)/tarvik ]; then cd $(BUILD) && ./tarvik; \
	 else $(BUILD)/tests/z80/zexdoc "$(SHARED)/z80-tests/zexdoc.com"; fi

test-release: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 1800

test-asan: build-asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest -j $(JOBS) --output-on-failure -LE long --timeout 1800

test: test-asan test-release

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" "$(SHARED)"; done; true

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN)
