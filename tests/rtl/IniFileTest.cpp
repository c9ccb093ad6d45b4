// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/IniFile.h"
#include "support/Files.h"
#include "support/RandomBytes.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using rtl::IniFile;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString make(const QString& name, const QByteArray& bytes)
    {
        EXPECT_TRUE(WriteFile(dir.filePath(name), bytes)) << name.toStdString();
        return dir.filePath(name);
    }
    static QByteArray read(const QString& path) { return ReadFile(path, "<missing>"); }
    // Erases [MRUs] and writes the given values as F0, F1, ... as a save of
    // the recent-file list does.
    static void saveList(IniFile& ini, const QStringList& names)
    {
        ini.eraseSection("MRUs");
        for (int i = 0; i < names.size(); ++i) ini.writeString("MRUs", "F" + QString::number(i), names[i]);
        ini.updateFile();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(IniFileTest, TheMrusExampleRoundTripsWithItsCrlfLineEnds)
{
    const QByteArray text = "[MRUs]\r\nF0=C:\\X.BIN\r\nF1=C:\\Y.BIN\r\n";
    const QString p = make("Tolvex.INI", text);
    IniFile ini(p);
    EXPECT_EQ(ini.readSectionValues("MRUs"), QStringList({"F0=C:\\X.BIN", "F1=C:\\Y.BIN"}));
    saveList(ini, {"C:\\X.BIN", "C:\\Y.BIN"});
    EXPECT_EQ(read(p), text);
    EXPECT_EQ(IniFile(p).readSectionValues("mrus"), QStringList({"F0=C:\\X.BIN", "F1=C:\\Y.BIN"}));
}

TEST_F(IniFileTest, ASaveLeavesEverythingOutsideTheSectionByteIdentical)
{
    const QByteArray before = "; Tolvex settings\n"
                              "[Window]\n"
                              "Left=10\n"
                              "Top = 20 \n"
                              "\n";
    const QByteArray section = "[mrus]\n"
                               "F0=/old/a.bin\n"
                               "; a note inside the section\n"
                               "F1=/old/b.bin\n"
                               "F2=/old/c.bin\n";
    const QByteArray after = "\n"
                             "; the printer's own\n"
                             "[Printer]\n"
                             "Name=PDF\n"
                             "junk line without equals\n";
    const QString p = make("Tolvex.INI", before + section + after);

    IniFile ini(p);
    saveList(ini, {"/new/x.bin"});
    EXPECT_EQ(read(p), before + after + "[MRUs]\nF0=/new/x.bin\n");

    // A second save only replaces the section again: nothing else moves.
    IniFile again(p);
    saveList(again, {"/new/y.bin", "/new/x.bin"});
    EXPECT_EQ(read(p), before + after + "[MRUs]\nF0=/new/y.bin\nF1=/new/x.bin\n");

    // An empty list leaves the section erased, header and all.
    IniFile empty(p);
    saveList(empty, {});
    EXPECT_EQ(read(p), before + after);
}

TEST_F(IniFileTest, KeysComeInFileOrderOnePerKeyWithEmptyValuesDropped)
{
    struct Case {
        const char* text;
        QStringList values;
    };
    const Case cases[] = {
        {"[MRUs]\nF2=c\nf0=a\nZZ=z\n", {"F2=c", "f0=a", "ZZ=z"}},
        // The first line of a key counts, whatever its case; later ones are ignored.
        {"[MRUs]\nF0=a\nf0=again\nF1=b\n", {"F0=a", "F1=b"}},
        // An empty value gives no line, and a later value for it does not count either.
        {"[MRUs]\nF0=\nF1=b\nF0=late\n", {"F1=b"}},
        // Comments, blank lines, lines without "=" or without a key are ignored.
        {"[MRUs]\n; F0=x\n# F1=y\n\n   \nnoequals\n=nokey\nF2=c\n", {"F2=c"}},
        // Blanks around the key go; the value stays exactly as written.
        {"[MRUs]\n  F0 = a b \nF1=k=v\n", {"F0= a b ", "F1=k=v"}},
        // Sections are matched without case and with blanks inside the brackets.
        {"[ mRuS ]\nF0=a\n", {"F0=a"}},
        // Two sections of the same name count as one.
        {"[MRUs]\nF0=a\n[Other]\nF9=o\n[mrus]\nF1=b\nF0=dup\n", {"F0=a", "F1=b"}},
        // Lines before any header and other sections do not count; nor a header without "]".
        {"F0=outside\n[Other]\nF0=o\n[MRUs\nF1=b\n", {}},
        // CRLF, a file without a last line end, and a leading UTF-8 byte order mark.
        {"\xEF\xBB\xBF[MRUs]\r\nF0=/tmp/é\r\nF1=b", {"F0=/tmp/é", "F1=b"}},
        // Anywhere else a byte order mark is the character U+FEFF: part of a
        // key, and a line it starts is no header.
        {"[MRUs]\nF0=a\n\xEF\xBB\xBF" "F1=b\n\xEF\xBB\xBF[Other]\nF2=c\n", {"F0=a", QChar(0xFEFF) + QString("F1=b"), "F2=c"}},
        // Any white space is a blank: before a comment or a header, around a key.
        {"[Other]\nF0=o\n\v[MRUs]\n\f; F1=x\n\xC2\xA0# F2=y\n\xE3\x80\x80" "F3\t\xC2\xA0= c\n", {"F3= c"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const QString p = make("case.ini", c.text);
        EXPECT_EQ(IniFile(p).readSectionValues("MRUs"), c.values) << c.text;
    }
    EXPECT_EQ(IniFile(dir.filePath("missing.ini")).readSectionValues("MRUs"), QStringList());
}

TEST_F(IniFileTest, WritingAKeyReplacesItInPlaceOrAddsItAfterTheLastKey)
{
    const QString p = make("w.ini", "[S]\r\na=1\r\n; note\r\n\r\n[T]\r\nt=1");
    IniFile ini(p);
    ini.writeString("S", "b", "2");
    ini.writeString("s", "A", "3");
    ini.writeString("T", "u", "4");
    ini.writeString("New", "k", "v");
    ini.updateFile();
    EXPECT_EQ(read(p), "[S]\r\nA=3\r\nb=2\r\n; note\r\n\r\n[T]\r\nt=1\r\nu=4\r\n[New]\r\nk=v\r\n");
}

TEST_F(IniFileTest, GarbageAndBinaryFilesLoadAndTheirBytesSurviveASave)
{
    QByteArray garbage = RandomBytes(8192, 12345);
    // Stray CRs, NULs, an unclosed header, no last line end.
    garbage += QByteArrayLiteral("\r\r\n[\n]\n[]\n=\n==\n\0\0=\0\n[MRUs");
    garbage.replace("[MRUs]", "[MRUx]");
    const QString p = make("garbage.ini", garbage);

    IniFile ini(p);
    EXPECT_NO_THROW(ini.readSectionValues("MRUs"));
    saveList(ini, {"/a.bin"});
    const QByteArray saved = read(p);
    ASSERT_TRUE(saved.startsWith(garbage));
    EXPECT_EQ(IniFile(p).readSectionValues("MRUs"), QStringList({"F0=/a.bin"}));
}

TEST_F(IniFileTest, AFolderThatIsARegularFileGivesTheErrorNamingTheFile)
{
    const QString plain = make("plain", "not a folder");
    const QString p = plain + "/Tolvex.INI";
    IniFile ini(p);
    ini.writeString("MRUs", "F0", "/a.bin");
    try {
        ini.updateFile();
        FAIL() << "no error";
    } catch (const rtl::EIniFileException& e) {
        EXPECT_TRUE(e.message().contains(p)) << e.message().toStdString();
    }
    EXPECT_EQ(read(plain), "not a folder");
}

TEST_F(IniFileTest, AWriteFailingMidwayLeavesTheOldFileIntact)
{
    const QByteArray old = "[Keep]\nk=v\n[MRUs]\nF0=/old.bin\n";
    const QString p = make("Tolvex.INI", old);
    IniFile ini(p);
    ini.eraseSection("MRUs");
    for (int i = 0; i < 200; ++i) ini.writeString("MRUs", "F" + QString::number(i), QString(100, 'x'));

    // A file size limit stops root as well: the temporary file cannot grow
    // past 1 KiB, so the save fails after it has started writing.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    try {
        ini.updateFile();
    } catch (const rtl::EIniFileException& e) {
        error = e.message();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(error.contains(p)) << error.toStdString();
    EXPECT_EQ(read(p), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Tolvex.INI"})); // no temporary file left
}

TEST_F(IniFileTest, WhatCannotBeReadIsNeverReplaced)
{
    const QString folder = dir.filePath("folder.ini");
    QDir().mkpath(folder);
    const QString fifo = dir.filePath("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    for (const QString& p : {folder, fifo}) {
        IniFile ini(p); // a FIFO must not block the reading
        EXPECT_EQ(ini.readSectionValues("MRUs"), QStringList());
        ini.writeString("MRUs", "F0", "/a.bin");
        EXPECT_THROW(ini.updateFile(), rtl::EIniFileException) << p.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(IniFileTest, WhatTheFormatCannotHoldIsRefusedNamingTheFile)
{
    const QString p = make("Tolvex.INI", "[MRUs]\nF0=/a.bin\n");
    IniFile ini(p);
    const auto refused = [&](const QString& section, const QString& key, const QString& value) {
        try {
            ini.writeString(section, key, value);
        } catch (const rtl::EIniFileException& e) {
            EXPECT_TRUE(e.message().contains(p)) << e.message().toStdString();
            return true;
        }
        return false;
    };
    EXPECT_TRUE(refused("MRUs", "F1", "/a\nb.bin"));
    EXPECT_TRUE(refused("MRUs", "F1", "/a\rb.bin"));
    EXPECT_TRUE(refused("MRUs", "F=1", "x"));
    EXPECT_TRUE(refused("MRUs", "", "x"));
    EXPECT_TRUE(refused("MR]Us", "F1", "x"));
    EXPECT_TRUE(refused("", "F1", "x"));
    // White space of any kind around a name, and lone surrogates, which UTF-8 cannot carry.
    EXPECT_TRUE(refused("MRUs", QString(QChar(0x3000)) + "F1", "x"));
    EXPECT_TRUE(refused("MRUs\v", "F1", "x"));
    EXPECT_TRUE(refused("MRUs", "F1", QString("/a") + QChar(0xD800) + ".bin"));
    EXPECT_TRUE(refused("MRUs", QString("F") + QChar(0xDC00), "x"));
    EXPECT_TRUE(refused(QString("MR") + QChar(0xDBFF), "F1", "x"));
    EXPECT_FALSE(refused("MRUs", "F1", "/odd ;#[]=& name.bin"));
    EXPECT_FALSE(refused("MRUs", "F2", " /spaced name.bin "));
    ini.updateFile();
    EXPECT_EQ(read(p), "[MRUs]\nF0=/a.bin\nF1=/odd ;#[]=& name.bin\nF2= /spaced name.bin \n");
    EXPECT_EQ(IniFile(p).readSectionValues("MRUs"),
              QStringList({"F0=/a.bin", "F1=/odd ;#[]=& name.bin", "F2= /spaced name.bin "}));
}

TEST_F(IniFileTest, ANameWithoutAFolderLivesInTheConfigFolder)
{
    const QByteArray config = QFile::encodeName(dir.filePath("cfg/sub"));
    const QByteArray home = QFile::encodeName(dir.filePath("home"));
    const QByteArray relative = "relative/config";
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", config);
        EXPECT_EQ(IniFile::resolve("Tolvex.INI"), dir.filePath("cfg/sub/Tolvex.INI"));
        EXPECT_EQ(IniFile::resolve("/etc/x.ini"), "/etc/x.ini");
        EXPECT_EQ(IniFile::resolve("./x.ini"), "./x.ini");

        // Saving creates the missing folder.
        IniFile ini("Tolvex.INI");
        ini.writeString("MRUs", "F0", "/a.bin");
        ini.updateFile();
        EXPECT_EQ(read(dir.filePath("cfg/sub/Tolvex.INI")), "[MRUs]\nF0=/a.bin\n");
    }
    ScopedEnv homeEnv("HOME", home);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(IniFile::resolve("Tolvex.INI"), dir.filePath("home/.config/Tolvex.INI"));
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", relative); // not absolute: ignored
        EXPECT_EQ(IniFile::resolve("Tolvex.INI"), dir.filePath("home/.config/Tolvex.INI"));
    }
}

TEST_F(IniFileTest, NothingChangedWritesNothing)
{
    const QString p = dir.filePath("never.ini");
    IniFile ini(p);
    ini.eraseSection("MRUs"); // nothing to erase
    ini.updateFile();
    EXPECT_FALSE(QFile::exists(p));
}
