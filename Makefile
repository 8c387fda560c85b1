# make play   builds the game alone and starts it (ARGS="--alt-keys" passes options)
# make test   builds everything and runs every test; the page's suite only
#             where make web has built the site, else it says so at the end
# make deps   installs the Debian packages that play, test and bench need
# make bench  builds the benchmarks in Release and runs them
# make fuzz   builds the fuzz targets with clang and runs each for a minute
# make deb    builds the Debian package from a copy of the source, into build-deb/
# make board  builds the page and the board's server and starts it on
#             http://127.0.0.1:8461/ (ARGS="--listen ..." passes options)
#
# play, test, deps, bench, soak, fuzz and deb install the packages they need
# when these are missing (scripts/ensure-packages.sh); make, make build and
# make install never do. CPPFLAGS, CXXFLAGS and LDFLAGS from the environment
# reach the compiler at the first configure; with CXXFLAGS given, no build
# type adds its own optimisation after them.
BUILD ?= build
# Ninja where it is installed, asked by the recipe's shell as it configures,
# so after the recipe's own install step; a tree configured before keeps
# the generator it has.
generator = $$(test -f $(1)/CMakeCache.txt || { command -v ninja >/dev/null 2>&1 && echo "-G Ninja"; })
# Every build in parallel, whichever the generator.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
BUILD_TYPE ?= $(if $(CXXFLAGS),None,RelWithDebInfo)
CONFIGURE = cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
ENSURE := scripts/ensure-packages.sh
VERSION := $(shell sed -n 's/^project(korvand VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)

.PHONY: all deps build game play test bench soak fuzz deb board clean install uninstall web serve-web web-test

all: build

deps:
	@$(ENSURE) --for deps

$(BUILD)/CMakeCache.txt:
	$(CONFIGURE)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --parallel $(JOBS)

# The game alone; a first configure here leaves the tests out, so playing
# needs no GoogleTest.
define build-game
test -f $(BUILD)/CMakeCache.txt || $(CONFIGURE) -DKORVAND_TESTS=OFF
cmake --build $(BUILD) --parallel $(JOBS) --target korvand
endef

game:
	$(build-game)

play:
	@$(ENSURE) --for play
	$(build-game)
	./$(BUILD)/korvand $(ARGS)

# A tree that make play configured gets its tests here.
test:
	@$(ENSURE) --for test
	@test -f $(BUILD)/CMakeCache.txt || $(CONFIGURE)
	@grep -q '^KORVAND_TESTS:BOOL=ON$$' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DKORVAND_TESTS=ON
	cmake --build $(BUILD) --parallel $(JOBS)
	@status=0; ctest --test-dir $(BUILD) --output-on-failure --progress -j $(JOBS) || status=$$?; \
	  sed -n -e 's/^web suite skipped: \(.*\) (\(.*\))$$/The page'"'"'s suite (ctest -L web) was skipped: \1; \2./p' \
	    -e 's/^the page'"'"'s unit tests skipped: \(.*\)$$/The page'"'"'s unit tests were skipped: \1; make web-test installs tests\/web'"'"'s packages, then make test runs them./p' \
	    $(BUILD)/Testing/Temporary/LastTest.log 2>/dev/null | sort -u; \
	  exit $$status

bench:
	@$(ENSURE) --for bench
	cmake -S . -B build-bench $(call generator,build-bench) -DCMAKE_BUILD_TYPE=Release -DKORVAND_TESTS=OFF -DKORVAND_BENCH=ON
	cmake --build build-bench --parallel $(JOBS)
	./build-bench/bench/korvand_bench

# make web        builds the static site into build-web/site/ with Emscripten
# make serve-web  serves that site on http://127.0.0.1:8080/ for a local try
# make web-test   runs the page's tests in headless Chromium (also a ctest
#                 test labelled web, which make test runs once the site is built)
# Debian's emcc finds its acorn only through NODE_PATH; rsvg-convert
# (librsvg2-bin) draws the installed page's icons; npm comes with Node where
# Node is not Debian's own.
WEB_PACKAGES := emscripten chromium librsvg2-bin $(if $(shell command -v npm),,npm)

web:
	@$(ENSURE) $(WEB_PACKAGES)
	test -f build-web/CMakeCache.txt || NODE_PATH=/usr/share/nodejs \
	  emcmake cmake -S . -B build-web $(call generator,build-web) -DCMAKE_BUILD_TYPE=MinSizeRel
	NODE_PATH=/usr/share/nodejs cmake --build build-web --parallel $(JOBS)

serve-web: web
	python3 -m http.server 8080 --bind 127.0.0.1 --directory build-web/site

web-test: web
	cd tests/web && npm ci --no-audit --no-fund && npm test

# Many thousands of whole random runs on the scripted host, in Release, from
# a fresh seed; a failing run prints its seed, and
# KORVAND_SOAK_SEED=<seed> KORVAND_SOAK_RUNS=1 make soak replays it exactly.
# KORVAND_SOAK_REPLAY=1 make soak also records every game of every run and
# replays it on a fresh scripted host, each frame, the tones and the score
# checked against the recording.
soak:
	@$(ENSURE) --for soak
	cmake -S . -B build-soak $(call generator,build-soak) -DCMAKE_BUILD_TYPE=Release
	cmake --build build-soak --parallel $(JOBS) --target soak_tests
	KORVAND_SOAK_RUNS=$${KORVAND_SOAK_RUNS:-20000} \
	KORVAND_SOAK_SEED=$${KORVAND_SOAK_SEED:-$$(date +%s)} \
	./build-soak/tests/soak_tests --gtest_filter='Soak.*'

# The key decoder, the line input, the replay reader and the scores table
# reader under libFuzzer, each for 60 s on a
# fresh copy of its seed corpus; a crashing input lands in build-fuzz/ as
# crash-<hash>, and ./build-fuzz/fuzz/<target> <file> replays it.
# Every target has its seed corpus in fuzz/corpus/<target>/, so the
# corpus folders name the targets.
FUZZ_TARGETS := $(sort $(notdir $(wildcard fuzz/corpus/*)))

fuzz:
	@$(ENSURE) --for board clang libclang-rt-14-dev
	cmake -S . -B build-fuzz $(call generator,build-fuzz) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DKORVAND_FUZZ=ON -DKORVAND_TESTS=OFF
	cmake --build build-fuzz --parallel $(JOBS) --target $(FUZZ_TARGETS)
	@for target in $(FUZZ_TARGETS); do \
	  rm -rf build-fuzz/corpus/$$target && mkdir -p build-fuzz/corpus && \
	  cp -R fuzz/corpus/$$target build-fuzz/corpus/$$target && \
	  ./build-fuzz/fuzz/$$target -max_total_time=60 -artifact_prefix=build-fuzz/ \
	    build-fuzz/corpus/$$target || exit 1; \
	done

# The board serves the page built by make web from the same origin.
board: web
	@$(ENSURE) --for board
	@test -f $(BUILD)/CMakeCache.txt || $(CONFIGURE) -DKORVAND_TESTS=OFF
	cmake --build $(BUILD) --parallel $(JOBS) --target korvand-board
	./$(BUILD)/korvand-board --site build-web/site $(ARGS)

# dpkg-buildpackage builds in the tree it is given and leaves debhelper's
# files there, so it gets a copy of the working tree's files (tracked ones
# and new ones git does not ignore); the .deb lands in build-deb/, then
# lintian reads it.
DEB_TREE := build-deb/korvand-$(VERSION)

deb:
	@$(ENSURE) --for deb
	rm -rf build-deb
	mkdir -p $(DEB_TREE)
	if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then \
	  git ls-files -z --cached --others --exclude-standard; \
	else \
	  find . -path './build*' -prune -o -type f -print0; \
	fi | tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C $(DEB_TREE)
	cd $(DEB_TREE) && dpkg-buildpackage -us -uc -b -jauto
	lintian --allow-root --fail-on error,warning build-deb/korvand_$(VERSION)_*.changes

clean:
	rm -rf $(BUILD) build-bench build-sanitize build-clang build-soak build-fuzz build-m32 build-deb

# make install    installs the game that make built into $(PREFIX)/games, its
#                 manual page into $(PREFIX)/share/man/man6, its desktop entry
#                 and icon into $(PREFIX)/share (DESTDIR=... stages it)
# make uninstall  removes what the last install put there, by its manifest
PREFIX ?= /usr/local

# It builds nothing: run as root in a tree not yet built, a build would
# leave build/ to root.
install:
	@test -x $(BUILD)/korvand || { echo "korvand is not built in $(BUILD)/: run make first," \
	  "then make install (as root for $(PREFIX))" >&2; exit 1; }
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@test -f $(BUILD)/install_manifest.txt || \
	  { echo "Nothing to uninstall: $(BUILD)/install_manifest.txt is missing" >&2; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
	  echo "Removing $(DESTDIR)$$file"; \
	  rm -f -- "$(DESTDIR)$$file"; \
	done < $(BUILD)/install_manifest.txt
