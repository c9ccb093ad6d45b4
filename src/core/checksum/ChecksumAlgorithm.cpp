// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/checksum/ChecksumAlgorithm.h"

#include <algorithm>

// Gives each checksum algorithm its names and reads a typed list of them back into algorithms. The
// option name is the base of the rest: ChecksumTag derives from it and ReadChecksumAlgorithms
// matches against it, so changing one here changes the printed tag and what the command line
// accepts.
QString ChecksumOptionName(ChecksumAlgorithm algorithm)
{
    switch (algorithm) {
    case ChecksumAlgorithm::Crc32: return QStringLiteral("crc32");
    case ChecksumAlgorithm::Md5: return QStringLiteral("md5");
    case ChecksumAlgorithm::Sha1: return QStringLiteral("sha1");
    case ChecksumAlgorithm::Sha256: return QStringLiteral("sha256");
    case ChecksumAlgorithm::Sha512: return QStringLiteral("sha512");
    }
    return {};
}

QString ChecksumDisplayName(ChecksumAlgorithm algorithm)
{
    switch (algorithm) {
    case ChecksumAlgorithm::Crc32: return QStringLiteral("CRC-32");
    case ChecksumAlgorithm::Md5: return QStringLiteral("MD5");
    case ChecksumAlgorithm::Sha1: return QStringLiteral("SHA-1");
    case ChecksumAlgorithm::Sha256: return QStringLiteral("SHA-256");
    case ChecksumAlgorithm::Sha512: return QStringLiteral("SHA-512");
    }
    return {};
}

QString ChecksumTag(ChecksumAlgorithm algorithm)
{
    // Follows the option name, so Sha256 gives "SHA256" without the hyphen of the display name.
    return ChecksumOptionName(algorithm).toUpper();
}

std::optional<std::vector<ChecksumAlgorithm>> ReadChecksumAlgorithms(const QString& list, QString& refused)
{
    std::vector<ChecksumAlgorithm> chosen;
    for (const QString& name : list.split(u',')) {
        // Spaces and case are forgiven: " MD5 " is looked up as "md5".
        const QString key = name.trimmed().toLower();
        const auto* found = std::find_if(std::begin(AllChecksumAlgorithms), std::end(AllChecksumAlgorithms),
                                         [&](ChecksumAlgorithm a) { return ChecksumOptionName(a) == key; });
        if (found == std::end(AllChecksumAlgorithms)) {
            // Keeps the name as typed, not the trimmed key. An empty piece matches nothing, so
            // "md5," is refused as well.
            refused = name;
            return std::nullopt;
        }
        // A repeat is dropped and the first place kept: "sha1,md5,sha1" gives Sha1, Md5.
        if (std::find(chosen.begin(), chosen.end(), *found) == chosen.end()) chosen.push_back(*found);
    }
    return chosen;
}
