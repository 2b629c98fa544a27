#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only when one is missing.
# Usage: scripts/install-deps.sh [--bench]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3 doxygen
  dpkg-dev lintian
  libfreetype-dev libfontconfig-dev fontconfig libharfbuzz-dev libfribidi-dev libpng-dev
  libx11-dev libxext-dev libxtst-dev libxfixes-dev
  libwayland-dev wayland-protocols libxkbcommon-dev weston xwayland
  libglib2.0-dev libatspi2.0-dev at-spi2-core dbus-daemon dbus-bin
  googletest libgtest-dev libgmock-dev
  fonts-liberation fonts-urw-base35 fonts-dejavu-core fonts-dejavu-extra fonts-open-sans fonts-roboto-unhinted
  fonts-wqy-microhei fonts-lohit-deva
  xvfb xauth xdotool x11-utils openbox
  clang libclang-rt-14-dev
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(libbenchmark-dev libpixman-1-dev libxdamage-dev libgtk-3-dev qtbase5-dev)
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

# A fresh machine often runs its automatic updates first: wait for the package manager's locks
# (up to ten minutes) instead of failing at once. apt-get waits on the dpkg lock itself with
# DPkg::Lock::Timeout; the loop covers the front-end and list locks taken by other tools.
lock_wait=600
locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock)
locked() {
  if command -v fuser >/dev/null; then
    "${sudo[@]}" fuser "${locks[@]}" >/dev/null 2>&1
  else
    pgrep -x 'apt|apt-get|dpkg|unattended-upgr' >/dev/null
  fi
}
waited=0
while locked; do
  if ((waited >= lock_wait)); then
    echo "The package manager is still busy after ${lock_wait} s; try again later." >&2
    exit 1
  fi
  ((waited == 0)) && echo "Waiting for another package manager to finish..."
  sleep 5
  waited=$((waited + 5))
done
apt=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=$((lock_wait - waited)))
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
