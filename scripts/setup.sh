#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Only packages that are missing are installed; as root apt-get runs directly,
# otherwise the sudo command to run is printed.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config make
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libbox2d-dev libtweeny-dev nlohmann-json3-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev libcpp-httplib-dev
  libpqxx-dev libsodium-dev postgresql-15 zlib1g-dev chromium
  redis-server libhiredis-dev
  fonts-noto-color-emoji fonts-quicksand fonts-lato
  unicode-data libvorbis-dev
  xvfb xauth xdotool
  clang-14 libclang-rt-14-dev
  imagemagick fonts-lato
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: run this first, then try again:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
