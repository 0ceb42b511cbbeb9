#!/usr/bin/env bash
# Fails on every C++ file of the tree that clang-format (.clang-format) would change, naming the
# file and the command that formats it. Debian 12's clang-format, which test.sh installs, so that
# a local run and CI agree.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format > /dev/null || { echo "clang-format is missing: ./test.sh installs it" >&2; exit 1; }
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
# clang-format names each place it would change as "file:line:col: error: ...".
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
  { xargs -0 -P "${VEL_JOBS:-$(nproc)}" -n 40 clang-format --dry-run --Werror 2>&1 || true; } |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
for f in "${unformatted[@]}"; do
  echo "not formatted: $f (format it: clang-format -i $f)" >&2
done
[ ${#unformatted[@]} -eq 0 ] || exit 1
echo "clang-format: ${#files[@]} files formatted"
