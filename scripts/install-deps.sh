#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).

# Installs the Debian packages Tolvex needs to build, run, test, benchmark and
# fuzz (clang and its libFuzzer runtime), skipping those already present.
# `install-deps.sh package` adds what building its Debian package (make package)
# and the package's test need: the packaging tools, lintian and man-db.
# Uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libssl-dev zlib1g-dev
  libgtest-dev libbenchmark-dev
  fonts-liberation poppler-utils
  xvfb xdotool xxd
  mount e2fsprogs
  x11-apps desktop-file-utils appstream groff-base
  clang libclang-rt-14-dev
)
if [ "${1:-}" = package ]; then
  packages+=(build-essential dpkg-dev debhelper lintian man-db)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
