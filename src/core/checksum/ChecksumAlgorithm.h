// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <optional>
#include <vector>

// The checksums Tolvex computes, in the order it lists them.
enum class ChecksumAlgorithm { Crc32, Md5, Sha1, Sha256, Sha512 };

inline constexpr ChecksumAlgorithm AllChecksumAlgorithms[] = {ChecksumAlgorithm::Crc32, ChecksumAlgorithm::Md5,
                                                            ChecksumAlgorithm::Sha1, ChecksumAlgorithm::Sha256,
                                                            ChecksumAlgorithm::Sha512};

// As the command line names it: "crc32", "md5", "sha1", "sha256", "sha512".
QString ChecksumOptionName(ChecksumAlgorithm algorithm);
// As the window names it: "CRC-32", "MD5", "SHA-1", "SHA-256", "SHA-512".
QString ChecksumDisplayName(ChecksumAlgorithm algorithm);
// As the BSD tag form of sha256sum and its peers names it: "CRC32", "MD5",
// "SHA1", "SHA256", "SHA512".
QString ChecksumTag(ChecksumAlgorithm algorithm);

// The algorithms of a comma-separated list of command-line names, each
// once, in the list's order; none when a name is none of them (`refused`
// then holds it).
std::optional<std::vector<ChecksumAlgorithm>> ReadChecksumAlgorithms(const QString& list, QString& refused);
