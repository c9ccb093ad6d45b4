// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Files at the size boundaries of addresses, sparse so that they take no
// room: 2 GiB - 1 to 1 TiB, through the real main window and its dialogs.
#include "support/DialogInput.h"
#include "support/EditDialogTest.h"
#include "support/PdfText.h"
#include "support/Files.h"
#include "support/Controls.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

namespace {

constexpr std::int64_t TwoGiB = std::int64_t(1) << 31;
constexpr std::int64_t FourGiB = std::int64_t(1) << 32;
// Data with a hole on either side, well clear of the blocks around 4 GiB.
constexpr std::int64_t DataAt = FourGiB + 0x10000;
constexpr std::int64_t DataLength = 0x1000; // one block: the hole starts right after it

const QString InvalidAddress = QStringLiteral("Invalid file address!");
const QString BeyondEof = QStringLiteral("Attempting to read beyond EOF...");
const QStringList EndBlock = {" ", " ", "** END-OF-FILE **", " "};

struct SizeRow {
    const char* name;
    std::int64_t size;
    int digits;          // of every address of the file
    const char* sizeText;
    // An item above 4 GiB written and undone with "Edit file" (no type: none).
    std::optional<EditType> editType = {};
    std::int64_t editAt = 0;
    const char* editShown = "";
    const char* editTyped = "";
    QByteArray editWritten = {};
};

// A failing row names itself rather than dumping its bytes.
void PrintTo(const SizeRow& row, std::ostream* out)
{
    *out << row.name;
}

// Bytes 40h to 7Eh over and over: no zero, so both ends of the data meet a hole.
QByteArray holeData()
{
    QByteArray bytes(DataLength, '\0');
    for (int i = 0; i < DataLength; ++i) bytes[i] = char(0x40 + i % 0x3F);
    return bytes;
}

// The bytes written into a sparse file of `size` bytes, later ones over
// earlier ones; every other byte is zero.
FilePieces writtenPieces(std::int64_t size)
{
    FilePieces pieces{{size - 1, "Z"}};
    if (size > FourGiB) // a text across 4 GiB, 3 bytes below it
        pieces.emplace_back(FourGiB - 3, QByteArray("Straddle").left(int(std::min<std::int64_t>(8, size - FourGiB + 3))));
    if (size >= FourGiB + 0x23) // a word (1234h) between sentinels
        pieces.emplace_back(FourGiB + 0x1F, QByteArray("\xA5\x34\x12\xA5"));
    if (size >= DataAt + DataLength + 2) pieces.emplace_back(DataAt, holeData());
    return pieces;
}

QByteArray expectedBytes(std::int64_t size, std::int64_t from, std::int64_t count)
{
    QByteArray bytes(int(count), '\0');
    for (const auto& [at, piece] : writtenPieces(size))
        for (int i = 0; i < piece.size(); ++i)
            if (at + i >= from && at + i < from + count) bytes[int(at + i - from)] = piece[i];
    return bytes;
}

QString hexAddress(std::int64_t address, int digits)
{
    return QString::number(quint64(address), 16).toUpper().rightJustified(digits, u'0');
}

QChar shownChar(char byte)
{
    const auto b = std::uint8_t(byte);
    return b >= 32 && b <= 126 ? QChar(char16_t(b)) : QChar(u'.');
}

// A dump line: the address, "HH " per byte, blanks up to the character
// column (61 with 8 digits, one further per extra digit), the characters.
QString dumpLine(std::int64_t address, int digits, const QByteArray& bytes)
{
    QString line = hexAddress(address, digits) + QStringLiteral(":  ");
    for (char b : bytes) line += hexAddress(std::uint8_t(b), 2) + u' ';
    line = line.leftJustified(digits + 53);
    for (char b : bytes) line += shownChar(b);
    return line;
}

// What Go to does with typed digits: below 2 GiB at most 8 significant
// digits and 80000000 and over refused; from 2 GiB up to 16, unsigned;
// past the size beyond the end.
struct GoToResult {
    std::int64_t address = -1;
    QString warning;
};

GoToResult expectedGoTo(const QString& typed, std::int64_t size)
{
    QString significant = typed;
    while (significant.startsWith(u'0')) significant.remove(0, 1);
    const bool wide = size >= TwoGiB;
    if (significant.size() > (wide ? 16 : 8)) return {-1, InvalidAddress};
    const quint64 value = significant.isEmpty() ? 0 : significant.toULongLong(nullptr, 16);
    if (!wide && value >= 0x80000000u) return {-1, InvalidAddress};
    if (value > quint64(size)) return {-1, BeyondEof};
    return {std::int64_t(value), {}};
}

void press(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class LargeFileTest : public EditDialogTest, public ::testing::WithParamInterface<SizeRow> {
protected:
    LargeFileTest() { qputenv("TOLVEX_PRINT_PDF", pdf.toLocal8Bit()); }
    ~LargeFileTest() override { qunsetenv("TOLVEX_PRINT_PDF"); }

    std::int64_t size() const { return GetParam().size; }
    QString address(std::int64_t a) const { return hexAddress(a, GetParam().digits); }
    QString line(std::int64_t at, std::int64_t count) const
    {
        return dumpLine(at, GetParam().digits, expectedBytes(size(), at, count));
    }

    // The file's bytes as another program reads them.
    QByteArray readBack(std::int64_t from, std::int64_t count) const
    {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(from)) return {};
        return f.read(count);
    }
    // The bytes around [at, at + count) must be the written ones with `changed` at `at`.
    void expectAround(std::int64_t at, const QByteArray& changed, const char* when) const
    {
        const std::int64_t from = at - 8;
        const std::int64_t count = std::min<std::int64_t>(at + changed.size() + 8, size()) - from;
        QByteArray expected = expectedBytes(size(), from, count);
        expected.replace(int(at - from), int(changed.size()), changed);
        EXPECT_EQ(readBack(from, count).toHex(' ').toStdString(), expected.toHex(' ').toStdString()) << when;
        EXPECT_EQ(QFileInfo(name).size(), size()) << when;
    }

    // Typed addresses and what Go to does with each.
    void goToEveryBoundary()
    {
        const QString pastEnd = size() >= TwoGiB ? hexAddress(size() + 1, 16) : address(size() + 1);
        const QStringList typed = {address(size() - 1), address(size()), pastEnd, "80000000", "100000000",
                                   "FFFFFFFFFFFFFFFF", "0FFFFFFFFFFFFFFFF", "10000000000000000"};
        for (const QString& t : typed) {
            SCOPED_TRACE("Go to " + t.toStdString());
            const GoToResult expected = expectedGoTo(t, size());
            const std::int64_t pointerBefore = mainWindow().file().pointer();
            const QStringList logBefore = log();
            platform.clearRecords();
            goTo(t);
            if (expected.warning.isEmpty()) {
                EXPECT_TRUE(platform.messages.empty());
                EXPECT_EQ(log(), logBefore + QStringList({"** Internal file pointer: " + address(expected.address), ""}));
                EXPECT_EQ(mainWindow().file().pointer(), expected.address);
            } else {
                EXPECT_EQ(platform.messageTexts(), QStringList{expected.warning});
                if (!platform.messages.empty()) {
                    EXPECT_EQ(platform.messages[0].kind, AlertKind::Warning);
                }
                EXPECT_EQ(log(), logBefore);
                EXPECT_EQ(mainWindow().file().pointer(), pointerBefore);
            }
            EXPECT_EQ(mainWindow().file().bytes().position(), mainWindow().file().pointer());
        }
    }

    // Next 256 bytes from `at`: the lines, then the end block with its beep.
    void next256From(std::int64_t at, const QStringList& lines)
    {
        goTo(address(at));
        mainWindow().clearScreenAction()->trigger();
        platform.clearRecords();
        mainWindow().dumpNext256Action()->trigger();
        EXPECT_EQ(log(), lines + EndBlock);
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(platform.beeps.size(), 1u);
        EXPECT_EQ(mainWindow().file().pointer(), size());
    }

    // "Edit file" and "Patch strings" opened on the last byte.
    void dialogsShowTheLastByteAddress()
    {
        goTo(address(size() - 1));
        edit([&](EditDialog& d) {
            EXPECT_EQ(Label(d, "addressLabel")->text(), address(size() - 1));
            click(Button(d, "exitButton"));
        });
        ShowPatchStrings(platform, mainWindow(), [&](PatchStringsDialog& d) {
            EXPECT_EQ(Label(d, "addressLabel")->text(), address(size() - 1));
            EXPECT_EQ(Field(d, "textEdit")->text(), QString(shownChar(expectedBytes(size(), size() - 1, 1)[0])));
            press(Button(d, "quitButton"));
        });
        EXPECT_EQ(mainWindow().file().pointer(), size());
    }

    // The Print dialog offers the range from the pointer to the last byte.
    void printDefaults()
    {
        QString from, to;
        platform.modalScripts.push_back([&](ModalDialog& shown) {
            auto& d = static_cast<PrintRangeDialog&>(shown);
            from = Field(d, "fromEdit")->text();
            to = Field(d, "toEdit")->text();
        });
        mainWindow().printAction()->trigger();
        EXPECT_EQ(from, address(mainWindow().file().pointer()));
        EXPECT_EQ(to, address(size() - 1));
    }

    // Find from the pointer: the match's address in the log, the pointer on it.
    void findAt(const FindInput& input, std::int64_t match)
    {
        SCOPED_TRACE("Find " + input.text.toStdString());
        platform.clearRecords();
        EXPECT_FALSE(FindWith(platform, mainWindow(), input));
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(log().mid(log().size() - 2), QStringList({"** Found at " + address(match), ""}));
        EXPECT_EQ(mainWindow().file().pointer(), match);
    }

    // The row's item read, written, the file read back, then undone.
    void editAbove4GiB()
    {
        const SizeRow& row = GetParam();
        const QByteArray original = expectedBytes(size(), row.editAt, row.editWritten.size());
        goTo(address(row.editAt));
        platform.clearRecords();
        edit([&](EditDialog& d) {
            EXPECT_EQ(Label(d, "addressLabel")->text(), address(row.editAt));
            select(row.editType.value());
            EXPECT_EQ(valueText(), row.editShown);
            type(row.editTyped);
            click(Button(d, "patchButton"));
            expectAround(row.editAt, row.editWritten, "after the write");
            EXPECT_EQ(Label(d, "addressLabel")->text(), address(row.editAt + row.editWritten.size()));
            click(Button(d, "undoButton"));
            expectAround(row.editAt, original, "after the undo");
            EXPECT_EQ(Label(d, "addressLabel")->text(), address(row.editAt));
            click(Button(d, "exitButton"));
        });
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_TRUE(platform.exceptions.empty());
    }

    // A window from 3 bytes below 4 GiB: one character changed on each side.
    void patchStringsAcross4GiB()
    {
        const std::int64_t at = FourGiB - 3;
        const int length = int(std::min<std::int64_t>(40, size() - at));
        const QByteArray original = expectedBytes(size(), at, length);
        QByteArray patched = original;
        patched[0] = '<';
        patched[3] = '>'; // at 4 GiB
        goTo(address(at));
        platform.clearRecords();
        ShowPatchStrings(platform, mainWindow(), [&](PatchStringsDialog& d) {
            EXPECT_EQ(Label(d, "addressLabel")->text(), address(at));
            ASSERT_EQ(d.windowLength(), length);
            Overtype(d, 0, QStringLiteral("<"));
            Overtype(d, 3, QStringLiteral(">"));
            press(Button(d, "patchButton"));
            expectAround(at, patched, "after the patch");
            press(Button(d, "undoButton"));
            expectAround(at, original, "after the undo");
            press(Button(d, "quitButton"));
        });
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_TRUE(platform.exceptions.empty());
    }

    // Lines from 20h below 4 GiB to 20h above it (or the end), as a PDF.
    void printAcross4GiB()
    {
        const std::int64_t from = FourGiB - 0x20;
        const std::int64_t to = std::min(size() - 1, FourGiB + 0x1F);
        platform.clearRecords();
        PrintRange(platform, mainWindow(), address(from), address(to));
        ASSERT_TRUE(platform.exceptions.empty()) << platform.exceptions.front().toStdString();
        EXPECT_EQ(mainWindow().file().pointer(), to + 1);
        EXPECT_EQ(mainWindow().statusText(), "  Printed to " + pdf);
        QStringList expected = {name, "", GetParam().sizeText, ""};
        for (std::int64_t at = from; at <= to; at += 16) expected << line(at, std::min<std::int64_t>(16, to + 1 - at));
        const QStringList pages = PdfPages(pdf);
        ASSERT_EQ(pages.size(), 2); // one page, ended by a form feed
        EXPECT_EQ(Undent(pages[0].split(u'\n')).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    }

    const QString pdf = path("listing.pdf");
    const QString name = path("large.bin");
};

TEST_P(LargeFileTest, AddressesTakeTheDigitsOfTheSizeInEveryCommand)
{
    if (!MakeSparse(name, size())) GTEST_SKIP() << "this file system refuses a sparse file of " << size() << " bytes";
    ASSERT_TRUE(MakeSparse(name, size(), writtenPieces(size())));
    ASSERT_EQ(QFileInfo(name).size(), size());
    open(name);
    ASSERT_EQ(mainWindow().file().size(), size());
    EXPECT_EQ(log(), (QStringList{"", GetParam().sizeText, ""}));
    EXPECT_EQ(mainWindow().statusText(), QStringLiteral("  ") + GetParam().sizeText);
    printDefaults();
    mainWindow().rewindAction()->trigger();
    EXPECT_EQ(log().mid(log().size() - 2), QStringList({"** Internal file pointer: " + address(0), " "}));

    goToEveryBoundary();
    dialogsShowTheLastByteAddress();
    {
        SCOPED_TRACE("Next 256 bytes from the last byte");
        next256From(size() - 1, {line(size() - 1, 1)});
    }
    {
        SCOPED_TRACE("Next 256 bytes from the end");
        next256From(size(), {address(size()) + QStringLiteral(":  ").leftJustified(53)});
    }

    if (size() <= FourGiB) return;
    mainWindow().rewindAction()->trigger();
    const auto straddling = expectedBytes(size(), FourGiB - 3, std::min<std::int64_t>(8, size() - FourGiB + 3));
    findAt({QString::fromLatin1(straddling)}, FourGiB - 3);
    if (size() >= DataAt + DataLength + 2) {
        // The last zeros of a hole and the first data bytes, then the last
        // data bytes and the first zeros of the next hole.
        const QByteArray data = holeData();
        findAt({QString::fromLatin1("0000" + data.left(2).toHex()), true}, DataAt - 2);
        findAt({QString::fromLatin1(data.right(2).toHex() + "0000"), true}, DataAt + DataLength - 2);
    }
    editAbove4GiB();
    patchStringsAcross4GiB();
    printAcross4GiB();
}

INSTANTIATE_TEST_SUITE_P(, LargeFileTest,
    ::testing::Values(
        SizeRow{"TwoGiBLessOne", 0x7FFFFFFF, 8, "File size: 2147483647 (7FFFFFFF)"},
        SizeRow{"TwoGiB", 0x80000000, 8, "File size: 2147483648 (80000000)"},
        SizeRow{"FourGiBLessOne", 0xFFFFFFFF, 8, "File size: 4294967295 (FFFFFFFF)"},
        SizeRow{"FourGiB", 0x100000000, 9, "File size: 4294967296 (100000000)"},
        // Its only byte above 4 GiB is the last, the "a" of "Stra".
        SizeRow{"FourGiBPlusOne", 0x100000001, 9, "File size: 4294967297 (100000001)", EditType::Byte, FourGiB,
                "97", "200", QByteArray("\xC8")},
        SizeRow{"OneTiB", 0x10000000000, 11, "File size: 1099511627776 (10000000000)", EditType::Word,
                FourGiB + 0x20, "4660", "48879", QByteArray("\xEF\xBE")}),
    [](const ::testing::TestParamInfo<SizeRow>& info) { return std::string(info.param.name); });
