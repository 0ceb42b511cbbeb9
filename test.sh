#!/usr/bin/env bash
# Installs what is missing, checks the format of the C++ files, builds everything (Release,
# ccache) and runs every test.
#   ./test.sh [ctest arguments]             in ./build
#   ./test.sh --sanitize [ctest arguments]  the same under AddressSanitizer and UndefinedBehaviorSanitizer,
#                                           in ./build-sanitize
set -euo pipefail
cd "$(dirname "$0")"
. .ci/common.sh
if [ "${1:-}" = "--sanitize" ]; then
  shift
  VEL_BUILD_DIR=${VEL_SANITIZE_BUILD_DIR:-build-sanitize}
  VEL_CMAKE_ARGS=(-DVEL_SANITIZE=ON)
  # Leaks are not looked for: Qt keeps objects until the process ends.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
vel_install_packages "${VEL_RUN_PACKAGES[@]}" "${VEL_TEST_PACKAGES[@]}"
.ci/format-check.sh
vel_build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$VEL_BUILD_DIR" --output-on-failure -j "${VEL_JOBS:-$(nproc)}" "$@"
