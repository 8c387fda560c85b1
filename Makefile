# make play   builds and starts the game (ARGS="--alt-keys" passes options)
# make test   builds and runs every test
# make bench  builds the benchmarks in Release and runs them
BUILD ?= build
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CMAKE_FLAGS ?=

.PHONY: all deps build play test bench soak clean install uninstall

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

clean:
	rm -rf $(BUILD) build-bench build-sanitize build-clang build-soak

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
