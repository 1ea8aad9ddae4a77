#!/usr/bin/env bash
# Installs the Debian packages Tavlo needs, and only the ones that are missing.
# Usage: scripts/install-deps.sh [--package] [extra-package ...]
# --package: only what building the Debian package needs, none of the tools
# of the tests, the sanitizers and fuzzing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  zlib1g-dev libdeflate-dev libzopfli-dev libcli11-dev nlohmann-json3-dev
  qt6-base-dev libgl-dev
  dpkg-dev
)
if [ "${1:-}" = --package ]; then
  shift
else
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev clang-format-14
    fonts-wine
    desktop-file-utils appstream man-db
    parallel pre-commit
    xvfb x11-utils
  )
fi
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "error: these packages are missing and this user may not install them: ${missing[*]}" >&2
    echo "Ask an administrator to run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
else
  sudo_cmd=()
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
