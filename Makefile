# make play   builds and starts the game (ARGS="--alt-keys" passes options)
# make test   builds and runs every test
# make bench  builds the benchmarks in Release and runs them
# make fuzz   builds the fuzz targets with clang and runs each for a minute
BUILD ?= build
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CMAKE_FLAGS ?=

.PHONY: all deps build play test bench soak fuzz clean install uninstall

all: build

deps:
	@scripts/ensure-packages.sh

$(BUILD)/CMakeCache.txt:
	@scripts/ensure-packages.sh
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD)

play: build
	./$(BUILD)/korvand $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure --progress -j $$(nproc)

bench: deps
	cmake -S . -B build-bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DKORVAND_TESTS=OFF -DKORVAND_BENCH=ON
	cmake --build build-bench
	./build-bench/bench/korvand_bench

# Many thousands of whole random runs on the scripted host, in Release, from
# a fresh seed; a failing run prints its seed, and
# KORVAND_SOAK_SEED=<seed> KORVAND_SOAK_RUNS=1 make soak replays it exactly.
soak: deps
	cmake -S . -B build-soak $(GENERATOR) -DCMAKE_BUILD_TYPE=Release
	cmake --build build-soak --target soak_tests
	KORVAND_SOAK_RUNS=$${KORVAND_SOAK_RUNS:-20000} \
	KORVAND_SOAK_SEED=$${KORVAND_SOAK_SEED:-$$(date +%s)} \
	./build-soak/tests/soak_tests --gtest_filter='Soak.*'

# The key decoder and the line input under libFuzzer, each for 60 s on a
# fresh copy of its seed corpus; a crashing input lands in build-fuzz/ as
# crash-<hash>, and ./build-fuzz/fuzz/<target> <file> replays it.
FUZZ_TARGETS := key_decoder_fuzz line_input_fuzz

fuzz:
	@scripts/ensure-packages.sh clang libclang-rt-14-dev
	cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DKORVAND_FUZZ=ON -DKORVAND_TESTS=OFF
	cmake --build build-fuzz --target $(FUZZ_TARGETS)
	@for target in $(FUZZ_TARGETS); do \
	  rm -rf build-fuzz/corpus/$$target && mkdir -p build-fuzz/corpus && \
	  cp -R fuzz/corpus/$$target build-fuzz/corpus/$$target && \
	  ./build-fuzz/fuzz/$$target -max_total_time=60 -artifact_prefix=build-fuzz/ \
	    build-fuzz/corpus/$$target || exit 1; \
	done

clean:
	rm -rf $(BUILD) build-bench build-sanitize build-clang build-soak build-fuzz build-m32

# make install    installs the game into $(PREFIX)/games and its manual page
#                 into $(PREFIX)/share/man/man6 (DESTDIR=... stages it)
# make uninstall  removes what the last install put there, by its manifest
PREFIX ?= /usr/local

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@test -f $(BUILD)/install_manifest.txt || \
	  { echo "Nothing to uninstall: $(BUILD)/install_manifest.txt is missing" >&2; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  echo "Removing $(DESTDIR)$$file"; \
	  rm -f -- "$(DESTDIR)$$file"; \
	done < $(BUILD)/install_manifest.txt
