# The commands a newcomer types; everything else is CMake.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test test-sanitize fuzz run bench format check-format clean

all: build

# The packages are looked for once, and again when the list changes: `make deps` installs what
# is missing whenever it is typed.
DEPS_STAMP := $(BUILD_DIR)/deps-checked
deps:
	scripts/install-deps
	@mkdir -p $(BUILD_DIR) && touch $(DEPS_STAMP)
$(DEPS_STAMP): scripts/install-deps
	scripts/install-deps
	@mkdir -p $(BUILD_DIR) && touch $@

# Profile-guided optimisation: an instrumented build of listlinks lists training pages, and the
# build proper is optimised by the profile it writes. Trained again when a source of listlinks
# or of the training changes. PROFILE=off builds without it (the edit-test loop: no
# instrumented build, no training); the next build without it reconfigures and builds anew.
PROFILE ?= on
PROFILE_DIR := $(abspath $(BUILD_DIR))/profile
PROFILE_BUILD := $(BUILD_DIR)/profile-generate
PROFILE_STAMP := $(PROFILE_BUILD)/trained
# What listlinks is built from, and the training itself.
PROFILED_SOURCES := $(shell find CMakeLists.txt textutil linkcollect weburl htmldoc download listlinks \
	scripts/train-profile scripts/generate_large_page.py examples/site -type f)

$(PROFILE_STAMP): $(PROFILED_SOURCES) | $(DEPS_STAMP)
	cmake -S . -B $(PROFILE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROFILE=generate \
		-DPROFILE_DIR=$(PROFILE_DIR)
	cmake --build $(PROFILE_BUILD) -j$(JOBS) --target profile_training
	touch $@

ifeq ($(PROFILE),off)
configure: $(DEPS_STAMP)
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROFILE= -DPROFILE_DIR=
else
configure: $(DEPS_STAMP) $(PROFILE_STAMP)
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROFILE=use \
		-DPROFILE_DIR=$(PROFILE_DIR)
endif

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	cd $(BUILD_DIR) && xvfb-run -a ctest --output-on-failure -j$(JOBS)

# Every test without a window, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: $(DEPS_STAMP)
	cmake -S . -B $(BUILD_DIR)-sanitize -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build $(BUILD_DIR)-sanitize -j$(JOBS)
	cd $(BUILD_DIR)-sanitize && ctest --output-on-failure -j$(JOBS) -LE window

# Every libFuzzer target for FUZZ_SECONDS each (clang, in build-fuzz), after its regression
# inputs.
FUZZ_SECONDS ?= 60
fuzz: $(DEPS_STAMP)
	fuzz/run $(FUZZ_SECONDS)

# Opens a program (fetchlinks, or APP=pagelinks) on the sample site, served on 127.0.0.1.
APP ?= fetchlinks
run: build
	scripts/serve-sample-site $(BUILD_DIR)/$(APP)/$(APP)

bench: build
	bench/run $(BUILD_DIR)

# The sources as .clang-format writes them: format rewrites them, check-format only says which
# differ (CI runs it before the build).
format:
	scripts/check-format --fix
check-format:
	scripts/check-format

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-sanitize build-fuzz
