#!/usr/bin/env bash
# Installs the Debian packages a job needs. Idempotent: packages already
# present are not touched.
#
#   scripts/deps.sh demo    the demo (scripts/run.sh): the host build, its
#                           libraries, lighttpd, curl and ffmpeg
#   scripts/deps.sh [all]   everything the tests and CI need besides: clang
#                           for the fuzz targets, valgrind, the ARM cross
#                           compiler, qemu and the armhf libraries (adds the
#                           armhf architecture)
set -euo pipefail
set_name="${1:-all}"

demo_packages=(
  cmake g++ make pkg-config
  libjson-c-dev libsqlite3-dev libssl-dev zlib1g-dev libdeflate-dev
  # The build configures its tests too.
  libgtest-dev linux-libc-dev
  lighttpd curl
  ffmpeg
  unzip zip tar coreutils iproute2 procps util-linux
)
test_packages=(
  # The fuzz targets: clang with libFuzzer.
  clang libclang-rt-14-dev
  # The text-refusal test's runs under memcheck.
  valgrind
  # The 32-bit ARM build: the cross compiler, the armhf libraries through
  # multiarch, qemu-user to run its tests and qemu-user-static for the
  # binfmt_misc entry that runs the ARM programs they start.
  g++-arm-linux-gnueabihf qemu-user qemu-user-static
  libjson-c-dev:armhf libsqlite3-dev:armhf libssl-dev:armhf zlib1g-dev:armhf libdeflate-dev:armhf
  libgtest-dev:armhf
)

case "$set_name" in
  demo) packages=("${demo_packages[@]}") ;;
  all) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [demo|all]" >&2; exit 2 ;;
esac

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ "$set_name" = all ] && ! dpkg --print-foreign-architectures | grep -qx armhf; then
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
