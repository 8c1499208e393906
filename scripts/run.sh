#!/usr/bin/env bash
# Sets up the machine, builds the programs, lays out the program folder and
# starts both programs from it.
#   PROGRAM_FOLDER  where the programs are installed (default: ./program next to this repo's root)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

folder="${PROGRAM_FOLDER:-$root/program}"
bash scripts/install.sh "$folder"

cd "$folder"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No desktop display found: starting the programs on a virtual display (xvfb-run)."
  exec xvfb-run -a bash -c './Vocamo & ./Quendel; wait'
fi
./Vocamo &
./Quendel
wait
