# make play  - set up, build the game (with its resources and the local server) and
#              start it in a window
# make test  - set up, build and run every test (a test that fails is run once more,
#              since the real-process tests share the machine with everything else)
#              UNITY=ON (or OFF) with build or test: batched compiles, the fastest clean build
# make build - everything: the game, the server, tools, tests and benchmarks
# make screens - every screen and popup at three window sizes, one contact sheet each, in BUILD/screens
# make sanitize - the tests with address and undefined-behaviour checks, in build-sanitize
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: play test build build-game configure setup bench clean screens sanitize

play: build-game
	./$(BUILD)/app/quibbly

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --repeat until-pass:2

# The fuzz targets' own build (a nested one) runs JOBS jobs too, not one per core.
configure: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIBBLY_FUZZ_JOBS=$(JOBS) \
	  $(if $(UNITY),-DQUIBBLY_UNITY=$(UNITY))

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# What the game needs to play: the game (it depends on its packed resources) and
# the server it starts for the online modes.
build-game: configure
	cmake --build $(BUILD) -j $(JOBS) --target quibbly quibbly-server

SANITIZE_BUILD ?= build-sanitize
sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIBBLY_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

setup:
	@bash scripts/setup.sh

screens: build
	bash tools/screens/contact_sheet.sh $(BUILD)/app/quibbly $(BUILD)/screens

bench: build
	bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
