# Thin wrapper around CMake: every target installs what is missing first.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tolvex

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target tolvex_bench
	$(BUILD)/bench/tolvex_bench

clean:
	rm -rf $(BUILD)

# The model-based random test at length: SOAK_STEPS steps (or TOLVEX_MODEL_STEPS)
# from TOLVEX_MODEL_SEED, a new seed each run unless given. Prints both.
SOAK_STEPS ?= 100000
.PHONY: soak
soak: build
	TOLVEX_MODEL_SEED=$${TOLVEX_MODEL_SEED:-$$(date +%s%N)} \
	TOLVEX_MODEL_STEPS=$${TOLVEX_MODEL_STEPS:-$(SOAK_STEPS)} QT_QPA_PLATFORM=offscreen \
		$(BUILD)/tests/tolvex_tests --gtest_filter='ModelTest.*'
