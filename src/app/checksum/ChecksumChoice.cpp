// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/checksum/ChecksumChoice.h"

#include "rtl/IniFile.h"

#include <QStringList>

namespace {

// Keeps the chosen algorithms as one comma-separated INI value: ChecksumOptionName gives the names
// written and ReadChecksumAlgorithms reads them back, so the two must agree on spelling. Loading
// falls back on the default rather than report a bad value; saving replaces the whole list.
const QString IniName = QStringLiteral("Tolvex.INI");
const QString Section = QStringLiteral("Checksums");
const QString Key = QStringLiteral("Algorithms");

} // namespace

std::vector<ChecksumAlgorithm> DefaultChecksumChoice()
{
    return {ChecksumAlgorithm::Sha256};
}

std::vector<ChecksumAlgorithm> LoadChecksumChoice()
{
    const rtl::IniFile ini(IniName);
    for (const QString& line : ini.readSectionValues(Section)) {
        const qsizetype equals = line.indexOf(u'=');
        if (line.left(equals).compare(Key, Qt::CaseInsensitive) != 0) continue;
        QString refused;
        const auto chosen = ReadChecksumAlgorithms(line.mid(equals + 1), refused);
        // The first matching key decides: when its value does not read or names nothing, the
        // default is returned without looking at later lines.
        return chosen && !chosen->empty() ? *chosen : DefaultChecksumChoice();
    }
    return DefaultChecksumChoice();
}

void SaveChecksumChoice(const std::vector<ChecksumAlgorithm>& chosen)
{
    QStringList names;
    for (const ChecksumAlgorithm algorithm : chosen) names << ChecksumOptionName(algorithm);
    rtl::IniFile ini(IniName);
    ini.writeString(Section, Key, names.join(u','));
    ini.updateFile();
}
