#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and builds the project.
#   ./setup.sh editor   install, build, start the editor
#   ./setup.sh test     install, build with sanitizers, run every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-svg-dev
  libepoxy-dev libegl-dev libgl-dev
  libassimp-dev rapidjson-dev libglm-dev
  libgtest-dev xvfb xauth
)

install_packages() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
  editor)
    install_packages
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEL_BUILD_TESTS=OFF
    cmake --build build/release -j "$jobs"
    shift
    exec build/release/bin/MapEditor "$@"
    ;;
  test)
    install_packages
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEL_WERROR=ON -DVEL_SANITIZE=ON
    cmake --build build/test -j "$jobs"
    exec ctest --test-dir build/test -j "$jobs" --output-on-failure
    ;;
  *)
    echo "usage: $0 editor|test" >&2
    exit 2
    ;;
esac
