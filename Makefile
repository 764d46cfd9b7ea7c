# make play  - set up, build and start the game in a window
# make test  - set up, build and run every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: play test build setup bench clean

play: build
	./$(BUILD)/app/quibbly

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

setup:
	@bash scripts/setup.sh

bench: build
	bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
