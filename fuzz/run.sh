#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build folder of their own and runs one of them:
#   fuzz/run.sh [target] [seconds] [libFuzzer options...]
# target: fuzz_pascal (default), fuzz_java, fuzz_classfile, fuzz_uml, fuzz_compare, fuzz_platform_files,
# fuzz_zip, fuzz_structogram, fuzz_sequence or fuzz_deep (Java and Pascal texts nested far deeper
# and far longer than the length limit below, built from short recipes; fuzz/deep/DeepFuzz.cpp
# describes them). Every target starts from seeds: Free Pascal units
# (fpc-source) and the project's Pascal fixture, Java sources and class files of the JDK and of a
# jar the tests use, pairs of the project's own files for the line compare, small archives zip makes;
# the file readers get files the program's own writers make (the target writes them when started
# with VEL_FUZZ_SEEDS) and the shipped INI files. Crashes and slow inputs land in the findings folder.
# Installs clang and its runtime libraries when missing (apt, as root); CI does not run this.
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
mkdir -p "$WORK/corpus" "$WORK/findings"
WORK=$(cd "$WORK" && pwd)
if [ "$TARGET" = fuzz_pascal ] && [ -z "$(ls -A "$WORK/corpus")" ]; then
  # Small real units: the fuzzer mutates them faster than large ones.
  mapfile -t seeds < <(find /usr/share/fpcsrc -name '*.pas' -size -12k 2>/dev/null | sort)
  for f in "${seeds[@]:0:300}"; do cp "$f" "$WORK/corpus/$(echo "$f" | md5sum | cut -c1-16).pas"; done
  cp tests/fixtures/uml/*.pas "$WORK/corpus/"
fi
if [ "$TARGET" = fuzz_java ] && [ -z "$(ls -A "$WORK/corpus")" ]; then
  src=$(ls /usr/lib/jvm/*/lib/src.zip 2>/dev/null | head -1)
  seeds=$(mktemp -d)
  unzip -q "$src" 'java.base/java/util/*.java' 'java.base/java/lang/*.java' -d "$seeds" || true
  find "$seeds" -name '*.java' -size -12k | sort | head -300 | while read -r f; do
    cp "$f" "$WORK/corpus/$(basename "$f")"
  done
  rm -rf "$seeds"
fi
if [ "$TARGET" = fuzz_classfile ] && [ -z "$(ls -A "$WORK/corpus")" ]; then
  seeds=$(mktemp -d)
  unzip -q /usr/share/java/commons-cli.jar '*.class' -d "$seeds" || true
  find "$seeds" -name '*.class' | sort | while read -r f; do cp "$f" "$WORK/corpus/$(basename "$f")"; done
  rm -rf "$seeds"
fi
if [ "$TARGET" = fuzz_compare ] && [ -z "$(ls -A "$WORK/corpus")" ]; then
  # Pairs of related files of the project, each cut to 8 KB, joined by the NUL the target splits at.
  pairs=("languages/english.ini languages/dutch.ini" "languages/spanish.ini languages/pt-br.ini"
         "styles/DefaultColorsHTML.ini styles/DefaultColorsPascal.ini" "zip/TArZip.cpp zip/TArZipEntries.cpp"
         "compare/core/TDiff.cpp compare/core/DiffDump.cpp" "tests/fixtures/uml/Shapes.pas tests/fixtures/uml/Shapes.pas")
  i=0
  for p in "${pairs[@]}"; do
    set -- $p
    { head -c 8192 "$1"; printf '\0'; head -c 8192 "$2"; } > "$WORK/corpus/pair$i"
    i=$((i + 1))
  done
  set --
fi
if [ "$TARGET" = fuzz_platform_files ] && [ -z "$(ls -A "$WORK/corpus")" ]; then
  # one name a seed: languages/ and the fixtures both hold an english.ini
  for f in languages/*.ini styles/*.ini tests/fixtures/config/*.ini; do cp "$f" "$WORK/corpus/${f//\//_}"; done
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
case "$TARGET" in
  fuzz_structogram | fuzz_sequence | fuzz_uml | fuzz_platform_files | fuzz_deep)
    # The program's own writers add their files to the seeds, once.
    if [ ! -e "$WORK/corpus/.written" ]; then
      VEL_FUZZ_SEEDS="$WORK/corpus" ASAN_OPTIONS=detect_leaks=0 "$BUILD/bin/$TARGET"
      touch "$WORK/corpus/.written"
    fi ;;
esac
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
if [ -f "fuzz/${TARGET#fuzz_}/lsan.supp" ]; then
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/${TARGET#fuzz_}/lsan.supp}
fi
"$BUILD/bin/$TARGET" -max_total_time="$SECONDS_TO_RUN" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$WORK/findings/" "$@" "$WORK/corpus"
