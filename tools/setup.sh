#!/usr/bin/env bash
# Installs, from Debian's packages, what Kestro needs. Packages already present are
# skipped. Run as root (or with sudo available).
#   bash tools/setup.sh           what building and running the programs needs
#   bash tools/setup.sh --tests   that, and everything the tests, the benchmarks and
#                                 the fuzzers need (virtual desktops, a real cgroup-v2
#                                 kernel under QEMU, clang, packaging checks)
set -euo pipefail

PROGRAM_PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # Qt 6, with its translation tools (the .ts files are compiled at build time)
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev
  # Qt's own texts in Spanish (the command-line parser's, the dialogs')
  qt6-translations-l10n
  # zlib: the bounded check of how far a picture's compressed stream runs
  zlib1g-dev
  # fonts
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation
  # a virtual display for tools/run.sh on a machine without one
  xvfb xauth openbox trayer x11-utils imagemagick dbus
)

TEST_PACKAGES=(
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the sanitiser runtime and libFuzzer
  clang libclang-rt-14-dev
  # desktop tests: real input, and load for hunting flaky tests
  xdotool stress-ng procps
  # the accessibility test: the AT-SPI bus and its Python client
  at-spi2-core python3-pyatspi
  # compiler cache for repeated builds
  ccache
  # a StatusNotifierItem desktop on a private session bus, and a Wayland session
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils weston xwayland qt6-wayland
  # packaging: the .deb's dependencies, and the checks the package test runs
  dpkg-dev desktop-file-utils appstream lintian
  # the reclaim stage's rigs: a real cgroup-v2 kernel under QEMU, a notification server
  qemu-system-x86 linux-image-amd64 initramfs-tools busybox-static cpio e2fsprogs
  dunst libglib2.0-bin
  # a program that owns a bus name and answers nothing (dbus-test-tool), for the single instance
  dbus-tests
  # the system monitor a user would open instead, as the benchmarks' peer
  gnome-system-monitor
)

packages=("${PROGRAM_PACKAGES[@]}")
with_tests=0
if [ "${1:-}" = "--tests" ]; then
  with_tests=1
  packages+=("${TEST_PACKAGES[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO="sudo"; fi

# The kernel package may leave its initrd ungenerated where a container skips the hooks.
ensure_initrd() {
  [ "$with_tests" = 1 ] || return 0
  for kernel in /boot/vmlinuz-*; do
    [ -e "$kernel" ] || continue
    local version=${kernel#/boot/vmlinuz-}
    [ -e "/boot/initrd.img-$version" ] || $SUDO update-initramfs -c -k "$version"
  done
}

if [ ${#missing[@]} -eq 0 ]; then
  ensure_initrd
  echo "setup: every package needed is already installed."
  exit 0
fi

if [ "$(id -u)" -ne 0 ] && [ -z "$SUDO" ]; then
  echo "setup: these packages are missing and I am not root: ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${#missing[@]} missing package(s): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_initrd
echo "setup: done."
