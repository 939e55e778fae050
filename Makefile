# Thin wrapper over CMake. BUILD picks the build directory, CMAKE_ARGS passes options.
BUILD ?= build
CMAKE_ARGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps configure test run view bench package clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/deps.sh

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: all
	rm -rf $(BUILD)/run && mkdir -p $(BUILD)/run
	cp examples/Input.dat $(BUILD)/run/
	cd $(BUILD)/run && ../bin/autoedit

view: all
	rm -rf $(BUILD)/view && mkdir -p $(BUILD)/view
	cp examples/Results.sim $(BUILD)/view/
	cd $(BUILD)/view && ../bin/resultview

# The peer editors are optional: termbench skips those it cannot find.
bench:
	@scripts/deps.sh
	@scripts/deps.sh nano joe mg vim || echo "termbench: peer editors missing, they are skipped"
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON -DBUILD_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/bin/memo_bench
	$(BUILD)-bench/bin/termbench --ours $(BUILD)-bench/bin/autoedit --bare $(BUILD)-bench/bin/bare_curses

package: all
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BUILD)-bench
