// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Faults the fuzz targets (fuzz/) found, each kept as the smallest case.

#include "support/Fixture.h"
#include "cli/CommandLine.h"
#include "rtl/IniFile.h"
#include "app/print/PrintRangeDialog.h"
#include "support/Files.h"
#include "support/Controls.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An INI file "t.ini" in the folder holding exactly these bytes.
QString writeIni(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath("t.ini");
    if (!WriteFile(path, bytes)) ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

} // namespace

// A last line without a line end whose text ends in a bare CR: the line end a
// write adds after it must not join that CR into a CRLF, which would cut the
// CR off the line's value. Both ways a write adds a line after it.
TEST(FuzzRegression, IniLastLineEndingInCarriageReturnKeepsItsValue)
{
    struct Case {
        const char* file;
        const char* section; // written: a new key in it
    };
    const Case cases[] = {
        {"[Other]\nF0=ab\r", "MRUs"},        // a new section after it
        {"[Other]\nF0=ab\r", "Other"},       // a new key after it in its section
        {"[Other]\r\nF0=ab\r", "MRUs"},      // in a CRLF file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        const QString path = writeIni(dir, c.file);
        {
            rtl::IniFile ini(path);
            ASSERT_EQ(ini.readSectionValues("Other"), QStringList{"F0=ab\r"});
            ini.writeString(c.section, "F1", "x");
            ini.updateFile();
        }
        const rtl::IniFile again(path);
        EXPECT_EQ(again.readSectionValues("Other").value(0), "F0=ab\r");
        EXPECT_TRUE(ReadFile(path, "<missing>").startsWith(c.file)) << ReadFile(path, "<missing>").toStdString();
        EXPECT_TRUE(again.readSectionValues(c.section).contains("F1=x"));
    }
}

