#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Brakmor and runs the main job or the tests.
#   ./build.sh run    build, install, then start the program (with a display) or render the
#                     factory pattern to build/brakmor-render.wav (without one)
#   ./build.sh test   check the sources' layout, build (plain and sanitized), then run the
#                     whole test suite
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}
jobs=$(nproc)

install_missing() {
    local missing=()
    while read -r pkg; do
        [ -z "$pkg" ] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < <(grep -v '^#' tools/packages.txt)
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo=sudo
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

configure_build() { # dir, extra cmake args...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

install_missing
case "$mode" in
run)
    # Only what is installed and run: the tests and benchmarks are left to ./build.sh test.
    cmake -S . -B build -G Ninja >/dev/null
    cmake --build build -j "$jobs" --target Brakmor BrakmorApp brakmor-render
    mkdir -p "$HOME/.vst3"
    rm -rf "$HOME/.vst3/Brakmor.vst3"
    cp -r build/Brakmor.vst3 "$HOME/.vst3/"
    echo "Installed the plug-in: $HOME/.vst3/Brakmor.vst3"
    # Linux VST 2 hosts load the same module from a folder of plain .so files.
    mkdir -p "$HOME/.lxvst"
    ln -sfn "$HOME/.vst3/Brakmor.vst3/Contents/$(uname -m)-linux/Brakmor.so" "$HOME/.lxvst/Brakmor.so"
    echo "Linked the VST 2 form: $HOME/.lxvst/Brakmor.so"
    mkdir -p "$HOME/.local/bin"
    install -m 755 build/standalone/Brakmor "$HOME/.local/bin/Brakmor"
    echo "Installed the program: $HOME/.local/bin/Brakmor"
    # With a display the program starts; it exits with 1 only when it could not open its window.
    if [ -n "${DISPLAY:-}" ]; then
        status=0
        "$HOME/.local/bin/Brakmor" "${@:2}" || status=$?
        [ "$status" -ne 1 ] && exit "$status"
        echo "No window could be opened on display $DISPLAY."
        set -- run
    fi
    if [ $# -gt 1 ]; then
        ./build/tools/brakmor-render "${@:2}"
    else
        ./build/tools/brakmor-render -o build/brakmor-render.wav
    fi
    echo "To play Brakmor live, start $HOME/.local/bin/Brakmor on a desktop (DISPLAY set)."
    ;;
test)
    # Layout first: it takes seconds and fails before the long builds.
    tools/format.sh --check
    configure_build build
    (cd build && ctest --output-on-failure -j "$jobs")
    configure_build build-asan -DBRAKMOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs")
    # ThreadSanitizer: only the cross-thread tests are built and run.
    cmake -S . -B build-tsan -G Ninja -DBRAKMOR_TSAN=ON -DBRAKMOR_BENCH=OFF >/dev/null
    cmake --build build-tsan -j "$jobs" --target threads_tests
    (cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -L threads -j "$jobs")
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
