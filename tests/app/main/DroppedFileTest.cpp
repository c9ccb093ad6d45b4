// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/Fixture.h"

#include "app/main/DroppedFile.h"
#include "app/recent/RecentFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

// Drags and drops as the desktop delivers them: the main window itself (its
// menu bar and status bar pass drags on to it) and the log's viewport, which
// would take text of its own accord.
class DroppedFileTest : public TolvexTest {
protected:
    // What a file manager puts in a drag: the URLs, and their text.
    static std::unique_ptr<QMimeData> drag(const QList<QUrl>& urls)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        QStringList text;
        for (const QUrl& url : urls) text << url.toString();
        data->setText(text.join(u'\n'));
        return data;
    }

    static constexpr Qt::DropActions Offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    // Sends the drag's enter, move and drop to `target` as Qt does (the move
    // and drop only when the enter was taken); returns whether the enter was
    // taken, and puts the drop's action in `dropped`.
    static bool dragOnto(QWidget* target, const QMimeData& data, Qt::DropAction* dropped = nullptr)
    {
        // Shift held: the drag proposes a move, which would let the source
        // delete the file once it is taken.
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_EQ(enter.proposedAction(), Qt::MoveAction);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        QDragMoveEvent move(at, Offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(target, &move);
        EXPECT_TRUE(move.isAccepted());
        EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(at), Offered, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(target, &drop);
        if (dropped) *dropped = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        return true;
    }

    QWidget* logViewport() { return mainWindow().logView()->viewport(); }
};

} // namespace

TEST_F(DroppedFileTest, OneLocalFileIsTakenAndOpensAsFromFileOpen)
{
    struct File { QString name; const char* sizeText; };
    const File files[] = {{writeFile(QStringLiteral("a.bin"), counting(1234)), "File size: 1234 (000004D2)"},
                          {writeFile(QStringLiteral("b.bin"), counting(16)), "File size: 16 (00000010)"}};
    struct Target { const char* name; QWidget* widget; };
    const Target targets[] = {{"the window", &mainWindow()}, {"the log", logViewport()}};
    QStringList recent;
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        for (const auto& [file, sizeText] : files) {
            const auto data = drag({QUrl::fromLocalFile(file)});
            Qt::DropAction dropped = Qt::IgnoreAction;
            ASSERT_TRUE(dragOnto(t.widget, *data, &dropped));
            EXPECT_EQ(dropped, Qt::CopyAction);
            // The log took none of the drag's text.
            EXPECT_FALSE(mainWindow().logView()->toPlainText().contains(file));
            QCoreApplication::processEvents(); // the open waits until the drag has ended
            EXPECT_EQ(mainWindow().file().name(), file);
            EXPECT_EQ(mainWindow().windowTitle(), file.toUpper());
            EXPECT_EQ(mainWindow().statusText(), QStringLiteral("  ") + QString::fromUtf8(sizeText));
            EXPECT_EQ(log().mid(log().size() - 2), (QStringList{QString::fromUtf8(sizeText), QString()}));
            recent.removeAll(file);
            recent.prepend(file);
            EXPECT_EQ(mainWindow().recentFiles()->entries(), recent);
        }
    }
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_TRUE(platform.beeps.empty());
}

TEST_F(DroppedFileTest, SeveralFilesAFolderAndRemoteUrlsAreNotTaken)
{
    const QString a = writeFile(QStringLiteral("a.bin"), counting(16));
    const QString b = writeFile(QStringLiteral("b.bin"), counting(16));
    QDir().mkpath(path(QStringLiteral("folder")));
    struct Case { const char* what; QList<QUrl> urls; };
    const Case cases[] = {
        {"two files", {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}},
        {"a folder", {QUrl::fromLocalFile(path(QStringLiteral("folder")))}},
        {"a remote URL", {QUrl(QStringLiteral("https://example.org/a.bin"))}},
        {"a file on another machine", {QUrl(QStringLiteral("file://otherhost") + a)}},
        {"no URL", {}}, // text, which the log still takes as text
    };
    for (const Case& c : cases) {
        for (QWidget* target : {static_cast<QWidget*>(&mainWindow()), logViewport()}) {
            if (c.urls.isEmpty() && target != &mainWindow()) continue;
            SCOPED_TRACE(c.what);
            const auto data = drag(c.urls);
            EXPECT_FALSE(dragOnto(target, *data));
            if (!c.urls.isEmpty()) {
                EXPECT_FALSE(mainWindow().logView()->toPlainText().contains(data->text()));
            }
            // Dropped all the same (Qt would not deliver it): still nothing opens.
            QDropEvent drop(QPointF(target->rect().center()), Offered, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &drop);
            EXPECT_FALSE(drop.isAccepted());
            QCoreApplication::processEvents();
            EXPECT_TRUE(mainWindow().file().name().isEmpty());
            EXPECT_EQ(mainWindow().windowTitle(), QStringLiteral("TOLVEX version 1.0"));
            EXPECT_TRUE(mainWindow().recentFiles()->entries().isEmpty());
        }
    }
    EXPECT_TRUE(platform.exceptions.empty());
}

