// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/checksum/ChecksumAlgorithm.h"

#include <vector>

// The checksums the dialog computes, kept in Tolvex.INI beside the recent
// files: section [Checksums], key Algorithms, the command line's names with
// commas between them ("md5,sha256").

// SHA-256 alone: what a first run, or a value that does not read, offers.
std::vector<ChecksumAlgorithm> DefaultChecksumChoice();

// The choice kept, or the default.
std::vector<ChecksumAlgorithm> LoadChecksumChoice();

// Keeps `chosen`, leaving the file's other sections as they are; throws
// rtl::EIniFileException when the file cannot be written.
void SaveChecksumChoice(const std::vector<ChecksumAlgorithm>& chosen);
