#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test.
#   --sanitize  builds with AddressSanitizer and UndefinedBehaviorSanitizer into
#               build-asan instead, and runs every test there
#   --no-setup  leaves out the package set-up (when it has just run)
# The plain build treats every compiler warning as an error. The sanitizer build does not:
# GCC 12's flow analysis under the sanitizers' instrumentation warns of uninitialised values
# inside the standard library (std::regex's std::function states) that are not there.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
options=(-DTDP_WARNINGS_AS_ERRORS=ON)
setup=1
for arg in "$@"; do
  case "$arg" in
    --sanitize) build=build-asan; options=(-DTDP_SANITIZE=ON -DTDP_WARNINGS_AS_ERRORS=OFF) ;;
    --no-setup) setup=0 ;;
    *) echo "usage: $0 [--sanitize] [--no-setup]" >&2; exit 2 ;;
  esac
done

if [ "$setup" = 1 ]; then ./scripts/setup.sh; fi
# Paths inside the checkout are hashed relative to it, so a fresh clone anywhere reuses
# what an earlier build compiled; two builds of this size need more than ccache's 5 GB.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
