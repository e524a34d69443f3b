# The two commands of the README, and the benchmarks. Each installs missing packages first.
JOBS := $(shell nproc)
XVFB := xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX"

.PHONY: all deps run test bench clean

all: run

deps:
	@bash scripts/install-deps.sh

build/release/build.ninja: | deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF

run: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	@bash scripts/run.sh build/release
	@bash scripts/run_qorcontrol.sh build/release

build/test/build.ninja: | deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -g" \
	    -DCMAKE_C_FLAGS="-O1 -g" -DQOR_SANITIZE=ON

build/tsan/build.ninja: | deps
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -g" \
	    -DCMAKE_C_FLAGS="-O1 -g" -DQOR_TSAN=ON

# The whole suite under AddressSanitizer and UBSan, then the suites where threads meet, a session of
# ctrlserve and qorcontrol's runs beside its workers (`make run`'s job among them) under ThreadSanitizer
# (cmake/QorTesting.cmake names them), which fails on any report.
test: deps build/test/build.ninja build/tsan/build.ninja
	cmake --build build/test -j $(JOBS)
	cd build/test && LIBGL_ALWAYS_SOFTWARE=1 $(XVFB) ctest -j $(JOBS) --output-on-failure
	cmake --build build/tsan -j $(JOBS) --target thread_checks
	cd build/tsan && LIBGL_ALWAYS_SOFTWARE=1 $(XVFB) ctest -j $(JOBS) -L threads --output-on-failure

build/bench/build.ninja: | deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQOR_TESTS=OFF -DQOR_BENCH=ON

bench: deps build/bench/build.ninja
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/bench_*; do echo "== $$b"; \
	    display=""; case $$b in *settings_dialog|*handoff_wait|*work_area_draw|*view_3d_draw|*jog_gui_loop|*refresh_timer) [ -n "$$DISPLAY" ] || display="xvfb-run -a";; esac; \
	    $$display $$b --benchmark_out=build/bench/$$(basename $$b).json --benchmark_out_format=json || exit 1; done
	-python3 bench/compare_baseline.py build/bench/bench_control_motion.json

clean:
	rm -rf build
