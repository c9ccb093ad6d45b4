// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// A history follows its file whatever name reaches it (a symbolic link on the
// way, a rename, a remount) and is never offered for another medium; a
// history an earlier version kept under the file's name is still found.
#include "support/HistoryTest.h"
#include "support/LoopDevice.h"
#include "support/Files.h"
#include "support/Controls.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

using loopdev::LoopDevice;
using loopdev::Mounted;
using loopdev::Outcome;
using loopdev::runTool;
using loopdev::tool;

class HistoryIdentityTest : public HistoryTest {
protected:
    // The names each row was written under, top first ("" where the name
    // the file is open under now).
    static QStringList names(HistoryDialog& d)
    {
        QStringList all;
        for (int r = 0; r < Named<QTreeWidget>(d, "list")->topLevelItemCount(); ++r)
            all << Named<QTreeWidget>(d, "list")->topLevelItem(r)->text(HistoryDialog::NameColumn);
        return all;
    }

    // An ext4 image of the test's own, empty.
    QString makeImage(const QString& name)
    {
        const QString image = writeFile(name, QByteArray());
        if (!QFile::resize(image, 16 * 1024 * 1024)) return {};
        const QString mkfs = tool(QStringLiteral("mkfs.ext4"));
        if (mkfs.isEmpty() || !runTool(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), image}).succeeded()) return {};
        return image;
    }
};

// Through a symbolic link to its folder, then by its real name, then renamed:
// one history, each write listed with the name it was made under where that
// is not the name of today.
TEST_F(HistoryIdentityTest, OneHistoryWhateverNameReachesTheFile)
{
    const QString real = path(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    const QString link = path(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()), 0);
    original_ = counting(64);
    writeFile(QStringLiteral("real/a.bin"), original_);

    const QString throughLink = link + QStringLiteral("/a.bin");
    open(throughLink);
    ASSERT_TRUE(write(4, "A", "Edit"));
    const QString byRealName = real + QStringLiteral("/a.bin");
    open(byRealName);
    ASSERT_TRUE(write(5, "B", "Edit"));
    const QString renamed = real + QStringLiteral("/b.bin");
    ASSERT_EQ(::rename(QFile::encodeName(byRealName).constData(), QFile::encodeName(renamed).constData()), 0);
    open(renamed);
    ASSERT_TRUE(write(6, "C", "Edit"));
    platform.clearRecords();

    showHistory([&](HistoryDialog& d) {
        EXPECT_EQ(states(d), (QStringList{"written", "written", "written"}));
        EXPECT_EQ(names(d), (QStringList{"", byRealName, throughLink}));
        platform.questionAnswers.push_back(true); // the newer writes go with it
        putBack(d, 2);
    });
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(ReadFile(renamed), original_);
    EXPECT_EQ(QDir(stateFolder() + QStringLiteral("/tolvex/history")).entryList(QDir::Files).size(), 1);

    const ScopedEnv zone("TZ", ZoneText);
    const std::vector<HistoryEntry> entries = historyOf(renamed);
    ASSERT_EQ(entries.size(), 6u);
    const HistoryReport report = HistoryOf(renamed);
    const QStringList lines = report.standardOutput.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    const auto putBackAt = [&](std::size_t i) { return QStringLiteral("put back ") + zoneTime(entries[i].time); };
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Edit  %1  (as \"%2\")").arg(putBackAt(5), throughLink))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Edit  %1  (as \"%2\")").arg(putBackAt(4), byRealName))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("  Edit  ") + putBackAt(3))) << lines[2].toStdString();
}

