#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and builds the project.
#   ./setup.sh editor   install, build, start the editor
#   ./setup.sh test     install, build with sanitizers, run every test and
#                       fuzz the map reader, paste and merge for a short while
#   ./setup.sh bench    install, build optimised, print the benchmark figures
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libepoxy-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  libassimp-dev rapidjson-dev libglm-dev libpng-dev
  libgtest-dev xvfb xauth locales openbox git
  clang libclang-rt-14-dev
  libbenchmark-dev libsimdjson-dev
  qt6-declarative-dev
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

# The tests check that map files do not follow a locale with a decimal comma.
ensure_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  $sudo locale-gen >/dev/null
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
    ensure_test_locale
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEL_WERROR=ON -DVEL_SANITIZE=ON
    cmake --build build/test -j "$jobs"
    # A test is run a second time only when its first run failed: the leak
    # checker's own tracer now and then crashes at the exit of a GUI test
    # process on a loaded machine ("Tracer caught signal 11"). Any failure
    # still shows in the output.
    ctest --test-dir build/test -j "$jobs" --output-on-failure --repeat until-pass:2
    CXX=clang++ CC=clang cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVEL_FUZZ=ON -DVEL_BUILD_EDITOR=OFF -DVEL_BUILD_TESTS=OFF
    cmake --build build/fuzz -j "$jobs" --target map_reader_fuzz clipboard_fuzz merge_fuzz
    # The map reader, paste and the three-way merge, side by side.
    seconds=${FUZZ_SECONDS:-60}
    tests/fuzz/run_fuzz.sh build/fuzz/bin/map_reader_fuzz "$seconds" map &
    reader=$!
    tests/fuzz/run_fuzz.sh build/fuzz/bin/clipboard_fuzz "$seconds" clipboard &
    clipboard=$!
    status=0
    wait "$reader" || status=1
    wait "$clipboard" || status=1
    tests/fuzz/run_fuzz.sh build/fuzz/bin/merge_fuzz "$seconds" merge || status=1
    exit "$status"
    ;;
  bench)
    install_packages
    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEL_BUILD_BENCH=ON -DVEL_BUILD_TESTS=OFF
    cmake --build build/bench -j "$jobs" --target map_bench file_view_bench library_bench script_bench editor_bench MapEditor velmap
    shift
    QT_QPA_PLATFORM=offscreen build/bench/bin/file_view_bench
    QT_QPA_PLATFORM=offscreen build/bench/bin/library_bench
    QT_QPA_PLATFORM=offscreen build/bench/bin/script_bench
    # The editor in a real window on a virtual screen, timed from outside.
    (cd "$(mktemp -d)" && xvfb-run -a -s "-screen 0 1600x1200x24" "$OLDPWD/build/bench/bin/editor_bench")
    exec build/bench/bin/map_bench "$@"
    ;;
  *)
    echo "usage: $0 editor|test|bench" >&2
    exit 2
    ;;
esac
