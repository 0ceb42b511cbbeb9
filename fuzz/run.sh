#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build folder of their own and runs one of them:
#   fuzz/run.sh [target] [seconds] [libFuzzer options...]
# target: fuzz_pascal (default), fuzz_platform_files, fuzz_zip, fuzz_structogram or fuzz_sequence. The Pascal
# target starts from a seed corpus of Free Pascal units (fpc-source), the archive target from small
# archives zip makes of them; crashes and slow inputs land in the findings folder.
# Installs clang and its runtime libraries when missing (apt, as root); CI does not run this.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/common.sh
vel_install_packages "${VEL_RUN_PACKAGES[@]}" clang libclang-rt-14-dev fpc-source-3.2.2 zip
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
mkdir -p "$WORK/corpus" "$WORK/findings"
WORK=$(cd "$WORK" && pwd)
if [ "$TARGET" = fuzz_pascal ] && [ -z "$(ls -A "$WORK/corpus")" ]; then
  # Small real units: the fuzzer mutates them faster than large ones.
  mapfile -t seeds < <(find /usr/share/fpcsrc -name '*.pas' -size -12k 2>/dev/null | sort)
  for f in "${seeds[@]:0:300}"; do cp "$f" "$WORK/corpus/$(echo "$f" | md5sum | cut -c1-16).pas"; done
fi
if [ "$TARGET" = fuzz_zip ] && [ -z "$(ls -A "$WORK/corpus")" ]; then
  # Stored, deflated, with folders, with a comment, and written to a pipe (sizes in descriptors).
  mapfile -t units < <(find /usr/share/fpcsrc -name '*.pas' -size -3k 2>/dev/null | sort | head -40)
  seeds=$(mktemp -d)
  for i in 0 1 2 3 4 5 6 7; do
    cp "${units[@]:$((i * 5)):5}" "$seeds/" 2>/dev/null || true
    (cd "$seeds" && zip -q -"$i" "$WORK/corpus/seed$i.zip" ./*.pas && echo "seed $i" | zip -q -z "$WORK/corpus/seed$i.zip")
    (cd "$seeds" && zip -q -r - . | cat > "$WORK/corpus/streamed$i.zip")
    rm -f "$seeds"/*.pas
  done
  rm -rf "$seeds"
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
if [ "$TARGET" = fuzz_structogram ]; then
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/structogram/lsan.supp}
fi
"$BUILD/bin/$TARGET" -max_total_time="$SECONDS_TO_RUN" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$WORK/findings/" "$@" "$WORK/corpus"