// A file on an ext4 image keeps its history after the file system is
// unmounted, its loop device detached, and both made again elsewhere.
TEST_F(HistoryIdentityTest, AHistoryOutlivesAnUnmountAndAMountAgain)
{
    const QString image = makeImage(QStringLiteral("fs.img"));
    if (image.isEmpty()) GTEST_SKIP() << "no ext4 image can be made here";
    const QString first = path(QStringLiteral("first")), second = path(QStringLiteral("second"));
    original_ = counting(64);
    {
        LoopDevice loop;
        if (const QString why = loop.attach(image); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
        Mounted mounted;
        if (const QString why = mounted.mount(loop.name(), first); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(WriteFile(first + QStringLiteral("/data.bin"), original_));
        open(first + QStringLiteral("/data.bin"));
        ASSERT_TRUE(write(4, "A", "Edit"));
        mainWindow().file().close();
        ASSERT_TRUE(mounted.unmount());
        ASSERT_TRUE(loop.detach());
    }
    // Another device first, so that the image may come back at another number.
    const QString spacer = makeImage(QStringLiteral("spacer.img"));
    LoopDevice taken;
    ASSERT_TRUE(taken.attach(spacer).isEmpty());
    LoopDevice loop;
    ASSERT_TRUE(loop.attach(image).isEmpty());
    Mounted mounted;
    ASSERT_TRUE(mounted.mount(loop.name(), second).isEmpty());
    const QString file = second + QStringLiteral("/data.bin");
    open(file);
    platform.clearRecords();
    showHistory([&](HistoryDialog& d) {
        EXPECT_EQ(states(d), QStringList{"written"});
        putBack(d, 0);
    });
    EXPECT_EQ(ReadFile(file), original_);
    mainWindow().file().close();
    EXPECT_TRUE(mounted.unmount());
    EXPECT_TRUE(loop.detach());
    EXPECT_TRUE(taken.detach());
}

// A write to image X through a loop device; X detached and image Y, a copy
// of X made after the write, attached at the same device: Y is not offered
// X's history, and Put back cannot write X's old byte into Y.
TEST_F(HistoryIdentityTest, ALoopDeviceOverAnotherImageIsNotOfferedTheFirstImagesHistory)
{
    const QByteArray bytes = counting(64 * 1024);
    const QString x = writeFile(QStringLiteral("x.img"), bytes);
    QString device;
    {
        LoopDevice loop;
        if (const QString why = loop.attach(x); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
        device = loop.name();
        open(device);
        ASSERT_TRUE(write(0x10, "Z", "Edit"));
        ASSERT_EQ(historyOf(device).size(), 1u);
        mainWindow().file().close();
        ASSERT_TRUE(loop.detach());
    }
    const QString y = writeFile(QStringLiteral("y.img"), ReadFile(x));
    LoopDevice loop;
    ASSERT_TRUE(loop.attach(y).isEmpty());
    open(loop.name());
    platform.clearRecords();
    showHistory([&](HistoryDialog& d) {
        EXPECT_EQ(Named<QTreeWidget>(d, "list")->topLevelItemCount(), 0) << "at " << device.toStdString();
    });
    EXPECT_EQ(HistoryOf(loop.name()).exitCode, 1);
    EXPECT_EQ(ReadFile(y).at(0x10), 'Z');
    mainWindow().file().close();

    // X again, wherever it comes: its own history.
    ASSERT_TRUE(loop.detach());
    ASSERT_TRUE(loop.attach(x).isEmpty());
    EXPECT_EQ(historyOf(loop.name()).size(), 1u);
    EXPECT_TRUE(loop.detach());
}

// A history that the previous version kept, named after the file's name,
// device and inode, is found for its file, and taken under the new name by
// the next write.
TEST_F(HistoryIdentityTest, AHistoryOfTheEarlierVersionIsStillFound)
{
    const QString file = openFile(QStringLiteral("data.bin"), counting(64));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // As the earlier version named and wrote it.
    const QByteArray key = QFile::encodeName(file) + '\0' + QByteArray::number(quint64(st.st_dev)) + ':'
                           + QByteArray::number(quint64(st.st_ino));
    const QString folder = stateFolder() + QStringLiteral("/tolvex/history");
    const QString legacy = folder + QStringLiteral("/data.bin-")
                           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16))
                           + QStringLiteral(".history");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray old = "2026-12-01T10:00:00.000Z 0000000000000004 04 41 Edit\n";
    ASSERT_TRUE(WriteFile(legacy, "# Tolvex history: the bytes each write replaced, oldest first (man tolvex).\n# file "
                                      + QFile::encodeName(file) + "\n# identity " + QByteArray::number(quint64(st.st_dev))
                                      + ' ' + QByteArray::number(quint64(st.st_ino)) + '\n' + old));
    ASSERT_EQ(::chmod(QFile::encodeName(legacy).constData(), 0600), 0);
    ASSERT_TRUE(OverwriteFile(file, 4, "A"));

    showHistory([&](HistoryDialog& d) { EXPECT_EQ(states(d), QStringList{"written"}); });
    ASSERT_TRUE(write(5, "B", "Edit"));
    EXPECT_FALSE(QFile::exists(legacy));
    EXPECT_EQ(untimed(historyOf(file)), (std::vector{entry(4, "\x04", "A", "Edit"), entry(5, "\x05", "B", "Edit")}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(historyPath(file)).fileName()});
}

// --history shows a device's addresses at the width of the device's own
// size, as its dialogs do: 9 digits for a disk of 4 GiB and more.
TEST_F(HistoryIdentityTest, TheHistoryOfADeviceShowsItsAddressesAtTheDevicesWidth)
{
    const QString image = path(QStringLiteral("big.img"));
    ASSERT_TRUE(MakeSparse(image, (std::int64_t(1) << 32) + 4096));
    LoopDevice loop;
    if (const QString why = loop.attach(image); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    open(loop.name());
    ASSERT_TRUE(write(0x10, "A", "Edit"));
    mainWindow().file().close();
    const HistoryReport report = HistoryOf(loop.name());
    EXPECT_EQ(report.exitCode, 0) << report.standardError.toStdString();
    EXPECT_TRUE(report.standardOutput.contains(QStringLiteral("  000000010  00  ->  41  Edit  written\n")))
        << report.standardOutput.toStdString();
    EXPECT_TRUE(loop.detach());
}
