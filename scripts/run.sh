#!/usr/bin/env bash
# Sets up the machine, builds the programs, lays out the program folder and
# starts both programs from it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
echo "Built. The programs come with the next steps of the project."
