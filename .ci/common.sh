# Shared by run.sh and test.sh: package installation and the build.
# The build configures the tests too, so GoogleTest is needed to start the program as well.
VEL_RUN_PACKAGES=(g++ cmake ninja-build ccache qt6-base-dev libqscintilla2-qt6-dev zlib1g-dev
                  libchm-dev libssl-dev qt6-qpa-plugins qt6-translations-l10n googletest libgtest-dev
                  libpcre2-dev)
# One package a line, so that additions merge cleanly.
VEL_TEST_PACKAGES=(
  xvfb
  openbox
  fpc-source-3.2.2
  lazarus-src-2.2
  python3
  zip
  unzip
  fp-utils-3.2.2
  fp-compiler
  fp-units-rtl
  openjdk-17-source
  universal-ctags
  openjdk-17-jdk-headless
  libcommons-cli-java
  poppler-utils
  clang-format
  clang
)
VEL_BUILD_DIR=${VEL_BUILD_DIR:-build}
VEL_CMAKE_ARGS=()

vel_install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

vel_build() {
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_BASEDIR="$PWD"
  # -Werror changes no object: builds with and without it share the cache (a compile that fails
  # under it is never cached).
  export CCACHE_IGNOREOPTIONS=-Werror
  if [ ! -f "$VEL_BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$VEL_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "${VEL_CMAKE_ARGS[@]}"
  fi
  cmake --build "$VEL_BUILD_DIR" -j "${VEL_JOBS:-$(nproc)}"
}