TEST_F(DroppedFileTest, AFileThatCannotBeOpenedGivesFileOpensErrorAndTheWindowStays)
{
    const QString missing = path(QStringLiteral("missing.bin"));
    const auto data = drag({QUrl::fromLocalFile(missing)});
    ASSERT_TRUE(dragOnto(&mainWindow(), *data));
    QCoreApplication::processEvents();
    ASSERT_EQ(platform.exceptions.size(), 1u);
    EXPECT_TRUE(platform.exceptions[0].contains(QStringLiteral("introuvable"))) << platform.exceptions[0].toStdString();
    EXPECT_TRUE(mainWindow().file().name().isEmpty());
    EXPECT_EQ(mainWindow().windowTitle(), missing.toUpper());
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList{missing});
}

TEST_F(DroppedFileTest, ADropDuringADumpIsRefusedWithABeep)
{
    const QString big = writeFile(QStringLiteral("big.bin"), counting(4096));
    const QString other = writeFile(QStringLiteral("other.bin"), counting(16));
    open(big);
    platform.clearRecords();
    const auto data = drag({QUrl::fromLocalFile(other)});
    for (QWidget* target : {static_cast<QWidget*>(&mainWindow()), logViewport()}) {
        Qt::DropAction dropped = Qt::CopyAction;
        bool entered = false;
        // Between two lines of the dump, as the user's drop arrives.
        QTimer::singleShot(0, &mainWindow(), [&] { entered = dragOnto(target, *data, &dropped); });
        mainWindow().rewindAction()->trigger();
        mainWindow().dumpToEndAction()->trigger();
        EXPECT_TRUE(entered) << "the drag shows the file would be taken";
        EXPECT_EQ(dropped, Qt::IgnoreAction);
        QCoreApplication::processEvents();
        EXPECT_EQ(mainWindow().file().name(), big);
        EXPECT_EQ(mainWindow().file().pointer(), 4096);
    }
    EXPECT_EQ(platform.beeps, std::vector<BeepKind>({BeepKind::Default, BeepKind::Default}));
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList{big});
}

// Each kind of file URL a desktop may put in a drag: the file it names, or
// nothing when it would name no file of this machine or another file than meant.
TEST_F(DroppedFileTest, EachFileUrlGivesTheFileItNamesOrNothing)
{
    const QString a = writeFile(QStringLiteral("a.bin"), counting(16));
    const QString spaced = writeFile(QStringLiteral("a b.bin"), counting(16));
    const QString accented = writeFile(QStringLiteral("caf\u00E9.bin"), counting(16));
    // What "caf%E9.bin" decodes to as text, there to be opened by mistake.
    writeFile(QStringLiteral("caf\uFFFD.bin"), counting(16));
    QDir().mkpath(path(QStringLiteral("folder")));
    const QString dir = QUrl::fromLocalFile(QFileInfo(a).absolutePath()).path(QUrl::FullyEncoded);
    struct Case {
        QString url;
        std::optional<QString> file;
    };
    const Case cases[] = {
        {QStringLiteral("file://") + dir + QStringLiteral("/a.bin"), a},
        {QStringLiteral("file:") + dir + QStringLiteral("/a.bin"), a},
        {QStringLiteral("file://localhost") + dir + QStringLiteral("/a.bin"), a},
        {QStringLiteral("FILE://LocalHost") + dir + QStringLiteral("/a.bin"), a},
        {QStringLiteral("file://") + dir + QStringLiteral("/a%20b.bin"), spaced},
        {QStringLiteral("file://") + dir + QStringLiteral("/caf%C3%A9.bin"), accented},
        {QStringLiteral("file://") + dir + QStringLiteral("/missing.bin"), path(QStringLiteral("missing.bin"))},
        // A name that is no UTF-8, as a Latin-1 file manager writes it.
        {QStringLiteral("file://") + dir + QStringLiteral("/caf%E9.bin"), std::nullopt},
        // No folder to take it from but the program's own.
        {QStringLiteral("file:a.bin"), std::nullopt},
        {QStringLiteral("file:./a.bin"), std::nullopt},
        {QStringLiteral("file://localhost"), std::nullopt},
        {QStringLiteral("file:"), std::nullopt},
        {QStringLiteral("file://otherhost") + dir + QStringLiteral("/a.bin"), std::nullopt},
        {QStringLiteral("file://localhost") + dir + QStringLiteral("/folder"), std::nullopt},
        // No POSIX name holds a "/" or a NUL byte: decoded, they would cut the name elsewhere.
        {QStringLiteral("file://") + dir + QStringLiteral("/folder%2Fa.bin"), std::nullopt},
        {QStringLiteral("file://") + dir + QStringLiteral("/a.bin%00.txt"), std::nullopt},
        {QStringLiteral("file://") + dir + QStringLiteral("/a.bin?x=1"), std::nullopt},
        {QStringLiteral("file://") + dir + QStringLiteral("/a.bin#1"), std::nullopt},
        {QStringLiteral("https://example.org") + dir + QStringLiteral("/a.bin"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const auto data = drag({QUrl(c.url)});
        EXPECT_EQ(DroppedFileName(data.get()), c.file);
    }

    // Dropped on the window, the "localhost" URL opens its file.
    const auto data = drag({QUrl(QStringLiteral("file://localhost") + dir + QStringLiteral("/a.bin"))});
    Qt::DropAction dropped = Qt::IgnoreAction;
    ASSERT_TRUE(dragOnto(&mainWindow(), *data, &dropped));
    EXPECT_EQ(dropped, Qt::CopyAction);
    QCoreApplication::processEvents();
    EXPECT_EQ(mainWindow().file().name(), a);
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList{a});
    EXPECT_TRUE(platform.exceptions.empty());
}
