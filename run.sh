#!/usr/bin/env bash
# Installs what is missing, builds Velmora (Release, ccache) and starts it with the given files.
set -euo pipefail
caller_dir=$PWD # relative file names are the caller's
cd "$(dirname "$0")"
. .ci/common.sh
vel_install_packages "${VEL_RUN_PACKAGES[@]}"
vel_build
program=$(cd "$VEL_BUILD_DIR/bin" && pwd)/Velmora
cd "$caller_dir"
exec "$program" "$@"
