// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Go to's address text through the real command on an open file, in both of
// its ways of reading: a file under 2 GiB takes "$" and what the user typed as
// a signed 32-bit integer; a file of 2 GiB or more takes up to 16 significant
// digits, unsigned, and shows addresses with as many digits as its size needs.

#include "FuzzSupport.h"
#include "app/work/ScreenLog.h"
#include "rtl/TextConv.h"

#include <QAction>

namespace {

constexpr std::int64_t SmallSize = 0x1234;
// A sparse file just past 4 GiB: nine digits, and addresses past 32 bits.
constexpr std::int64_t LargeSize = 0x100001234;

void checkConversion(const QString& typed)
{
    const auto value = rtl::StrToInt(u'$' + typed);
    const auto expected = ExpectedHex(typed);
    FUZZ_CHECK(value == expected, QStringLiteral("\"$%1\" gave %2, expected %3")
                                      .arg(typed, value ? Hex8(*value) : QStringLiteral("none"),
                                           expected ? Hex8(*expected) : QStringLiteral("none")));
    if (value) {
        // Shown as 8 digits, typed back: the same address.
        const QString shown = rtl::IntToHex8(*value);
        FUZZ_CHECK(shown.size() == 8 && shown == AsciiUpper(shown), shown);
        FUZZ_CHECK(rtl::StrToInt(u'$' + shown) == value, shown);
        const QString padded = AsciiUpper(typed).rightJustified(8, u'0');
        FUZZ_CHECK(padded.right(8) == shown, QStringLiteral("%1 shows as %2").arg(typed, shown));
    }
    const auto wide = rtl::HexToUInt64(typed);
    const auto wideExpected = ExpectedHex64(typed);
    FUZZ_CHECK(wide == wideExpected, QStringLiteral("\"%1\" as 64 bits").arg(typed));
    if (wide) FUZZ_CHECK(rtl::HexToUInt64(rtl::IntToHex(*wide, 16)) == wide, rtl::IntToHex(*wide, 16));
}

// The file's size as the program was given it: the regime's test file.
void openFileOf(std::int64_t size)
{
    FuzzApp& app = FuzzApp::instance();
    if (app.mainWindow().file().isOpen() && app.mainWindow().file().size() == size) return;
    app.openSparseFile(size == SmallSize ? QStringLiteral("goto.bin") : QStringLiteral("goto-large.bin"), size);
}

void checkCommand(const QString& typed, std::int64_t fileSize)
{
    FuzzApp& app = FuzzApp::instance();
    openFileOf(fileSize);
    MainWindow& window = app.mainWindow();
    const std::int64_t before = window.file().pointer();
    app.platform.clearRecords();
    app.platform.inputAnswers.push_back(typed);
    window.goToAction()->trigger();

    // What the address is under the file's own rules, and how it shows.
    std::optional<std::int64_t> address;
    int digits = 8;
    if (fileSize < (std::int64_t(1) << 31)) {
        address = ExpectedHex(typed);
    } else {
        digits = 9;
        if (const auto wide = ExpectedHex64(typed)) address = std::int64_t(std::min<std::uint64_t>(*wide, INT64_MAX));
    }
    const QStringList messages = app.platform.messageTexts();
    FUZZ_CHECK(app.platform.exceptions.empty(), app.platform.exceptions.front());
    if (!address || *address < 0 || *address > fileSize) {
        const QString want = !address || *address < 0 ? QStringLiteral("Invalid file address!")
                                                       : QStringLiteral("Attempting to read beyond EOF...");
        FUZZ_CHECK(messages == QStringList{want}, messages.join(u'|'));
        FUZZ_CHECK(window.file().pointer() == before, QString::number(window.file().pointer(), 16));
    } else {
        FUZZ_CHECK(messages.isEmpty(), messages.join(u'|'));
        FUZZ_CHECK(window.file().pointer() == *address, QString::number(window.file().pointer(), 16));
        const QString shown = QString::number(*address, 16).toUpper().rightJustified(digits, u'0');
        const auto& lines = window.log().lines();
        FUZZ_CHECK(lines.size() >= 2 && lines[lines.size() - 2] == QStringLiteral("** Internal file pointer: ") + shown,
                   QStringLiteral("log"));
    }
    FUZZ_CHECK(window.file().bytes().position() == window.file().pointer(),
               QStringLiteral("position %1, pointer %2").arg(window.file().bytes().position()).arg(window.file().pointer()));
    FUZZ_CHECK(window.file().bytes().size() == fileSize, QStringLiteral("size %1").arg(window.file().bytes().size()));
}

} // namespace

FUZZ_INITIALIZE(FuzzApp::instance())

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const bool large = input.byte() & 1;
    const QString typed = input.text();
    checkConversion(typed);
    checkCommand(typed, large ? LargeSize : SmallSize);
    return 0;
}
