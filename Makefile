# The two commands of the README: `make run` and `make test`. Each installs
# what is missing, builds, generates the data kit and then runs.
BUILD      ?= build
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
# `make fuzz` runs the fixed pass of CI (the same inputs on every machine);
# `make fuzz FUZZ_SECONDS=300` fuzzes each target for that long to find new
# failures.
FUZZ_SECONDS ?=

ASAN_BUILD ?= build-asan

.PHONY: all deps configure build kit run test unit fuzz fuzz-build sanitize bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

kit: build
	@scripts/make-kit $(BUILD)

run: kit
	cd $(BUILD)/kit && ../velmor

unit: kit
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

fuzz-build: deps
	@scripts/fuzz-build $(FUZZ_BUILD) $(JOBS)

fuzz: fuzz-build
	@scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The build, the kit and the unit tests, then the fuzzers. The fuzz build
# runs meanwhile, from the start, at the lowest priority: it takes only the
# CPU time the build, the kit generation and the tests leave idle (linking,
# the kit's single-threaded steps, tests waiting on the game's processes,
# windows and sockets), and so slows none of them; most of it is done by
# the time the tests end. Its log is printed after the tests'.
test: deps
	@log=$$(mktemp); \
	nice -n 19 $(MAKE) --no-print-directory fuzz-build > $$log 2>&1 & fuzz_build=$$!; \
	status=0; $(MAKE) --no-print-directory unit || status=$$?; \
	fuzz_status=0; wait $$fuzz_build || fuzz_status=$$?; \
	cat $$log; rm -f $$log; \
	if [ $$status -ne 0 ]; then exit $$status; fi; \
	if [ $$fuzz_status -ne 0 ]; then echo "ERROR: the fuzz build failed"; exit $$fuzz_status; fi; \
	$(MAKE) --no-print-directory fuzz

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@if [ ! -f $(ASAN_BUILD)/build.ninja ]; then cmake -S . -B $(ASAN_BUILD) -G Ninja -DVELMOR_SANITIZE=ON; fi
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	scripts/make-kit $(ASAN_BUILD)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) --timeout 1200

# The speed benchmarks of bench/ (not part of `make test`): every program of
# bench/ (path searches, every field's path database on one thread, the
# battle's tick, composing and presenting the screen, sound mixing, demo
# loading...), then the kit's time on the CPUs allowed. Each prints its
# figures against its goal; the run exits non-zero when any benchmark could
# not time what it names.
BENCHES := $(patsubst bench/%.cpp,bench_%,$(wildcard bench/*.cpp))
bench: kit
	cmake --build $(BUILD) -j $(JOBS) --target $(BENCHES)
	bench/run-all.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(ASAN_BUILD)
