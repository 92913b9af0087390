# The two commands of the README: `make run` and `make test`. Each installs
# what is missing, builds, generates the data kit and then runs.
BUILD      ?= build
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 10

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
	@if [ ! -f $(FUZZ_BUILD)/build.ninja ]; then \
	  CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -G Ninja -DVELMOR_FUZZ=ON \
	    -DVELMOR_DEBUG_INFO=-gline-tables-only; fi
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	@scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The unit tests, then the fuzzers. The fuzz build runs meanwhile at the
# lowest priority: it takes only the CPU time the tests leave idle while
# they wait on the game's processes, windows and sockets, and so slows none
# of them, and most of it is done by the time the tests end. Its log is
# printed after the tests'.
test: kit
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

# The speed benchmarks of bench/ (not part of `make test`): path searches and
# every field's path database on one thread, composing, presenting a small
# change against the whole screen (headless and on Xvfb), the kit's time on
# the CPUs allowed. Each prints its time against its goal.
bench: kit
	cmake --build $(BUILD) -j $(JOBS) --target bench_pathsearch bench_pathdatabase bench_compose bench_present
	cd $(BUILD) && bench/bench_pathsearch
	cd $(BUILD) && bench/bench_compose
	bench/present.sh $(BUILD)
	cd $(BUILD) && bench/bench_pathdatabase
	bench/kit-time.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(ASAN_BUILD)
