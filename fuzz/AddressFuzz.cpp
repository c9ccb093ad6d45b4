// Go to's address text: "$" in front of what the user typed, converted as a
// signed 32-bit integer, through the real command on an open file.

#include "FuzzSupport.h"
#include "app/main/ScreenLog.h"
#include "rtl/TextConv.h"

#include <QAction>

namespace {

constexpr int FileSize = 0x1234;

void checkConversion(const QString& typed)
{
    const auto value = rtl::StrToInt(u'$' + typed);
    const auto expected = ExpectedHex(typed);
    FUZZ_CHECK(value == expected, QStringLiteral("\"$%1\" gave %2, expected %3")
                                      .arg(typed, value ? Hex8(*value) : QStringLiteral("none"),
                                           expected ? Hex8(*expected) : QStringLiteral("none")));
    if (!value) return;
    // Shown as 8 digits, typed back: the same address.
    const QString shown = rtl::IntToHex8(*value);
    FUZZ_CHECK(shown.size() == 8 && shown == AsciiUpper(shown), shown);
    FUZZ_CHECK(rtl::StrToInt(u'$' + shown) == value, shown);
    const QString padded = AsciiUpper(typed).rightJustified(8, u'0');
    FUZZ_CHECK(padded.right(8) == shown, QStringLiteral("%1 shows as %2").arg(typed, shown));
}

void checkCommand(const QString& typed)
{
    FuzzApp& app = FuzzApp::instance();
    MainWindow& window = app.mainWindow();
    const std::int32_t before = window.file().pointer();
    app.platform.clearRecords();
    app.platform.inputAnswers.push_back(typed);
    window.goToAction()->trigger();

    const auto address = ExpectedHex(typed);
    const QStringList messages = app.platform.messageTexts();
    FUZZ_CHECK(app.platform.exceptions.empty(), app.platform.exceptions.front());
    if (!address || *address < 0 || *address > FileSize) {
        const QString want = !address || *address < 0 ? QStringLiteral("Invalid file address!")
                                                       : QStringLiteral("Attempting to read beyond EOF...");
        FUZZ_CHECK(messages == QStringList{want}, messages.join(u'|'));
        FUZZ_CHECK(window.file().pointer() == before, Hex8(window.file().pointer()));
    } else {
        FUZZ_CHECK(messages.isEmpty(), messages.join(u'|'));
        FUZZ_CHECK(window.file().pointer() == *address, Hex8(window.file().pointer()));
        const auto& lines = window.log().lines();
        FUZZ_CHECK(lines.size() >= 2 && lines[lines.size() - 2] == QStringLiteral("** Internal file pointer: ") + Hex8(*address),
                   QStringLiteral("log"));
    }
    FUZZ_CHECK(window.file().bytes().position() == window.file().pointer(),
               QStringLiteral("position %1, pointer %2").arg(window.file().bytes().position()).arg(window.file().pointer()));
    FUZZ_CHECK(window.file().bytes().size() == FileSize, QStringLiteral("size %1").arg(window.file().bytes().size()));
}

} // namespace

FUZZ_INITIALIZE(FuzzApp::instance().openFile(QStringLiteral("goto.bin"), QByteArray(FileSize, char(0xA5))))

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const QString typed = input.text();
    checkConversion(typed);
    checkCommand(typed);
    return 0;
}
