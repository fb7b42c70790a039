# TARVIK — top-level commands. `make run` and `make test` do the whole set-up on a fresh
# Debian machine: missing packages, configuration, build, then run or test.

SHARED    ?= $(abspath ../shared)
BUILD     ?= build
ASAN      ?= build-asan
TSAN      ?= build-tsan
FUZZ      ?= build-fuzz
COVERAGE  ?= build-coverage
WEB       ?= build-web
FUZZ_TIME ?= 3600
FUZZ_RUNS ?= 10000000
FUZZ_JOBS ?= 6
JOBS      ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all deps check-layers check-globals check-format build build-asan build-tsan build-fuzz run test test-release test-asan test-tsan test-fuzz test-web web bench bench-web fuzz coverage install clean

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

$(TSAN)/build.ninja:
	cmake -S . -B $(TSAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_TSAN=ON \
	      -DTARVIK_WERROR=$(WERROR) -DTARVIK_GUI=OFF -DTARVIK_SHARED_DIR="$(SHARED)"

$(FUZZ)/build.ninja:
	cmake -S . -B $(FUZZ) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARVIK_SANITIZE=ON \
	      -DTARVIK_FUZZ=ON -DTARVIK_WERROR=$(WERROR) -DTARVIK_GUI=OFF -DTARVIK_SHARED_DIR="$(SHARED)"

$(COVERAGE)/build.ninja:
	cmake -S . -B $(COVERAGE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTARVIK_COVERAGE=ON \
	      -DTARVIK_GUI=OFF -DTARVIK_SHARED_DIR="$(SHARED)"

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

# Only the test that runs machines in threads is built with ThreadSanitizer.
build-tsan: deps $(TSAN)/build.ninja
	cmake --build $(TSAN) -j $(JOBS) --target machines_in_threads_test

build-fuzz: deps $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_targets

# The desktop program, with the ROMs of $(SHARED)/roms when they are there (the ROM picker
# otherwise).
run: build
	@sh scripts/run-desktop "$(BUILD)" "$(SHARED)"

test-release: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 1800

test-asan: build-asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest -j $(JOBS) --output-on-failure -LE long --timeout 1800

test-tsan: build-tsan
	cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1 ctest -j $(JOBS) --output-on-failure -L threads \
	  --timeout 1800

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

# The web page: the core built with Emscripten into $(WEB)/ (tarvik.html, its .js and .wasm).
web:
	@sh scripts/install-deps web
	@sh scripts/build-web "$(WEB)" $(JOBS)

# The page in headless Chromium, its pictures and tape compared with tarvik-cli's; skipped with
# a line when Emscripten or Chromium is not installed (never in CI, which installs them).
test-web: build
	@sh scripts/test-web "$(BUILD)" "$(WEB)" "$(SHARED)" $(JOBS)

test: check-layers check-globals check-format test-asan test-tsan test-fuzz test-release test-web

# The fuzz targets for longer: each until FUZZ_RUNS inputs (at most FUZZ_TIME seconds),
# FUZZ_JOBS at once, corpora kept.
fuzz: build-fuzz
	FUZZ_RUNS=$(FUZZ_RUNS) tools/fuzz-run $(FUZZ) $(FUZZ_TIME) $(FUZZ_JOBS)

# Line coverage of the core by the core's tests (those of tests/core, the long ones left out), as
# HTML in $(COVERAGE)/coverage/index.html; the figure for src/core is the last line printed. A
# view of what the tests reach, not a gate.
coverage: deps $(COVERAGE)/build.ninja
	cmake --build $(COVERAGE) -j $(JOBS)
	lcov --quiet --zerocounters --directory $(COVERAGE)
	@: > $(COVERAGE)/ctest.log; for d in $(COVERAGE)/tests/core/*/; do \
	  ctest --test-dir "$$d" -j $(JOBS) -LE long --timeout 1800 >> $(COVERAGE)/ctest.log 2>&1 || \
	    echo "coverage: some tests of $$d failed (see $(COVERAGE)/ctest.log)"; done
	lcov --quiet --capture --directory $(COVERAGE) --output-file $(COVERAGE)/all.info
	lcov --quiet --extract $(COVERAGE)/all.info '$(CURDIR)/src/core/*' --output-file $(COVERAGE)/core.info
	genhtml --quiet --output-directory $(COVERAGE)/coverage --title "TARVIK core" $(COVERAGE)/core.info
	@lcov --summary $(COVERAGE)/core.info 2>&1 | grep -E "lines|functions"

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" "$(SHARED)"; done; true

# The page against tarvik-cli: speed flat out and the browser's share of a core at real time.
bench-web: build web
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null
	node bench/web_bench.mjs "$(BUILD)" "$(WEB)" "$(SHARED)"

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) $(COVERAGE) $(WEB)
