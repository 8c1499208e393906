#!/usr/bin/env bash
# Lays out a program folder from the build: both programs, the door bell,
# the slip picture logo.bmp, the import templates, the report templates and
# the help folder. A database file is made only when none is there yet, and
# existing settings files, report templates and logo.bmp are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
folder="${1:?usage: install.sh PROGRAM_FOLDER}"
bin=build/bin
mkdir -p "$folder"
for f in Vocamo Quendel doorbell.wav; do
  cp -f "$bin/$f" "$folder/$f"
done
for d in 导入模板 帮助说明; do
  if [ -d "$bin/$d" ]; then
    mkdir -p "$folder/$d"
    cp -rf "$bin/$d/." "$folder/$d/"
  fi
done
# A slip picture put there by the user is kept.
[ -e "$folder/logo.bmp" ] || cp "$bin/logo.bmp" "$folder/logo.bmp"
# Report templates changed with the designer are kept.
if [ -d "$bin/report" ]; then
  mkdir -p "$folder/report"
  for template in "$bin/report/"*.html; do
    target="$folder/report/$(basename "$template")"
    [ -e "$target" ] || cp "$template" "$target"
  done
fi
if [ ! -e "$folder/kqrDemo.mdb" ]; then
  build/db/kqr_makedb "$folder/kqrDemo.mdb"
  echo "Made a new database: $folder/kqrDemo.mdb (operator 861, password 1)"
fi
# The desk has no voice page: its voice comes with its settings file.
voice="Chinese (Mandarin, latin as English)"
for program in Vocamo Quendel; do
  if [ ! -e "$folder/$program.ini" ]; then
    printf '[Judge]\r\nstryyk=%s\r\n' "$voice" | iconv -f UTF-8 -t GBK > "$folder/$program.ini"
  fi
done
echo "Program folder: $folder"
