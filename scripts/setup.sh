#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: installs only what
# is missing and refreshes the package lists at most once. `scripts/setup.sh fuzz`
# adds the compiler of the fuzz preset (clang with libFuzzer), which nothing
# else needs.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libsimdjson-dev libpugixml-dev libcli11-dev libutfcpp-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libstb-dev libvorbis-dev
  libaubio-dev libsndfile1-dev
  libfribidi-dev fonts-dejavu-core fonts-wqy-microhei fonts-kacst-one libgl1-mesa-dri xvfb xauth xdotool
  help2man desktop-file-utils appstream man-db file dpkg-dev
  libimgui-dev
)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
