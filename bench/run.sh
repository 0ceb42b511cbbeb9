#!/usr/bin/env bash
# Builds the benchmarks and runs each against its peer in the same run:
#   bench_parser  - the Pascal scanner and parser against universal-ctags on the Free Pascal sources
#   bench_layout  - the layered class-diagram layout against Graphviz dot
#   bench_java    - the Java scanner and parser against universal-ctags on java.util of the JDK sources
#   bench_open    - a source editor opening large Pascal files against the control's own SetText
# Installs the peers and the Free Pascal sources when missing (apt, as root).
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/common.sh
vel_install_packages "${VEL_RUN_PACKAGES[@]}" fpc-source-3.2.2 universal-ctags graphviz openjdk-17-source
VEL_BUILD_DIR=${VEL_BENCH_BUILD_DIR:-build-bench}
if [ ! -f "$VEL_BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$VEL_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEL_BUILD_BENCH=ON -DVEL_BUILD_TESTS=OFF
fi
cmake --build "$VEL_BUILD_DIR" -j "$(nproc)" --target bench_parser bench_layout bench_java bench_open
export QT_QPA_PLATFORM=offscreen
"$VEL_BUILD_DIR/bin/bench_parser" "$@"
"$VEL_BUILD_DIR/bin/bench_layout"
"$VEL_BUILD_DIR/bin/bench_java"
"$VEL_BUILD_DIR/bin/bench_open"
