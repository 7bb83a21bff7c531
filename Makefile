# The commands a newcomer types; everything else is CMake.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test run bench clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	cd $(BUILD_DIR) && xvfb-run -a ctest --output-on-failure -j$(JOBS)

run: build

bench: build
	$(BUILD_DIR)/bench/linkcollect_bench

clean:
	rm -rf $(BUILD_DIR)
