#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
# Idempotent; runs as root or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev qt6-translations-l10n
  libespeak-ng-dev espeak-ng-data espeak-ng
  libpcaudio-dev libpulse-dev libsndfile1-dev
  libicu-dev libfreexl-dev libsodium-dev libkainjow-mustache-dev
  libsqlite3-dev sqlite3
  libpoppler-qt6-dev  # the preview window reads saved PDF reports back
  pulseaudio pulseaudio-utils
  python3 python3-xlrd python3-xlwt
  xvfb xauth x11-utils fonts-wqy-microhei
  xdg-utils  # xdg-open: the programs open folders in the desktop's file manager
  poppler-utils  # the tests read printed PDF files back
  sshfs openssh-server fuse3  # a test mounts a folder over sshfs to see it refused
  openbox  # a test reads which window a window manager made active
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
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
