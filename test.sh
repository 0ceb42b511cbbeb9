#!/usr/bin/env bash
# Installs what is missing, builds everything (Release, ccache) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. .ci/common.sh
vel_install_packages "${VEL_RUN_PACKAGES[@]}" "${VEL_TEST_PACKAGES[@]}"
vel_build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$VEL_BUILD_DIR" --output-on-failure -j "${VEL_JOBS:-$(nproc)}" "$@"
