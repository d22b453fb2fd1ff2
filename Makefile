# Two entry points: `make run` installs what is missing, builds and starts the app;
# `make test` installs what is missing, builds and runs every test.
# `make sanitize` builds with clang, address and undefined-behaviour sanitizers in its own folder
# and runs every test there.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)

.PHONY: run test build setup configure bench sanitize fuzz clean

setup:
	bash scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/app/cardtable $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Benchmarks are not part of `make test`; each prints Google Benchmark's table.
bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target bench_all
	for b in $(BUILD)/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done

sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCARDTABLE_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600 -LE fuzz

# The fuzz targets (clang, libFuzzer), built in the sanitizer folder over its libraries; each runs
# for a few seconds (and a bounded number of inputs) over its corpus in fuzz/corpus.
fuzz: setup
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCARDTABLE_SANITIZE=ON -DCARDTABLE_FUZZ=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target fuzz_shelem_record fuzz_hokm_record fuzz_net_frame fuzz_net_frame_seeds
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS) -L fuzz

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
