// Faults the fuzz targets (fuzz/) found, each kept as the smallest case.

#include "Fixture.h"
#include "app/CommandLine.h"
#include "rtl/IniFile.h"
#include "app/PrintDlg.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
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
        const QString path = dir.filePath("t.ini");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        {
            rtl::IniFile ini(path);
            ASSERT_EQ(ini.readSectionValues("Other"), QStringList{"F0=ab\r"});
            ini.writeString(c.section, "F1", "x");
            ini.updateFile();
        }
        const rtl::IniFile again(path);
        EXPECT_EQ(again.readSectionValues("Other").value(0), "F0=ab\r");
        EXPECT_TRUE(readAll(path).startsWith(c.file)) << readAll(path).toStdString();
        EXPECT_TRUE(again.readSectionValues(c.section).contains("F1=x"));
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
            auto& d = static_cast<TPrintDialog&>(dialog);
            d.Edit1->setText(c.from);
            d.Edit2->setText(c.to);
            QTest::mouseClick(d.OKButton, Qt::LeftButton);
            closed = !d.isVisible();
        });
        form().IDM_PRINT->trigger();
        EXPECT_EQ(closed, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(platform.messageTexts().isEmpty());
            EXPECT_EQ(form().PrintFrom, 0xFF);
            EXPECT_EQ(form().PrintTo, 0x3FF);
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
    EXPECT_EQ(lines[1], "Usage: tolvex [options] [FILE]");
}
