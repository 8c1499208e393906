#!/usr/bin/env bash
# Sets up the machine (the programs' packages and the tests'), builds
# everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
bash scripts/with-sound.sh ctest --test-dir build --output-on-failure -j"$(nproc)"