// Each key of a section written again with the value it has: the section
// reads back the same, and the file changes only where the writer put a line.
// A byte order mark starting a line after the first is the character U+FEFF
// (a key may start with it), and blanks other than space and tab at the start
// of a line are blanks: no key read starts with ";", "#" or "[".
TEST(FuzzRegression, IniKeysWrittenBackWithTheirValuesReadTheSame)
{
    const auto bytes = [](const auto& literal) { return QByteArray(literal, sizeof literal - 1); };
    const QString bom(QChar(0xFEFF));
    struct Case {
        QByteArray file;
        QStringList values; // of [S]
        QByteArray saved;
    };
    const Case cases[] = {
        // As the fuzzer found it: the key stands in the second [S], with a
        // blank, U+FEFF and a blank before it, so it is added to the first;
        // the value's invalid byte 0xFE reads, and is written, as U+FFFD.
        {bytes(";S]\n#kea\n[S]\nnt\n[S]zKy \t=  s]\n \xEF\xBB\xBF F0 \t=  sp[\0\0\xFElu=0+\n"),
         {bom + QString::fromUtf8(bytes(" F0=  sp[\0\0\xEF\xBF\xBDlu=0+"))},
         bytes(";S]\n#kea\n[S]\nnt\n\xEF\xBB\xBF F0=  sp[\0\0\xEF\xBF\xBDlu=0+\n"
               "[S]zKy \t=  s]\n \xEF\xBB\xBF F0 \t=  sp[\0\0\xFElu=0+\n")},
        // U+FEFF starting a key's line, and a header's: that one is no header.
        {bytes("[S]\n\xEF\xBB\xBF" "k=v\n[T]\n\xEF\xBB\xBF[S]\nk=w\n"), {bom + "k=v"},
         bytes("[S]\n\xEF\xBB\xBF" "k=v\n[T]\n\xEF\xBB\xBF[S]\nk=w\n")},
        // The file's own byte order mark is the one before the header; the one
        // before the key is U+FEFF.
        {bytes("\xEF\xBB\xBF[S]\r\n\xEF\xBB\xBF" "F0=a\r\n"), {bom + "F0=a"},
         bytes("\xEF\xBB\xBF[S]\r\n\xEF\xBB\xBF" "F0=a\r\n")},
        // Vertical tab, form feed, no-break space and ideographic space are blanks.
        {bytes("[S]\n\v;k=1\n\f#k=2\n\xC2\xA0[k=3\n\xE3\x80\x80k\xC2\xA0=\v4\n"), {"k=\v4"},
         bytes("[S]\n\v;k=1\n\f#k=2\n\xC2\xA0[k=3\nk=\v4\n")},
        // NUL and other control characters are characters of keys and values.
        {bytes("[S]\r\nk\0ey=v\0al\x01\r\n\x1F" "k=\x7F\0\r\n"),
         {QString::fromUtf8(bytes("k\0ey=v\0al\x01")), QString::fromUtf8(bytes("\x1F" "k=\x7F\0"))},
         bytes("[S]\r\nk\0ey=v\0al\x01\r\n\x1F" "k=\x7F\0\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toHex(' ').toStdString());
        QTemporaryDir dir;
        const QString path = writeIni(dir, c.file);
        rtl::IniFile ini(path);
        const QStringList values = ini.readSectionValues("S");
        EXPECT_EQ(values, c.values);
        try {
            for (const QString& line : values) {
                const qsizetype eq = line.indexOf(u'=');
                ini.writeString("S", line.left(eq), line.mid(eq + 1));
            }
            ini.updateFile();
        } catch (const rtl::EIniFileException& e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        EXPECT_EQ(ReadFile(path, "<missing>"), c.saved);
        EXPECT_EQ(rtl::IniFile(path).readSectionValues("S"), values);
    }
}

// The print dialog's addresses are hexadecimal digits of either case: a
// character whose Unicode upper case happens to be digits (the "ff" ligature,
// U+FB00, upper-cases to "FF") is no address, at either end.
class FuzzRegressionPrint : public TolvexTest {
protected:
    FuzzRegressionPrint() { qunsetenv("TOLVEX_PRINT_PDF"); } // the recording printer
};

TEST_F(FuzzRegressionPrint, PrintDialogTakesNoLigatureForHexadecimalDigits)
{
    open(writeFile("data.bin", counting(0x400)));
    struct Case {
        QString from;
        QString to;
        bool accepted;
    };
    const Case cases[] = {
        {QString(QChar(0xFB00)), "3FF", false},
        {"0", QString(QChar(0xFB00)), false},
        {"ff", "Eof", true}, // the same typed as letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toStdString() + " to " + c.to.toStdString());
        platform.clearRecords();
        bool closed = false;
        platform.modalScripts.push_back([&](ModalDialog& dialog) {
            auto& d = static_cast<PrintRangeDialog&>(dialog);
            Field(d, "fromEdit")->setText(c.from);
            Field(d, "toEdit")->setText(c.to);
            QTest::mouseClick(Button(d, "okButton"), Qt::LeftButton);
            closed = !d.isVisible();
        });
        mainWindow().printAction()->trigger();
        EXPECT_EQ(closed, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(platform.messageTexts().isEmpty());
            EXPECT_EQ(windows->printRangeDialog->from(), 0xFF);
            EXPECT_EQ(windows->printRangeDialog->to(), 0x3FF);
        } else {
            EXPECT_EQ(platform.messageTexts(), QStringList{"Invalid file address!"});
        }
    }
}

// An unknown option quoted in the error may hold a line break or another
// control character: the error stays one line, and the usage follows it.
TEST(FuzzRegression, AnUnknownOptionWithALineBreakKeepsTheErrorOnOneLine)
{
    const CommandLine line = ParseCommandLine({"tolvex", "-a\nb", "-\x01"}, "/");
    ASSERT_EQ(line.action, CommandLine::Action::Refuse);
    const QStringList lines = line.standardError.split(u'\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "tolvex: Unknown options: a\\x0Ab, \\x01.");
    EXPECT_EQ(lines[1], "Try 'tolvex --help' for more information.");
}
