// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Block devices through the main window: loop devices the test attaches to
// image files of its own, and the devices that are no files at all.
#include "support/DialogInput.h"
#include "support/EditDialogTest.h"
#include "support/LoopDevice.h"
#include "support/RandomBytes.h"
#include "support/Controls.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

using loopdev::LoopDevice;
using loopdev::Mounted;
using loopdev::Outcome;
using loopdev::runTool;
using loopdev::tool;

class BlockDeviceTest : public EditDialogTest {
protected:
    // The window lets go of the device before it is unmounted and detached.
    ~BlockDeviceTest() override
    {
        if (mainWindow().file().isOpen()) mainWindow().file().close();
    }

    LoopDevice loop;
    Mounted mounted; // declared after `loop`: unmounted before the detach
};

} // namespace

TEST_F(BlockDeviceTest, ALoopDeviceOpensWithItsOwnSizeAndFindAndEditGoThroughToTheImage)
{
    constexpr qsizetype DeviceSize = 1024 * 1024;
    // Seven bytes more than the device takes: a loop device counts whole
    // 512-byte sectors, and what is left over does not belong to it.
    QByteArray image = HighRandomBytes(DeviceSize + 7);
    image.replace(0xABCDE, 6, "Needle");
    image.replace(DeviceSize + 1, 4, "Tail");
    const QString file = writeFile(QStringLiteral("disk.img"), image);
    if (const QString why = loop.attach(file); !why.isEmpty()) GTEST_SKIP() << why.toStdString();

    open(loop.name());
    ASSERT_TRUE(platform.exceptions.empty()) << platform.exceptions[0].toStdString();
    EXPECT_TRUE(mainWindow().file().bytes().isBlockDevice());
    EXPECT_EQ(mainWindow().file().size(), DeviceSize);
    EXPECT_EQ(log(), (QStringList{"", "File size: 1048576 (00100000)", ""}));
    EXPECT_EQ(mainWindow().statusText(), "  File size: 1048576 (00100000)");
    EXPECT_EQ(mainWindow().windowTitle(), loop.name().toUpper());

    EXPECT_FALSE(FindWith(platform, mainWindow(), {QStringLiteral("Needle")}));
    EXPECT_EQ(log().mid(log().size() - 2), (QStringList{"** Found at 000ABCDE", ""}));
    EXPECT_EQ(mainWindow().file().pointer(), 0xABCDE);
    EXPECT_TRUE(platform.messages.empty());
    // Beyond the device's last sector: in the image, not on the device.
    EXPECT_FALSE(FindWith(platform, mainWindow(), {QStringLiteral("Tail")}));
    EXPECT_EQ(platform.messageTexts(), QStringList{"Not found."});

    goTo(QStringLiteral("1235"));
    ASSERT_EQ(mainWindow().file().pointer(), 0x1235);
    platform.clearRecords();
    edit([&](EditDialog& d) {
        select(EditType::Integer); // four bytes
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d.item().data()), 4), image.mid(0x1235, 4));
        type(QStringLiteral("$12345678"));
        click(Button(d, "patchButton"));
    });
    EXPECT_TRUE(platform.exceptions.empty()) << platform.exceptions.front().toStdString();
    EXPECT_TRUE(platform.messages.empty());
    mainWindow().file().close();

    // The device's writes are synced through the loop device into the file.
    image.replace(0x1235, 4, QByteArray::fromHex("78563412"));
    EXPECT_TRUE(readFile(QStringLiteral("disk.img")) == image) << "the image differs from the expected bytes";
    EXPECT_TRUE(loop.detach()) << "still attached to " << file.toStdString();
}

