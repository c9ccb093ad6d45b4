// Block devices through the main window: loop devices the test attaches to
// image files of its own, and the devices that are no files at all.
#include "DialogInput.h"
#include "EditDialogTest.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a helper program did; `ran` is false when it could not be started or
// did not end in time.
struct Outcome {
    bool ran = false;
    int exitCode = -1;
    QString out;
    QString err;
    bool succeeded() const { return ran && exitCode == 0; }
};

Outcome runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForStarted(10000)) {
        outcome.err = process.errorString();
        return outcome;
    }
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(10000);
        outcome.err = QStringLiteral("did not end in time");
        return outcome;
    }
    outcome.ran = process.exitStatus() == QProcess::NormalExit;
    outcome.exitCode = process.exitCode();
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return outcome;
}

// The system tools live in sbin, which a root shell's PATH may lack.
QString tool(const QString& name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                      QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    return found;
}

// A loop device over one of the test's own image files, detached when the
// guard goes, however the test ended.
class LoopDevice {
public:
    LoopDevice() = default;
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    ~LoopDevice() { detach(); }

    // Empty when attached; else why no loop device can be had here.
    QString attach(const QString& image)
    {
        if (::geteuid() != 0) return QStringLiteral("loop devices need root");
        if (!QFileInfo::exists(QStringLiteral("/dev/loop-control"))) return QStringLiteral("no /dev/loop-control");
        losetup_ = tool(QStringLiteral("losetup"));
        if (losetup_.isEmpty()) return QStringLiteral("losetup is not installed");
        const Outcome attached = runTool(losetup_, {QStringLiteral("--find"), QStringLiteral("--show"), image});
        // Only a name losetup gave for this image is ever detached.
        const QRegularExpression loopName(QStringLiteral("^/dev/loop[0-9]+$"));
        if (!attached.succeeded() || !loopName.match(attached.out).hasMatch())
            return QStringLiteral("losetup could not attach a loop device: ") + attached.err;
        device_ = attached.out;
        image_ = image;
        return {};
    }

    // Whether the device is gone: losetup no longer lists it for the image.
    bool detach()
    {
        if (device_.isEmpty()) return true;
        if (runTool(losetup_, {QStringLiteral("--detach"), device_}).succeeded()) device_.clear();
        if (!device_.isEmpty()) return false;
        // The kernel lets go of a device still being closed a moment later.
        for (int wait = 0; wait < 50; ++wait) {
            if (runTool(losetup_, {QStringLiteral("--associated"), image_}).out.isEmpty()) return true;
            QThread::msleep(20);
        }
        return false;
    }

    const QString& name() const { return device_; }

private:
    QString losetup_;
    QString device_;
    QString image_;
};

// A file system mounted by the test, unmounted when the guard goes.
class Mounted {
public:
    Mounted() = default;
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    ~Mounted() { unmount(); }

    // Empty when mounted; else why not.
    QString mount(const QString& device, const QString& folder)
    {
        const QString mount = tool(QStringLiteral("mount"));
        umount_ = tool(QStringLiteral("umount"));
        if (mount.isEmpty() || umount_.isEmpty()) return QStringLiteral("mount or umount is not installed");
        if (!QDir().mkpath(folder)) return QStringLiteral("cannot make the mount folder");
        const Outcome mounted = runTool(mount, {device, folder});
        if (!mounted.succeeded()) return QStringLiteral("mount failed: ") + mounted.err;
        folder_ = folder;
        return {};
    }

    // Whether nothing is mounted there any more.
    bool unmount()
    {
        if (!folder_.isEmpty() && runTool(umount_, {folder_}).succeeded()) folder_.clear();
        return folder_.isEmpty();
    }

private:
    QString umount_;
    QString folder_;
};

// Random bytes from 80h to FFh: no ASCII text occurs there by chance.
QByteArray highBytes(qsizetype count)
{
    QByteArray bytes(count, '\0');
    std::uint32_t x = 2463534242u;
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = char(0x80 | (x & 0x7F));
    }
    return bytes;
}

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
    QByteArray image = highBytes(DeviceSize + 7);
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
        select(6); // Integer: four bytes
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d.item().data()), 4), image.mid(0x1235, 4));
        type(QStringLiteral("$12345678"));
        click(d.patchButton());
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
