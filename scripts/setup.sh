#!/usr/bin/env bash
# Installs every Debian package the suite needs to build, run and test.
# Idempotent: does nothing when all packages are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
  libboost-context-dev
  libsqlite3-dev sqlite3
  libzip-dev
  libcdio-dev
  libicu-dev
  # WMF pictures on labels
  libwmf-dev
  googletest libgtest-dev libgmock-dev
  libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core
  # CJK with TrueType outlines (the fallback face of reports and PDF files)
  fonts-wqy-microhei
  # faces without TrueType outlines, which PDF files take another way
  fonts-urw-base35
  python3 python3-aiosmtpd
  zip unzip
  poppler-utils
  xvfb xauth x11-apps imagemagick openbox xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
