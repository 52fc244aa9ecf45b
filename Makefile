# The two commands a newcomer needs: `make run` and `make test`. Both check the Debian packages first.
BUILD      ?= build
TEST_BUILD ?= build-test
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
ARGS       ?=

.PHONY: all deps build run cli test bench fuzz clean format

all: build

deps:
	@bash scripts/deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPIDER_SANITIZE=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/spider ]; then $(BUILD)/spider $(ARGS); else $(BUILD)/spider-cli $(ARGS); fi

cli: build
	@$(BUILD)/spider-cli $(ARGS)

test: deps
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSPIDER_SANITIZE=ON -DSPIDER_BENCH=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sdl/lsan.supp \
		ctest --output-on-failure -j $(JOBS) --timeout 900

# Every fuzz target for FUZZ_SECONDS each under libFuzzer with ASan and UBSan (clang; scripts/deps --fuzz).
fuzz:
	@bash scripts/deps --fuzz
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPIDER_FUZZ=ON -DSPIDER_WITH_SDL=OFF \
		-DSPIDER_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) --target fuzz-all -j $(JOBS)
	@bash scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	@$(BUILD)/spider-bench $(ARGS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD)
