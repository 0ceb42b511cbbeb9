#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build folder of their own and runs one of them:
#   fuzz/run.sh [target] [seconds] [libFuzzer options...]
# target: fuzz_pascal (default), fuzz_java, fuzz_classfile, fuzz_uml, fuzz_compare, fuzz_platform_files,
# fuzz_zip, fuzz_structogram, fuzz_sequence or fuzz_deep (Java and Pascal texts nested far deeper
# and far longer than the length limit below, built from short recipes; fuzz/deep/DeepFuzz.cpp
# describes them). Every target starts from the seeds fuzz/seeds.sh makes. Crashes and slow inputs
# land in the findings folder.
# Installs clang and its runtime libraries when missing (apt, as root). CI does not fuzz; the
# ordinary build replays every target's seeds as a test (fuzz/FuzzReplay.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/common.sh
vel_install_packages "${VEL_RUN_PACKAGES[@]}" clang libclang-rt-14-dev fpc-source-3.2.2 zip unzip \
  openjdk-17-source libcommons-cli-java
TARGET=${1:-fuzz_pascal}
SECONDS_TO_RUN=${2:-300}
shift $(( $# > 2 ? 2 : $# ))
BUILD=${VEL_FUZZ_BUILD_DIR:-build-fuzz}
WORK=${VEL_FUZZ_WORK_DIR:-$BUILD/work/$TARGET}
if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEL_BUILD_FUZZ=ON -DVEL_BUILD_TESTS=OFF
fi
cmake --build "$BUILD" -j "${VEL_JOBS:-2}" --target "$TARGET"
mkdir -p "$WORK/findings"
WORK=$(cd "$WORK" && pwd)
fuzz/seeds.sh "$TARGET" "$WORK/corpus" "$BUILD/bin/$TARGET"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
if [ -f "fuzz/${TARGET#fuzz_}/lsan.supp" ]; then
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/${TARGET#fuzz_}/lsan.supp}
fi
"$BUILD/bin/$TARGET" -max_total_time="$SECONDS_TO_RUN" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$WORK/findings/" "$@" "$WORK/corpus"
