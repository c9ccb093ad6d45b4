# SPDX-License-Identifier: GPL-3.0-or-later
# Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).

# Thin wrapper around CMake: every target installs what is missing first.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench clean package

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tolvex

# `make test` runs the suite twice: as built, then built with AddressSanitizer
# and UndefinedBehaviorSanitizer, where any report fails its test. The
# sanitized build has -g1: the line tables and functions that a report's
# file:line and inlined frames come from; the locals' records of -g made its
# compile half as long again.
ASAN_BUILD ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0

# The Debian package, built by dpkg-buildpackage from debian/ and checked by
# lintian: dist/ gets the .deb, its .buildinfo and .changes.
package:
	@scripts/install-deps.sh package
	scripts/build-package.sh

# As root, the suite also installs the package and removes it again
# (tests/program/PackageTest.cpp), so `make test` builds it first, and again only when
# a file that goes into it has changed since.
PACKAGE_INPUTS = $(wildcard $(shell git ls-files CMakeLists.txt cmake src resources docs debian scripts/build-package.sh 2>/dev/null))
# After deps: both may install packages, and apt takes one at a time.
dist/.built: $(PACKAGE_INPUTS) | deps
	$(MAKE) package
ifeq ($(shell id -u),0)
TEST_PACKAGE = dist/.built
endif

# The package builds alongside the suite's build: its configure, dh steps,
# lintian and packages to install use one CPU at most, and the build's
# compilers take the others. Only builds overlap, never tests, whose timing
# stays as when they run alone. The model-based test runs on its own,
# verbosely, so that its seed and step count show in the log.
test:
	$(MAKE) --no-print-directory -j2 --output-sync=line build $(TEST_PACKAGE)
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -E '^ModelTest\.'
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -V -R '^ModelTest\.'
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" \
		-DTOLVEX_SANITIZE=ON -DTOLVEX_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# libFuzzer targets under ASan and UBSan (clang), each run FUZZ_SECONDS from
# the working corpus it keeps between runs (TOLVEX_FUZZ_WORK, default
# ~/.cache/tolvex-fuzz); FUZZ_TARGETS="inifile address" runs only those.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_TARGETS ?=
.PHONY: fuzz
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DTOLVEX_BUILD_FUZZ=ON -DTOLVEX_BUILD_TESTS=OFF -DTOLVEX_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Each figure is the median of several runs, printed with their range.
# BENCH=engine_vs_xxd (or a comma-separated list) runs those figures alone.
BENCH ?=
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target tolvex_bench
	$(BUILD)/bench/tolvex_bench $(if $(strip $(BENCH)),--only '$(strip $(BENCH))')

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
