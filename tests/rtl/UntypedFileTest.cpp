// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/Errors.h"
#include "rtl/UntypedFile.h"
#include "support/Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

class UntypedFileTest : public ::testing::Test {
protected:
    // Returns the path of the new file. A failed write is reported by EXPECT, since gtest's ASSERT
    // macros can't be used in a function that returns a value.
    QString make(const QString& name, const QByteArray& bytes)
    {
        EXPECT_TRUE(WriteFile(dir.filePath(name), bytes)) << name.toStdString();
        return dir.filePath(name);
    }
    // Each test gets its own fixture object, and so its own folder, removed with its contents
    // afterwards; tests can therefore reuse the name a.bin.
    QTemporaryDir dir;
};

TEST_F(UntypedFileTest, ReadsSeeksAndWritesInPlace)
{
    const QString p = make("a.bin", QByteArray("0123456789"));
    rtl::UntypedFile f;
    f.open(p);
    EXPECT_EQ(f.size(), 10);
    char buf[4] = {};
    f.read(buf, 4);
    EXPECT_EQ(QByteArray(buf, 4), "0123");
    EXPECT_EQ(f.position(), 4);
    f.seek(8);
    // Two bytes at 8 end exactly at the size, 10, so this write stays within the file.
    f.write("XY", 2);
    EXPECT_EQ(f.position(), 10);
    f.seek(2);
    f.read(buf, 2);
    EXPECT_EQ(QByteArray(buf, 2), "23");
    f.close();
    // Read through a separate QFile after the close, so the check is on what reached the file and
    // not on anything f holds.
    QFile back(p);
    back.open(QIODevice::ReadOnly);
    EXPECT_EQ(back.readAll(), "01234567XY");
}

TEST_F(UntypedFileTest, ShortReadFailsAndWriteNeverExtends)
{
    const QString p = make("a.bin", QByteArray("0123"));
    rtl::UntypedFile f;
    f.open(p);
    char buf[8];
    f.seek(2);
    EXPECT_THROW(f.read(buf, 3), rtl::IoError);
    // Placed explicitly, so the write doesn't depend on where the failed read left the position.
    // Here 3 + 2 = 5 passes the size of 4, and the file must keep its 4 bytes.
    f.seek(3);
    EXPECT_THROW(f.write("AB", 2), rtl::IoError);
    f.close();
    EXPECT_EQ(QFileInfo(p).size(), 4);
}

TEST_F(UntypedFileTest, SeesBytesWrittenByOthersAfterASeek)
{
    const QString p = make("a.bin", QByteArray(100, 'a'));
    rtl::UntypedFile f;
    f.open(p);
    char buf[1];
    f.read(buf, 1);
    ASSERT_TRUE(OverwriteFile(p, 1, "b"));
    // The seek has to drop bytes read ahead: byte 1 may have been fetched as 'a' with the first
    // read, before it was overwritten.
    f.seek(1);
    f.read(buf, 1);
    EXPECT_EQ(buf[0], 'b');
}

TEST_F(UntypedFileTest, ReadSomeTakesWhatTheReadAheadHoldsThenReadsOnAndFailsAtTheEnd)
{
    const QString p = make("a.bin", QByteArray("0123456789"));
    rtl::UntypedFile f;
    f.open(p);
    char buf[16] = {};
    f.read(buf, 2); // the read-ahead now holds the whole file
    ASSERT_TRUE(OverwriteFile(p, 2, "ab"));
    // Eight bytes remain from position 2, so asking for 16 gives a short count, where read would
    // throw. Only finding no byte at all is an error.
    EXPECT_EQ(f.readSome(buf, 16), 8);
    EXPECT_EQ(QByteArray(buf, 8), "23456789"); // as read ahead
    EXPECT_EQ(f.position(), 10);
    EXPECT_THROW(f.readSome(buf, 1), rtl::IoError); // at the end
    EXPECT_EQ(f.position(), 10);
    f.seek(1);
    EXPECT_EQ(f.readSome(buf, 3), 3);
    EXPECT_EQ(QByteArray(buf, 3), "1ab"); // from the disk
    EXPECT_EQ(f.position(), 4);
}

TEST_F(UntypedFileTest, RefusesWhatIsNotAWritableRegularFile)
{
    const QString ro = make("ro.bin", "x");
    ::chmod(ro.toLocal8Bit().constData(), 0444);
    const QString fifo = dir.filePath("fifo");
    ::mkfifo(fifo.toLocal8Bit().constData(), 0666);
    // /dev/null can be opened for writing, so permissions alone don't rule it out: the kind of
    // file has to be checked too.
    for (const QString& p : {dir.filePath("missing"), dir.path(), ro, fifo, QStringLiteral("/dev/null"), QString()}) {
        rtl::UntypedFile f;
        EXPECT_THROW(f.open(p), rtl::IoError) << p.toStdString();
        EXPECT_FALSE(f.isOpen());
    }
    // On a file never opened, close throws just as seek does, so callers can't close blindly.
    rtl::UntypedFile closed;
    EXPECT_THROW(closed.seek(0), rtl::IoError);
    EXPECT_THROW(closed.close(), rtl::IoError);
}

TEST_F(UntypedFileTest, ErrorTextsAreFrench)
{
    rtl::UntypedFile f;
    try {
        f.open(dir.filePath("missing"));
        // Reached only if open didn't throw; it fails the test and returns from it.
        FAIL();
    } catch (const rtl::IoError& e) {
        EXPECT_TRUE(e.message().startsWith("Fichier introuvable")) << e.message().toStdString();
    }
    try {
        f.open(dir.path());
        FAIL();
    } catch (const rtl::IoError& e) {
        EXPECT_TRUE(e.message().contains("dossier")) << e.message().toStdString();
    }
}
