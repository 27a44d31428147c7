#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need.
# Idempotent: packages already present are not touched.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libjson-c-dev libsqlite3-dev libssl-dev zlib1g-dev libdeflate-dev
  libgtest-dev linux-libc-dev
  lighttpd curl
  ffmpeg
  unzip zip tar coreutils iproute2 procps util-linux
  # The fuzz targets: clang with libFuzzer.
  clang libclang-rt-14-dev
  # The 32-bit ARM build: the cross compiler, the armhf libraries through
  # multiarch, qemu-user to run its tests and qemu-user-static for the
  # binfmt_misc entry that runs the ARM programs they start.
  g++-arm-linux-gnueabihf qemu-user qemu-user-static
  libjson-c-dev:armhf libsqlite3-dev:armhf libssl-dev:armhf zlib1g-dev:armhf libdeflate-dev:armhf
  libgtest-dev:armhf
)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if ! dpkg --print-foreign-architectures | grep -qx armhf; then
  $sudo dpkg --add-architecture armhf
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
