#!/usr/bin/env bash
# Builds the benchmarks and runs each against its peer in the same run. Every folder of bench/
# is one benchmark, bench_<folder>; its peers are listed in bench/<folder>/peers (Debian
# packages, one a line) and installed when missing (apt, as root).
#   bench/run.sh            all benchmarks
#   bench/run.sh zip open   only these
#   VEL_JOBS=2 bench/run.sh  builds with two jobs (default: every core), as the other scripts do
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/common.sh
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for d in bench/*/; do [ -f "$d/CMakeLists.txt" ] && names+=("$(basename "$d")"); done
fi
peers=(fpc-source-3.2.2)
for n in "${names[@]}"; do
  [ -f "bench/$n/peers" ] && while read -r p; do [ -n "$p" ] && peers+=("$p"); done < "bench/$n/peers"
done
vel_install_packages "${VEL_RUN_PACKAGES[@]}" "${peers[@]}"
VEL_BUILD_DIR=${VEL_BENCH_BUILD_DIR:-build-bench}
if [ ! -f "$VEL_BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$VEL_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEL_BUILD_BENCH=ON -DVEL_BUILD_TESTS=OFF
fi
targets=()
for n in "${names[@]}"; do targets+=("bench_$n"); done
cmake --build "$VEL_BUILD_DIR" -j "${VEL_JOBS:-$(nproc)}" --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
for n in "${names[@]}"; do
  echo "== bench_$n"
  "$VEL_BUILD_DIR/bin/bench_$n"
done
