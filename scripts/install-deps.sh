#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only when one is missing.
# Usage: scripts/install-deps.sh [--bench]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libfreetype-dev libfontconfig-dev fontconfig libpng-dev
  libx11-dev libxext-dev libxtst-dev
  googletest libgtest-dev libgmock-dev
  fonts-liberation fonts-urw-base35 fonts-dejavu-core fonts-dejavu-extra
  xvfb xauth xdotool x11-utils
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(libbenchmark-dev libpixman-1-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
