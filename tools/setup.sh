#!/usr/bin/env bash
# Installs, from Debian's packages, everything Kestro needs to build, run and test.
# Packages already present are skipped. Run as root (or with sudo available).
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # Qt 6
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # our own pictures decode with zlib alone
  zlib1g-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the sanitiser runtime and libFuzzer for the theme fuzz target
  clang libclang-rt-14-dev
  # desktop tests: a virtual X server, a window manager, a notification area, real input
  xvfb xauth openbox trayer xdotool imagemagick x11-utils
  # a StatusNotifierItem desktop on a private session bus, and a Wayland session
  dbus haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils weston xwayland qt6-wayland
  # packaging: the .deb's dependencies, and the checks the package test runs
  dpkg-dev desktop-file-utils appstream lintian
  # fonts
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation
  # the reclaim stage's rigs: a real cgroup-v2 kernel under QEMU, a notification server
  qemu-system-x86 linux-image-amd64 initramfs-tools busybox-static cpio e2fsprogs
  dbus dunst
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The kernel package may leave its initrd ungenerated where a container skips the hooks.
ensure_initrd() {
  for kernel in /boot/vmlinuz-*; do
    [ -e "$kernel" ] || continue
    local version=${kernel#/boot/vmlinuz-}
    [ -e "/boot/initrd.img-$version" ] || $SUDO update-initramfs -c -k "$version"
  done
}

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO="sudo"; fi
if [ ${#missing[@]} -eq 0 ]; then
  ensure_initrd
  echo "setup: every package Kestro needs is already installed."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then SUDO="sudo"; else
    echo "setup: these packages are missing and I am not root: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "setup: installing ${#missing[@]} missing package(s): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_initrd
echo "setup: done."
