# The two commands of the README. Both install what is missing, configure and build.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
JOBS ?= $(shell nproc)
# A cold build waits on the disk, on links and on listing the suites of each test program, and
# many suites wait on the programs, peers and windows they start: more jobs than cores keep the
# cores busy (on two cores a cold build used 84% of them at -j 2, the tests 78%).
BUILD_JOBS ?= $(shell echo $$(( $(JOBS) + 1 )))
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))

.PHONY: run test deps build-dev build-release build-run bench clean

deps:
	scripts/install-deps

build-dev: deps
	cmake --preset dev
	cmake --build --preset dev -j $(BUILD_JOBS)

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Only the programs make run starts, their libraries and the drivers module qel loads.
build-run: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target qelpp qelrun qel qeldrivers qelsim tarq

test: build-dev
	ctest --preset dev -j $(TEST_JOBS)

# qel opens its main window only where a display is named (and not in CI, where nobody
# would close it); without one it would end at once with status 255.
run: build-run
	build/release/tools/qelpp examples/sample.qel
	build/release/launch/qelrun examples/countloop.qel; echo "qelrun examples/countloop.qel: exit status $$?"
	build/release/launch/qelrun examples/countprint.qel; echo "qelrun examples/countprint.qel: exit status $$?"
	@if [ -z "$$CI" ] && [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  build/release/launch/qel; echo "qel: exit status $$?"; \
	else \
	  echo "qel: no display, so its main window is not opened"; \
	fi

bench: build-release
	scripts/run-benchmarks build/release

clean:
	rm -rf build
