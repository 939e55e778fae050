# Thin wrapper over CMake. BUILD picks the build directory, CMAKE_ARGS passes options.
BUILD ?= build
CMAKE_ARGS ?=
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
SOAK_COMMANDS ?= 1000000

.PHONY: all deps configure test run view bench bench-build bench-full fuzz package clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)
	@if [ -f $(BUILD)/missing-packages ]; then \
	  echo "Built autoedit and resultview, not the tests and benchmarks that need $$(cat $(BUILD)/missing-packages): 'make deps' installs them, and 'make test' runs it first."; \
	fi

# Installs the Debian packages the build needs that are missing, naming them
# first; nothing when all are there. Only the goals that run something ask
# for it: a plain `make` never calls a package installer.
deps:
	@scripts/deps.sh

# Configures afresh unless the last configure in the build directory finished
# with the same CMAKE_ARGS: the stamp file beside the cache holds them and is
# written only once CMake has succeeded, so a configure that failed or was
# interrupted runs again. While packages of the tests were missing, CMake looks
# for them again each time (without starting afresh).
configure: export CONFIGURE_ARGS = $(CMAKE_ARGS)
configure: $(if $(filter test run view,$(MAKECMDGOALS)),deps)
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ ! -f $(BUILD)/cmake-args.stamp ] || \
	    [ "$$(cat $(BUILD)/cmake-args.stamp)" != "$$CONFIGURE_ARGS" ]; then \
	  rm -rf $(BUILD)/CMakeCache.txt $(BUILD)/CMakeFiles $(BUILD)/cmake-args.stamp && \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) && \
	  printf '%s\n' "$$CONFIGURE_ARGS" > $(BUILD)/cmake-args.stamp; \
	elif [ -f $(BUILD)/missing-packages ]; then \
	  cmake $(BUILD) || { rm -f $(BUILD)/cmake-args.stamp; exit 1; }; \
	fi

# A run that finds no test fails: tests that were never built tested nothing.
test: all
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

run: all
	rm -rf $(BUILD)/run && mkdir -p $(BUILD)/run
	cp examples/Input.dat $(BUILD)/run/
	cd $(BUILD)/run && ../bin/autoedit

view: all
	rm -rf $(BUILD)/view && mkdir -p $(BUILD)/view
	cp examples/Results.sim $(BUILD)/view/
	cd $(BUILD)/view && ../bin/resultview

# The peer editors are optional: termbench skips those it cannot find.
# `make bench` is the quick form for before and after a change: our editor
# and the leanest peer (mg), one run of each workload, the two side by side
# (under two minutes). `make bench-full` is the whole comparison: the engine
# benchmarks, then every peer, side by side, five runs of each workload.
BENCH_BIN = $(BUILD)-bench/bin

bench-build:
	@scripts/deps.sh
	@scripts/deps.sh nano joe mg vim || echo "termbench: peer editors missing, they are skipped"
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON -DBUILD_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)

bench: bench-build
	$(BENCH_BIN)/termbench --ours $(BENCH_BIN)/autoedit --only autoedit,mg --parallel

bench-full: bench-build
	$(BENCH_BIN)/memo_bench
	$(BENCH_BIN)/termbench --ours $(BENCH_BIN)/autoedit --bare $(BENCH_BIN)/bare_curses \
	  --parallel --repeat 5

# The memo engine's fuzz target (clang, libFuzzer) on a copy of the seed
# corpus for a bounded time, then the soak run.
fuzz:
	@scripts/deps.sh clang libclang-rt-dev
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DBUILD_FUZZ=ON -DBUILD_TESTS=OFF -DWERROR=ON
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target memo_fuzz memo_soak
	rm -rf $(BUILD)-fuzz/corpus && cp -r tests/fuzz/corpus $(BUILD)-fuzz/corpus
	cd $(BUILD)-fuzz && bin/memo_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 \
	  -print_final_stats=1 -artifact_prefix=./ corpus
	$(BUILD)-fuzz/bin/memo_soak $(SOAK_COMMANDS)

package: all
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz
