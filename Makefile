# The two commands a newcomer needs: `make run` and `make test`. Both check the Debian packages first.
BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc)
ARGS       ?=

.PHONY: all deps build run cli test bench clean format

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

bench: build
	@$(BUILD)/spider-bench $(ARGS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD)
