BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps bench-deps configure build run test bench clean

deps:
	@bash scripts/install-deps

# Only for `make bench`: the mpv executable the comparison runs against.
bench-deps:
	@bash scripts/install-bench-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/bin/orvantix

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@bash bench/run $(BUILD)

clean:
	rm -rf $(BUILD)
