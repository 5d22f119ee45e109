# The two commands of the README:
#   make run   - set up, build, and start the editor (under Wine on Linux)
#   make test  - set up, build everything and run every test
JOBS ?= $(shell nproc)
NATIVE := build/native
ASAN   := build/asan
WIN64  := build/win64
FUZZ   := build/fuzz
CMAKE_GEN := -G Ninja

.PHONY: run test setup native asan win64 test-native test-asan test-win64 fuzz fuzz-ci bench bench-win64 clean

setup:
	@scripts/setup.sh

$(NATIVE)/build.ninja:
	cmake -S . -B $(NATIVE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DEASELRY_SANITIZE=ON

$(WIN64)/build.ninja:
	cmake -S . -B $(WIN64) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DEASELRY_HOST_TOOLS=$(abspath $(NATIVE))

native: setup $(NATIVE)/build.ninja
	cmake --build $(NATIVE) -j $(JOBS)

asan: setup $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

win64: native $(WIN64)/build.ninja
	cmake --build $(WIN64) -j $(JOBS)

test-native: native
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

test-asan: asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

test-win64: win64
	scripts/with-display.sh ctest --test-dir $(WIN64) --output-on-failure

test: test-native test-asan test-win64
	@echo "make test: all test suites passed"

run: win64
	scripts/run.sh $(WIN64)/bin/easelry.exe $(ARGS)

$(FUZZ)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DEASELRY_SANITIZE=ON -DEASELRY_FUZZ=ON

fuzz: setup native $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS)
	scripts/fuzz.sh $(FUZZ) $${FUZZ_SECONDS:-600}

fuzz-ci: setup native $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS)
	scripts/fuzz.sh $(FUZZ) $${FUZZ_SECONDS:-30}

# The native benchmarks run on one processor: the program and its peers in
# the same process, on the same core, so that moves between cores do not
# weigh on one more than the other.
PIN := $(shell command -v taskset >/dev/null 2>&1 && echo taskset -c 1)

bench: native win64
	OMP_NUM_THREADS=1 $(PIN) $(NATIVE)/easelry_bench --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
	  --benchmark_out=build/bench-native.json --benchmark_out_format=json
	@for b in $(WIN64)/bin/*_bench.exe; do \
	  scripts/with-display.sh scripts/wine-run.sh $$b 2>/dev/null | tee build/bench-$$(basename $$b .exe).txt; done
	python3 scripts/bench_results.py build/bench-native.json build/bench-*_bench.txt > bench/RESULTS.md
	@echo "bench: results in bench/RESULTS.md"

bench-win64: win64
	@for b in $(WIN64)/bin/*_bench.exe; do scripts/with-display.sh scripts/wine-run.sh $$b; done

clean:
	rm -rf build
