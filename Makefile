# The two commands of this project: `make run` and `make test`.
# Both install what is missing on a Debian machine first (as root), then build.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)

PACKAGES = cmake g++ make pkg-config libsdl2-dev libpng-dev libncurses-dev kbd console-setup-linux \
           libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev xvfb xauth tmux \
           console-data xdotool x11-apps xclip clang libclang-rt-14-dev dpkg-dev file groff-base

# Only `make bench` needs these: the peers it measures against (cc65's sim65
# and ca65, 64tass), GNU time for resident memory, python3 for the generator.
BENCH_PACKAGES = cc65 64tass time python3

PREFIX  ?= /usr/local
DESTDIR ?=
# What an installation and the package hold (the tests are not built for them).
PROGRAMS = vandor vandor8 plex filepick bootrom

.PHONY: all run test test-sanitize fuzz deps bench-deps build run-build programs install deb bench clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    (DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing || (apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing)) >/dev/null; \
	  else \
	    echo "Missing packages; run: sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# `make run` builds only what it runs: vandor and the boot ROM its default
# profile loads.
run-build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target vandor bootrom

run: run-build
	cd $(CURDIR) && $(BUILD)/bin/vandor

programs: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) $(addprefix --target ,$(PROGRAMS))

# make install PREFIX=/usr/local DESTDIR=/staging (both optional).
install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# build/vandor.deb, installed under /usr.
deb: programs
	cd $(BUILD) && cpack -G DEB

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

# libFuzzer targets (clang, ASan, UBSan), each run for FUZZ_SECONDS.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(BENCH_PACKAGES)"

bench: build bench-deps
	bash bench/run_bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
