#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test.
#   --sanitize  builds with AddressSanitizer and UndefinedBehaviorSanitizer into
#               build-asan instead, and runs every test there
#   --no-setup  leaves out the package set-up (when it has just run)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
options=()
setup=1
for arg in "$@"; do
  case "$arg" in
    --sanitize) build=build-asan; options+=(-DTDP_SANITIZE=ON) ;;
    --no-setup) setup=0 ;;
    *) echo "usage: $0 [--sanitize] [--no-setup]" >&2; exit 2 ;;
  esac
done

if [ "$setup" = 1 ]; then ./scripts/setup.sh; fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
