#!/usr/bin/env bash
# Fills a fuzz target's seed folder, once: fuzz/seeds.sh target folder program
# Free Pascal units (fpc-source) and the project's Pascal fixture, Java sources and class files of
# the JDK and of a jar the tests use, pairs of the project's own files for the line compare,
# small archives zip makes; the file readers get files the program's own writers make (program,
# the target built as a fuzzer or as its replay, writes them when started with VEL_FUZZ_SEEDS)
# and the shipped INI files. Sources the machine lacks give fewer seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
TARGET=$1
WORK=$2
PROGRAM=$3
mkdir -p "$WORK"
if [ -z "$(ls -A "$WORK")" ]; then
  case "$TARGET" in
  fuzz_pascal)
    # Small real units: the fuzzer mutates them faster than large ones.
    mapfile -t seeds < <(find /usr/share/fpcsrc -name '*.pas' -size -12k 2>/dev/null | sort)
    for f in "${seeds[@]:0:300}"; do cp "$f" "$WORK/$(echo "$f" | md5sum | cut -c1-16).pas"; done
    cp tests/fixtures/uml/*.pas "$WORK/"
    ;;
  fuzz_java)
    src=$(ls /usr/lib/jvm/*/lib/src.zip 2>/dev/null | head -1 || true)
    if [ -n "$src" ]; then
      seeds=$(mktemp -d)
      unzip -q "$src" 'java.base/java/util/*.java' 'java.base/java/lang/*.java' -d "$seeds" || true
      # Not through head: it leaves before sort has written all, and sort's broken pipe ends the script.
      mapfile -t found < <(find "$seeds" -name '*.java' -size -12k | sort)
      for f in "${found[@]:0:300}"; do cp "$f" "$WORK/$(basename "$f")"; done
      rm -rf "$seeds"
    fi
    ;;
  fuzz_classfile)
    if [ -f /usr/share/java/commons-cli.jar ]; then
      seeds=$(mktemp -d)
      unzip -q /usr/share/java/commons-cli.jar '*.class' -d "$seeds" || true
      find "$seeds" -name '*.class' | sort | while read -r f; do cp "$f" "$WORK/$(basename "$f")"; done
      rm -rf "$seeds"
    fi
    ;;
  fuzz_compare)
    # Pairs of related files of the project, each cut to 8 KB, joined by the NUL the target splits at.
    pairs=("languages/english.ini languages/dutch.ini" "languages/spanish.ini languages/pt-br.ini"
           "styles/DefaultColorsHTML.ini styles/DefaultColorsPascal.ini" "zip/TArZip.cpp zip/TArZipEntries.cpp"
           "compare/core/TDiff.cpp compare/core/DiffDump.cpp" "tests/fixtures/uml/Shapes.pas tests/fixtures/uml/Shapes.pas")
    i=0
    for p in "${pairs[@]}"; do
      read -r left right <<< "$p"
      { head -c 8192 "$left"; printf '\0'; head -c 8192 "$right"; } > "$WORK/pair$i"
      i=$((i + 1))
    done
    ;;
  fuzz_platform_files)
    # one name a seed: languages/ and the fixtures both hold an english.ini
    for f in languages/*.ini styles/*.ini tests/fixtures/config/*.ini; do cp "$f" "$WORK/${f//\//_}"; done
    ;;
  fuzz_zip)
    # Stored, deflated, with folders, with a comment, and written to a pipe (sizes in descriptors).
    mapfile -t units < <(find /usr/share/fpcsrc -name '*.pas' -size -3k 2>/dev/null | sort | head -40)
    seeds=$(mktemp -d)
    for i in 0 1 2 3 4 5 6 7; do
      cp "${units[@]:$((i * 5)):5}" "$seeds/" 2>/dev/null || true
      [ -n "$(ls -A "$seeds")" ] || cp tests/fixtures/uml/*.pas "$seeds/"
      (cd "$seeds" && zip -q -"$i" "$WORK/seed$i.zip" ./*.pas && echo "seed $i" | zip -q -z "$WORK/seed$i.zip")
      (cd "$seeds" && zip -q -r - . | cat > "$WORK/streamed$i.zip")
      rm -f "$seeds"/*.pas
    done
    rm -rf "$seeds"
    ;;
  esac
fi
case "$TARGET" in
  fuzz_structogram | fuzz_sequence | fuzz_uml | fuzz_platform_files | fuzz_deep)
    # The program's own writers add their files to the seeds, once.
    if [ ! -e "$WORK/.written" ]; then
      QT_QPA_PLATFORM=offscreen VEL_FUZZ_SEEDS="$WORK" ASAN_OPTIONS=detect_leaks=0 "$PROGRAM"
      touch "$WORK/.written"
    fi ;;
esac
