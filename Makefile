# Entry points. `make play` and `make test` each install what is missing first.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
JOBS ?= $(shell nproc)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
           UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
           LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp

.PHONY: play test setup build build-asan test-normal test-asan fuzz format clean

setup:
	bash tools/setup.sh

build: setup
	cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WARNINGS_AS_ERRORS=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	$(BUILD_DIR)/quindlevarsol

build-asan: setup
	cmake -S . -B $(ASAN_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DQV_WARNINGS_AS_ERRORS=ON \
	  -DQV_SANITIZE=ON -DQV_BUILD_BENCHMARKS=OFF
	cmake --build $(ASAN_DIR) -j $(JOBS)

test-normal: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-asan: build-asan
	$(SAN_ENV) ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

# Every suite, twice: a normal build and an address+undefined sanitizer build.
test: test-normal test-asan

# Each fuzz target for a bounded time (clang-14 with libFuzzer).
FUZZ_SECONDS ?= 60
fuzz: setup
	bash fuzz/run.sh $(FUZZ_SECONDS)

# Every tracked C++ file through clang-format; the format_check test fails on any file this
# would change.
format:
	bash tools/format/format.sh

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
