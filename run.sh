#!/usr/bin/env bash
# Installs what is missing, builds Velmora (Release, ccache) and starts it with the given files.
set -euo pipefail
cd "$(dirname "$0")"
. .ci/common.sh
vel_install_packages "${VEL_RUN_PACKAGES[@]}"
vel_build
exec "$VEL_BUILD_DIR/bin/Velmora" "$@"
