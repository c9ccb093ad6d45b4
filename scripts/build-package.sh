#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).

# Builds the Debian package (debian/) with dpkg-buildpackage, checks it with
# lintian, and leaves the .deb files, the .buildinfo and the .changes in dist/.
#
# The build runs on a copy of the tree (its tracked files and the new ones git
# does not ignore, as they are now) in a temporary folder: dpkg-buildpackage
# writes its results into the parent of the folder it builds, and `debian/rules
# clean` deletes editor back-ups and *.orig/*.rej files anywhere in the tree,
# so neither the work tree nor its parent is touched. Run
# `scripts/install-deps.sh package` first (make package does).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvex-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tolvex"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    tar -C "$root" --null --files-from=- --ignore-failed-read -cf - |
    tar -C "$work/tolvex" -xf -
else
  tar -C "$root" --exclude=./.git --exclude='./build*' --exclude=./dist -cf - . | tar -C "$work/tolvex" -xf -
fi

# As many jobs as the CPUs this may run on (nproc): dpkg's -Jauto counts all
# of the machine's, and starts that many compilers on a pinned or shared one.
# PACKAGE_JOBS sets another number.
(cd "$work/tolvex" && dpkg-buildpackage -us -uc -b "-J${PACKAGE_JOBS:-$(nproc)}")

mkdir -p dist
rm -f dist/tolvex_* dist/tolvex-dbgsym_* dist/.built
mv "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes dist/

# Any error or warning fails (a check that does not apply would be overridden
# in debian/tolvex.lintian-overrides, with its reason; none needs it now).
lintian --fail-on error,warning dist/tolvex_*.changes

# What make's rule for the test's package looks at (Makefile).
touch dist/.built
ls -l dist
