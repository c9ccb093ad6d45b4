// Faults the fuzz targets (fuzz/) found, each kept as the smallest case.

#include "IniFile.h"

#include <QFile>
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
