#!/usr/bin/env bash
# Installs the Debian packages the programs need to build and run
# (scripts/run.sh); with --tests also those only the tests, the benchmarks
# and the maintainer scripts use (scripts/test.sh). Nothing in either list
# runs a network service. Idempotent; runs as root or through sudo.
#   setup.sh [--tests] [--list]   --list prints the packages instead
set -euo pipefail

PROGRAM_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  qt6-translations-l10n  # Qt's own buttons and dialogs in Chinese
  libespeak-ng-dev espeak-ng-data  # the announcer's voice
  libpcaudio-dev libpulse-dev libsndfile1-dev  # sound output, the door bell
  libicu-dev libfreexl-dev libsodium-dev libkainjow-mustache-dev
  libsqlite3-dev
  libpoppler-qt6-dev  # the preview window reads saved PDF reports back
  fonts-wqy-microhei  # the Chinese texts on screen and on paper
  xdg-utils  # xdg-open: the programs open folders in the desktop's file manager
  xvfb xauth  # xvfb-run: run.sh starts the programs without a desktop display
)

TEST_PACKAGES=(
  pulseaudio pulseaudio-utils  # scripts/with-sound.sh: a private daemon with a null sink to record from
  poppler-utils  # pdftotext, pdfinfo, pdfimages read printed PDF files back
  python3 python3-xlrd python3-xlwt  # read and write Excel sheets; scripts/make_import_templates.sh
  sqlite3  # a query's rows as the sqlite3 shell prints them
  x11-utils openbox  # xwininfo, xprop and a window manager on a test's own Xvfb display
  # a folder mounted over sshfs, served by sftp-server through a pipe: no ssh
  # server, no network
  sshfs openssh-sftp-server fuse3
)

packages=("${PROGRAM_PACKAGES[@]}")
list=""
for argument in "$@"; do
  case "$argument" in
    --tests) packages+=("${TEST_PACKAGES[@]}") ;;
    --list) list=yes ;;
    *) echo "usage: setup.sh [--tests] [--list]" >&2; exit 2 ;;
  esac
done

if [ -n "$list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
