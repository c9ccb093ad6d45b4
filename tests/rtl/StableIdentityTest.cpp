// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The key a write history is found by: the same file under any name and
// never another file; a medium by its file system or its image, whatever
// device number it comes back at.
#include "support/LoopDevice.h"
#include "rtl/StableIdentity.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using loopdev::LoopDevice;
using loopdev::Mounted;
using loopdev::Outcome;
using loopdev::runTool;
using loopdev::tool;

// The key of what `path` names, opened for reading; empty when it cannot be
// opened.
QByteArray keyOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    const QByteArray key = rtl::StableIdentityOf(fd);
    ::close(fd);
    return key;
}

// One line of printable ASCII without blanks, within the bound.
void expectWellFormed(const QByteArray& key)
{
    EXPECT_FALSE(key.isEmpty());
    EXPECT_LE(key.size(), rtl::MaxStableIdentity) << key.constData();
    for (const char c : key) EXPECT_TRUE(c > ' ' && c < 0x7F) << key.constData();
}

// A file system that can tell a file from a later one at the same inode.
bool tellsInodesApart(const QByteArray& key)
{
    return !key.contains(":btime=none") || !key.contains(":fh=none");
}

} // namespace

TEST(StableIdentityTest, AFileKeepsItsKeyUnderAnyNameAndAFileMadeAgainGetsAnother)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString real = temp.filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real + QStringLiteral("/sub")));
    ASSERT_TRUE(QFile::link(real, temp.filePath(QStringLiteral("link"))));
    ASSERT_TRUE(WriteFile(real + QStringLiteral("/a.bin"), "first"));
    ASSERT_TRUE(WriteFile(real + QStringLiteral("/b.bin"), "second"));

    const QByteArray a = keyOf(real + QStringLiteral("/a.bin"));
    expectWellFormed(a);
    EXPECT_TRUE(a.startsWith("file:fs=")) << a.constData();
    EXPECT_FALSE(a.contains("a.bin")) << a.constData();
    EXPECT_EQ(keyOf(temp.filePath(QStringLiteral("link/a.bin"))), a);
    EXPECT_NE(keyOf(real + QStringLiteral("/b.bin")), a);

    ASSERT_TRUE(QFile::rename(real + QStringLiteral("/a.bin"), real + QStringLiteral("/renamed.bin")));
    EXPECT_EQ(keyOf(real + QStringLiteral("/renamed.bin")), a);
    ASSERT_TRUE(QFile::rename(real + QStringLiteral("/renamed.bin"), real + QStringLiteral("/sub/moved.bin")));
    EXPECT_EQ(keyOf(temp.filePath(QStringLiteral("link/sub/moved.bin"))), a);

    // Made again at once, where the inode just freed is the likeliest one.
    ASSERT_TRUE(QFile::remove(real + QStringLiteral("/sub/moved.bin")));
    ASSERT_TRUE(WriteFile(real + QStringLiteral("/sub/moved.bin"), "first"));
    const QByteArray again = keyOf(real + QStringLiteral("/sub/moved.bin"));
    expectWellFormed(again);
    if (tellsInodesApart(a)) {
        EXPECT_NE(again, a);
    }

    // No file and no medium: nothing to find a history by.
    EXPECT_TRUE(keyOf(QStringLiteral("/dev/null")).isEmpty());
    EXPECT_TRUE(keyOf(real).isEmpty());
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    EXPECT_TRUE(rtl::StableIdentityOf(pipe[0]).isEmpty());
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST(StableIdentityTest, AFileOnAnExt4ImageKeepsItsKeyAcrossUnmountDetachAndMountAgain)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString image = temp.filePath(QStringLiteral("fs.img"));
    ASSERT_TRUE(WriteFile(image, {}));
    ASSERT_TRUE(QFile::resize(image, 16 * 1024 * 1024));
    const QString spacerImage = temp.filePath(QStringLiteral("spacer.img"));
    ASSERT_TRUE(WriteFile(spacerImage, QByteArray(64 * 1024, 'S')));
    const QString mkfs = tool(QStringLiteral("mkfs.ext4"));
    if (mkfs.isEmpty()) GTEST_SKIP() << "mkfs.ext4 is not installed";
    const Outcome made = runTool(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), image});
    ASSERT_TRUE(made.succeeded()) << made.err.toStdString();

    LoopDevice loop;
    LoopDevice spacer;
    Mounted mounted; // declared after the loop devices: unmounted before they are detached
    const QString folder = temp.filePath(QStringLiteral("mnt"));
    if (const QString why = loop.attach(image); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    if (const QString why = mounted.mount(loop.name(), folder); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const QString file = folder + QStringLiteral("/kept.bin");
    ASSERT_TRUE(WriteFile(file, "kept"));
    const QByteArray before = keyOf(file);
    expectWellFormed(before);
    const QString firstDevice = loop.name();

    ASSERT_TRUE(mounted.unmount());
    ASSERT_TRUE(loop.detach());
    // The number just freed goes to another image, so that the file system
    // most likely comes back at another device number.
    if (const QString why = spacer.attach(spacerImage); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    if (const QString why = loop.attach(image); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(mounted.mount(loop.name(), folder).isEmpty());
    EXPECT_EQ(keyOf(file), before) << "mounted from " << firstDevice.toStdString() << ", then from "
                                   << loop.name().toStdString();

    EXPECT_TRUE(mounted.unmount());
    EXPECT_TRUE(loop.detach()) << "still attached to " << image.toStdString();
    EXPECT_TRUE(spacer.detach()) << "still attached to " << spacerImage.toStdString();
}

TEST(StableIdentityTest, ALoopDeviceIsKnownByItsImageNotByItsNumber)
{
    constexpr qsizetype ImageSize = 1024 * 1024;
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString x = temp.filePath(QStringLiteral("x.img"));
    const QString y = temp.filePath(QStringLiteral("y.img"));
    ASSERT_TRUE(WriteFile(x, QByteArray(ImageSize, 'X')));
    ASSERT_TRUE(WriteFile(y, QByteArray(ImageSize, 'Y')));
    const QByteArray xFile = keyOf(x);
    const QByteArray yFile = keyOf(y);

    LoopDevice loop;
    if (const QString why = loop.attach(x); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const QByteArray onX = keyOf(loop.name());
    expectWellFormed(onX);
    EXPECT_EQ(onX, "loop:backing=" + xFile + ":offset=0:size=1048576");
    // The kernel follows its backing file under a new name.
    ASSERT_TRUE(QFile::rename(x, x + QStringLiteral(".moved")));
    EXPECT_EQ(keyOf(loop.name()), onX);
    ASSERT_TRUE(QFile::rename(x + QStringLiteral(".moved"), x));
    const QString deviceOfX = loop.name();
    ASSERT_TRUE(loop.detach());

    if (const QString why = loop.attach(y); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    const QByteArray onY = keyOf(loop.name());
    expectWellFormed(onY);
    EXPECT_EQ(onY, "loop:backing=" + yFile + ":offset=0:size=1048576");
    EXPECT_NE(onY, onX) << "X was at " << deviceOfX.toStdString() << ", Y at " << loop.name().toStdString();
    ASSERT_TRUE(loop.detach());

    if (const QString why = loop.attach(x); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    EXPECT_EQ(keyOf(loop.name()), onX);

    // Its image deleted, and another file made under the image's name: the
    // device holds neither anything a name reaches nor that new file.
    ASSERT_TRUE(QFile::remove(x));
    EXPECT_TRUE(keyOf(loop.name()).isEmpty());
    ASSERT_TRUE(WriteFile(x, QByteArray(ImageSize, 'X')));
    EXPECT_TRUE(keyOf(loop.name()).isEmpty());
    EXPECT_TRUE(loop.detach()) << "still attached to the deleted " << x.toStdString();
}
