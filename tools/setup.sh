#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the asset tools need.
# Safe to run repeatedly: only missing packages are installed.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # engine libraries
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libfreetype-dev libpugixml-dev libstb-dev zlib1g-dev
  libgles-dev libegl-dev
  # tests, benchmarks, fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
  # JNI bridge and its JVM test (Mesa's EGL and llvmpipe give it a GL context without a window)
  default-jdk-headless libegl-mesa0 libgl1-mesa-dri
  # end-to-end window test and screenshots (openbox: a window manager, for full screen)
  xvfb xauth xdotool imagemagick openbox
  # install and package checks (menu entry, AppStream metainfo)
  desktop-file-utils appstream
  # asset tools (sound synthesis, art rendering, level rendering, font source)
  sox libsox-fmt-mp3 lame librsvg2-bin tiled fonts-mplus python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