TEST_F(BlockDeviceTest, AMountedDeviceIsRefusedAsInUseAndOpensInAReadOnlyRun)
{
    const QString file = writeFile(QStringLiteral("fs.img"), QByteArray());
    ASSERT_TRUE(QFile::resize(file, 2 * 1024 * 1024));
    const QString mkfs = tool(QStringLiteral("mkfs.ext4"));
    if (mkfs.isEmpty()) GTEST_SKIP() << "mkfs.ext4 is not installed";
    const Outcome made = runTool(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), file});
    ASSERT_TRUE(made.succeeded()) << made.err.toStdString();
    if (const QString why = loop.attach(file); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    if (const QString why = mounted.mount(loop.name(), path(QStringLiteral("mnt"))); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    open(loop.name());
    ASSERT_EQ(platform.exceptions.size(), 1u);
    const QString refusal = platform.exceptions[0];
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Périphérique utilisé : « %1 »").arg(loop.name())))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("tolvex --read-only"))) << refusal.toStdString();
    EXPECT_FALSE(mainWindow().file().isOpen());
    EXPECT_FALSE(mainWindow().file().bytes().isOpen());

    platform.clearRecords();
    mainWindow().setReadOnlyRun();
    open(loop.name());
    ASSERT_TRUE(platform.exceptions.empty()) << platform.exceptions[0].toStdString();
    EXPECT_TRUE(mainWindow().file().isReadOnly());
    EXPECT_EQ(mainWindow().statusText(), "  File size: 2097152 (00200000), read-only");
    EXPECT_EQ(mainWindow().windowTitle(), loop.name().toUpper() + " (read-only)");
    // The superblock's magic number, EF53, at 1024 + 38h.
    goTo(QStringLiteral("438"));
    mainWindow().dumpNext256Action()->trigger();
    EXPECT_TRUE(platform.exceptions.empty());
    const QStringList lines = log();
    const auto first =
        std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("00000438:"); });
    ASSERT_NE(first, lines.end()) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(first->startsWith(QStringLiteral("00000438:  53 EF "))) << first->toStdString();
    EXPECT_EQ(mainWindow().file().pointer(), 0x438 + 256);

    mainWindow().file().close();
    EXPECT_TRUE(mounted.unmount());
    EXPECT_TRUE(loop.detach()) << "still attached to " << file.toStdString();
}

TEST_F(BlockDeviceTest, ACharacterDeviceAndAFifoAreNoFilesInEitherRun)
{
    const QString fifo = path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0666), 0);
    for (const bool readOnlyRun : {false, true}) {
        if (readOnlyRun) mainWindow().setReadOnlyRun();
        for (const QString& name : {QStringLiteral("/dev/null"), fifo}) {
            SCOPED_TRACE(name.toStdString() + (readOnlyRun ? " read-only" : " read-write"));
            platform.clearRecords();
            open(name);
            ASSERT_EQ(platform.exceptions.size(), 1u);
            EXPECT_EQ(platform.exceptions[0], QStringLiteral("« %1 » n'est pas un fichier ordinaire.").arg(name));
            EXPECT_FALSE(mainWindow().file().isOpen());
            EXPECT_FALSE(mainWindow().file().bytes().isOpen());
        }
    }
}

// A device the kernel holds read-only (attached with losetup --read-only, as a
// write-protected card is) is read-only as a file without a write permission
// bit: refused for writing with the way to look at it, nothing written and
// nothing recorded, from the window and from the command line; in a
// read-only run it opens.
TEST_F(BlockDeviceTest, ADeviceTheKernelHoldsReadOnlyIsRefusedForWriting)
{
    const QByteArray bytes = HighRandomBytes(64 * 1024);
    const QString file = writeFile(QStringLiteral("card.img"), bytes);
    if (const QString why = loop.attach(file, true); !why.isEmpty()) GTEST_SKIP() << why.toStdString();

    open(loop.name());
    ASSERT_EQ(platform.exceptions.size(), 1u);
    EXPECT_EQ(platform.exceptions[0], QStringLiteral("Accès refusé : « %1 » est en lecture seule. Pour le consulter sans "
                                                     "le modifier : tolvex --read-only.")
                                          .arg(loop.name()));
    EXPECT_FALSE(mainWindow().file().isOpen());

    // The command line, with the window's state folder: nothing may be recorded there.
    QProcess patch;
    patch.start(QStringLiteral(TOLVEX_BINARY),
                {QStringLiteral("--patch"), QStringLiteral("10"), QStringLiteral("00 00"), loop.name()});
    ASSERT_TRUE(patch.waitForFinished(10000));
    EXPECT_EQ(patch.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(patch.readAllStandardError()).contains(QStringLiteral("tolvex --read-only")));
    QProcess history;
    history.start(QStringLiteral(TOLVEX_BINARY), {QStringLiteral("--history"), loop.name()});
    ASSERT_TRUE(history.waitForFinished(10000));
    EXPECT_TRUE(history.readAllStandardOutput().isEmpty()) << "a write refused is not recorded";

    platform.clearRecords();
    mainWindow().setReadOnlyRun();
    open(loop.name());
    ASSERT_TRUE(platform.exceptions.empty()) << platform.exceptions[0].toStdString();
    EXPECT_EQ(mainWindow().windowTitle(), loop.name().toUpper() + " (read-only)");
    mainWindow().file().close();
    EXPECT_EQ(readFile(QStringLiteral("card.img")), bytes);
    EXPECT_TRUE(loop.detach()) << "still attached to " << file.toStdString();
}
