#!/usr/bin/env bash
# Sets up the machine (only the packages the programs need, none of the
# tests'), builds what a program folder holds (the two programs, the database
# tool, the door bell, the import templates; no tests), lays out the program
# folder and starts both programs from it. Waits for both and
# ends with status 0 when both ended normally.
#   PROGRAM_FOLDER  where the programs are installed (default: ./program next to this repo's root)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target kqr_programs

folder="${PROGRAM_FOLDER:-$root/program}"
bash scripts/install.sh "$folder"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No desktop display found: starting the programs on a virtual display (xvfb-run)."
  exec xvfb-run -a bash scripts/start.sh "$folder"
fi
exec bash scripts/start.sh "$folder"
