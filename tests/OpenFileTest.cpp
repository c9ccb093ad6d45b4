/*
 * Checks the ways a file gets opened in the main window, through File > Open, the recent-file list
 * or the command line, and how Rewind, Go to and a start address then move the pointer. Answers to
 * dialogs are queued in platform before a command runs, and requests, messages and errors are read
 * from its lists afterwards. Opening from the command line is deferred, so those tests run the
 * event loop once before they look. Where a move succeeds, the file object's pointer and the
 * position in its bytes have to agree.
 */
#include "support/Fixture.h"

#include "support/DialogInput.h"
#include "cli/CommandLine.h"
#include "app/recent/RecentFiles.h"
#include "core/Texts.h"
#include "rtl/TextConv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include <functional>
#include <sys/stat.h>

namespace {

class OpenFileTest : public TolvexTest {};

} // namespace

TEST_F(OpenFileTest, OpenShowsTheSizeTextAndEnablesTheFileCommands)
{
    // The mixed case tells the two uses of the name apart: the caption shows it in capitals, while
    // the file object keeps it as given. 1234 is 4D2 in hexadecimal.
    const QString p = writeFile("Data.Bin", QByteArray(1234, 'x'));
    open(p);
    ASSERT_EQ(platform.fileRequests.size(), 1u);
    EXPECT_EQ(platform.fileRequests[0].title, "Fichier à traiter");
    // The first empty line was in the log before the file was opened; the last one comes from
    // opening it.
    EXPECT_EQ(log(), (QStringList{"", "File size: 1234 (000004D2)", ""}));
    EXPECT_EQ(mainWindow().statusText(), "  File size: 1234 (000004D2)");
    EXPECT_EQ(mainWindow().windowTitle(), p.toUpper());
    EXPECT_EQ(mainWindow().file().name(), p);
    EXPECT_EQ(mainWindow().file().size(), 1234);
    EXPECT_EQ(mainWindow().file().pointer(), 0);
    EXPECT_EQ(mainWindow().file().bytes().position(), 0);
    EXPECT_TRUE(mainWindow().dumpMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(mainWindow().optionsMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(mainWindow().rewindAction()->isEnabled());
    EXPECT_TRUE(mainWindow().printAction()->isEnabled());
}

TEST_F(OpenFileTest, AnEmptyFileOpensAndASecondOpenClearsTheLogFirst)
{
    open(writeFile("empty", QByteArray()));
    EXPECT_EQ(log(), (QStringList{"", "File size: 0 (00000000)", ""}));
    open(writeFile("b", "abc"));
    // No empty line in front this time: the second open cleared the log, the initial line
    // included.
    EXPECT_EQ(log(), (QStringList{"File size: 3 (00000003)", ""}));
}

TEST_F(OpenFileTest, CancellingASecondOpenLeavesNoFileOpenAndTheCaption)
{
    const QString first = writeFile("first", "abc");
    open(first);
    // An empty optional as the answer stands for a cancelled file dialog.
    platform.fileAnswers.push_back(std::nullopt);
    mainWindow().openAction()->trigger();
    // Cancelling does not bring the old file back: it is closed and the log is cleared, and only
    // the caption still names it.
    EXPECT_TRUE(mainWindow().file().name().isEmpty());
    EXPECT_FALSE(mainWindow().file().bytes().isOpen());
    EXPECT_EQ(mainWindow().log().count(), 0);
    EXPECT_EQ(mainWindow().windowTitle(), first.toUpper());
    mainWindow().rewindAction()->trigger(); // only beeps
    EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Default});
    EXPECT_EQ(mainWindow().log().count(), 0);
    // The file commands stay enabled and fail with the I/O error.
    mainWindow().dumpNext256Action()->trigger();
    ASSERT_EQ(platform.exceptions.size(), 1u);
    EXPECT_EQ(platform.exceptions[0], "Fichier non ouvert.");
}

TEST_F(OpenFileTest, WhatCannotBeOpenedForWritingIsRefused)
{
    const QString readOnly = writeFile("ro.bin", "abc");
    ::chmod(readOnly.toLocal8Bit().constData(), 0444); // root could still write it: refused all the same
    // A FIFO exists and its owner may write to it, so neither a check for missing files nor one
    // for permissions would refuse it.
    const QString fifo = path("fifo");
    ::mkfifo(fifo.toLocal8Bit().constData(), 0666);
    struct Case { QString path; const char* says; };
    const Case cases[] = {
        {path("missing.bin"), "introuvable"},
        {readOnly, "lecture seule"},
        {dir.path(), "dossier"},
        {fifo, "pas un fichier ordinaire"},
    };
    for (const auto& c : cases) {
        // The list grows from case to case, and the size and index checks below expect this case's
        // error alone.
        platform.exceptions.clear();
        open(c.path);
        ASSERT_EQ(platform.exceptions.size(), 1u) << c.path.toStdString();
        // Only a telling part of the message is compared, so the rest of its wording may change.
        EXPECT_TRUE(platform.exceptions[0].contains(QString::fromUtf8(c.says))) << platform.exceptions[0].toStdString();
        EXPECT_TRUE(mainWindow().file().name().isEmpty());
        EXPECT_FALSE(mainWindow().file().bytes().isOpen());
        // The caption takes the refused name although no file is open.
        EXPECT_EQ(mainWindow().windowTitle(), c.path.toUpper());
        EXPECT_FALSE(mainWindow().rewindAction()->isEnabled());
    }
    EXPECT_EQ(readFile("ro.bin"), "abc");
}

// A name is taken whole however the file is named: its first 255
// characters can name another file, here a sibling in the same folder.
TEST_F(OpenFileTest, ANameOf300CharactersOpensThatFileAndNotTheSiblingItsFirst255Name)
{
    const QString folder = path(QString(100, 'd'));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The 1 is for the slash. With a folder path of 120 characters the name gets 179, and 120 + 1
    // + 179 = 300. The sibling's path is then cut to 255, which leaves 134 characters of the name.
    const QString named = folder + "/" + QString(300 - folder.size() - 1, 'f');
    const QString sibling = named.left(255);
    ASSERT_EQ(named.size(), 300);
    // If the folder's path itself reached 255 characters, the cut would fall inside it and the
    // sibling would lie elsewhere.
    ASSERT_EQ(QFileInfo(sibling).path(), folder) << "no room for a sibling: the temporary folder's path is too long";
    const QByteArray original(64, 'a'), siblingBytes(64, 's');
    // The helpers that write and read files are given names relative to the temporary folder,
    // while the window works with full paths.
    const auto inDir = [this](const QString& p) { return QDir(dir.path()).relativeFilePath(p); };
    writeFile(inDir(named), original);
    writeFile(inDir(sibling), siblingBytes);

    // The File menu mixes ordinary actions with recent-file entries, so the cast picks out the
    // entries and the number selects one. No such entry gives null.
    const auto recentEntry = [this](int number) -> QAction* {
        for (QAction* a : mainWindow().fileMenu()->actions())
            if (auto* item = dynamic_cast<RecentFileAction*>(a); item && item->number == number) return item;
        return nullptr;
    };
    struct Way { const char* name; std::function<void()> open; };
    // The order matters: the recent-file list has an entry 1 only because File > Open ran before
    // it. The name given to the command line is absolute, so "/" as the working directory has no
    // effect on it.
    const Way ways[] = {
        {"File > Open", [&] { open(named); }},
        {"the recent-file list", [&] { ASSERT_NE(recentEntry(1), nullptr); recentEntry(1)->trigger(); }},
        {"the command line", [&] {
             mainWindow().openFileLater(ParseCommandLine({"tolvex", named}, "/").file);
             QCoreApplication::processEvents();
         }},
    };
    // What the file should hold so far. Each way changes the next byte, so after the second it
    // starts with "ZZ" and the rest is still "a"; this shows that the earlier edit was saved and
    // the same file opened again.
    QByteArray expected = original;
    int position = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        EXPECT_EQ(mainWindow().file().name(), named);
        EXPECT_EQ(mainWindow().windowTitle(), named.toUpper());
        // Opening the same file again leaves one entry in the list, not two.
        EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList{named});
        EXPECT_EQ(mainWindow().statusText(), "  File size: 64 (00000040)");
        // The file edited is the one named.
        ShowPatchStrings(platform, mainWindow(), [&](PatchStringsDialog& d) {
            // Taken by reference and used while the dialog is up, before the increment below moves
            // on to the next byte.
            Overtype(d, position, QStringLiteral("Z"));
            QTest::mouseClick(d.patchButton(), Qt::LeftButton);
        });
        expected[position++] = 'Z';
        EXPECT_EQ(readFile(inDir(named)), expected);
        EXPECT_EQ(readFile(inDir(sibling)), siblingBytes);
    }
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(OpenFileTest, AFileNamedOnTheCommandLineOpensOnceTheWindowShowsAsFromFileOpen)
{
    mainWindow().show();
    const QString p = writeFile("Data.Bin", QByteArray(1234, 'x'));
    // The relative name is resolved against the directory passed in, which gives the full path
    // checked next.
    const CommandLine line = ParseCommandLine({"tolvex", "Data.Bin"}, dir.path());
    ASSERT_EQ(line.file, p);
    mainWindow().openFileLater(line.file);
    EXPECT_TRUE(mainWindow().file().name().isEmpty()) << "not before the window has shown";
    // Runs the deferred open; until then nothing about the window's file has changed.
    QCoreApplication::processEvents();
    EXPECT_EQ(log(), (QStringList{"", "File size: 1234 (000004D2)", ""}));
    EXPECT_EQ(mainWindow().statusText(), "  File size: 1234 (000004D2)");
    EXPECT_EQ(mainWindow().windowTitle(), p.toUpper());
    EXPECT_EQ(mainWindow().file().name(), p);
    EXPECT_EQ(mainWindow().recentFiles()->entries(), QStringList{p});
    EXPECT_TRUE(mainWindow().dumpMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(platform.fileRequests.empty()) << "no file dialog";

    // The refusals are File > Open's, with its messages; the window stays.
    const QString missing = path("missing.bin");
    mainWindow().openFileLater(ParseCommandLine({"tolvex", missing}, "/").file);
    QCoreApplication::processEvents();
    ASSERT_EQ(platform.exceptions.size(), 1u);
    EXPECT_TRUE(platform.exceptions[0].contains("introuvable")) << platform.exceptions[0].toStdString();
    EXPECT_TRUE(mainWindow().file().name().isEmpty());
    EXPECT_EQ(mainWindow().windowTitle(), missing.toUpper());
    // A refused file enters the recent list as well, and in front, because the newest comes first.
    EXPECT_EQ(mainWindow().recentFiles()->entries(), (QStringList{missing, p}));
    EXPECT_TRUE(mainWindow().isVisible());
}

TEST_F(OpenFileTest, RewindMovesThePointerAndTheFileToZero)
{
    open(writeFile("a", QByteArray(40, 'a')));
    mainWindow().dumpNext256Action()->trigger();
    // The dump stops at the end of the file, at 40, not after its full 256 bytes.
    EXPECT_EQ(mainWindow().file().pointer(), 40);
    mainWindow().rewindAction()->trigger();
    EXPECT_EQ(mainWindow().file().pointer(), 0);
    EXPECT_EQ(mainWindow().file().bytes().position(), 0);
    // Rewind ends its report with a line holding one space, whereas Go to ends with an empty line.
    EXPECT_EQ(log().mid(log().size() - 2), (QStringList{"** Internal file pointer: 00000000", " "}));
}

TEST_F(OpenFileTest, GoToAcceptsOnlyHexAddressesWithinTheFile)
{
    open(writeFile("sixteen", QByteArray(16, 'x')));
    // The pointer field counts only for accepted input; a case with an alert holds -1 there, which
    // is never compared.
    struct Case { const char* typed; int pointer; const char* alert; };
    // "10" is 16, the size of the file, and is accepted as the place just behind the last byte;
    // "11" is 17 and lies beyond it. Leading zeros do no harm, even in 15 digits. FFFFFFFF and
    // longer values are refused as invalid, not as beyond the end. Signs, blanks, "$" and "0x" are
    // no part of an address here.
    const Case cases[] = {
        {"10", 16, nullptr}, {"00000010", 16, nullptr}, {"a", 10, nullptr}, {"A", 10, nullptr},
        {"0", 0, nullptr}, {"000000000000005", 5, nullptr},
        {"11", -1, "Attempting to read beyond EOF..."},
        {"FFFFFFFF", -1, "Invalid file address!"}, {"100000000", -1, "Invalid file address!"},
        {" 1", -1, "Invalid file address!"}, {"1 ", -1, "Invalid file address!"},
        {"-1", -1, "Invalid file address!"}, {"+1", -1, "Invalid file address!"},
        {"$1", -1, "Invalid file address!"}, {"", -1, "Invalid file address!"},
        {"0x1", -1, "Invalid file address!"}, {"g", -1, "Invalid file address!"},
    };
    // Carries the last accepted address into the refused cases. The last good input is 5, so each
    // refusal after it must leave both pointer and position at 5.
    int expected = 0;
    for (const auto& c : cases) {
        platform.messages.clear();
        const int before = mainWindow().log().count();
        goTo(QString::fromLatin1(c.typed));
        if (c.alert) {
            ASSERT_EQ(platform.messageTexts(), QStringList{c.alert}) << c.typed;
            EXPECT_EQ(platform.messages[0].kind, AlertKind::Warning);
            // A refused address writes nothing to the log; the warning box is the only sign.
            EXPECT_EQ(mainWindow().log().count(), before);
        } else {
            expected = c.pointer;
            EXPECT_TRUE(platform.messages.empty()) << c.typed;
            EXPECT_EQ(log().mid(log().size() - 2),
                      (QStringList{"** Internal file pointer: " + rtl::IntToHex8(expected), ""}));
        }
        EXPECT_EQ(mainWindow().file().pointer(), expected) << c.typed;
        EXPECT_EQ(mainWindow().file().bytes().position(), expected) << c.typed;
    }
    ASSERT_FALSE(platform.inputs.empty());
    EXPECT_EQ(platform.inputs[0].caption, "TOLVEX version 1.0");
    EXPECT_EQ(platform.inputs[0].prompt, "Hexadecimal seek address:");
    EXPECT_EQ(platform.inputs[0].initial, "");
}

TEST_F(OpenFileTest, GoToOnAnEmptyFileAcceptsOnlyZeroAndCancelDoesNothing)
{
    open(writeFile("empty", QByteArray()));
    // The size is 0, so 0 is the only address not beyond the end.
    goTo(QStringLiteral("1"));
    EXPECT_EQ(platform.messageTexts(), QStringList{"Attempting to read beyond EOF..."});
    goTo(QStringLiteral("0"));
    EXPECT_EQ(log().last(), "");
    const int before = mainWindow().log().count();
    mainWindow().goToAction()->trigger(); // no answer queued: the box is cancelled
    EXPECT_EQ(mainWindow().log().count(), before);
}

// Go to after the open file was closed (a second Open cancelled) fails with
// the file's own error and leaves the pointer where it was.
TEST_F(OpenFileTest, GoToWithNoFileOpenLeavesThePointer)
{
    open(writeFile("data", counting(256)));
    // Read as hexadecimal, so the pointer goes to 32.
    goTo(QStringLiteral("20"));
    platform.fileAnswers.push_back(std::nullopt);
    mainWindow().openAction()->trigger();
    ASSERT_FALSE(mainWindow().file().bytes().isOpen());
    goTo(QStringLiteral("10"));
    EXPECT_EQ(platform.exceptions, std::vector<QString>{"Fichier non ouvert."});
    // Had the pointer been set before the error came, it would now be 0x10.
    EXPECT_EQ(mainWindow().file().pointer(), 0x20);
}

// --at: the file opens, then the pointer goes where Go to would take it, with
// Go to's warnings for an address it refuses; the pointer then stays at 0.
TEST_F(OpenFileTest, AnAddressOnTheCommandLineMovesThePointerAsGoToDoes)
{
    mainWindow().show();
    const QString p = writeFile("Data.Bin", counting(0x40));
    const CommandLine line = ParseCommandLine({"tolvex", "--at", "0x30", p}, "/");
    // The parser drops the "0x", and has to, since Go to itself refuses that prefix.
    ASSERT_EQ(line.at, "30");
    mainWindow().openFileLater(line.file, line.at);
    QCoreApplication::processEvents();
    EXPECT_EQ(mainWindow().file().pointer(), 0x30);
    // mid(1) leaves out the initial empty line. The rest shows the order: first the file opens,
    // then the pointer moves.
    EXPECT_EQ(log().mid(1), (QStringList{"File size: 64 (00000040)", "", "** Internal file pointer: 00000030", ""}));
    EXPECT_TRUE(platform.messages.empty());
    mainWindow().dumpNext256Action()->trigger();
    // The dump starts at the new pointer, and the bytes count upwards from 0, so the byte at 0x30
    // is 30.
    EXPECT_TRUE(log().join(u'\n').contains("00000030:  30 31 32")) << log().join(u'\n').toStdString();

    const struct {
        const char* at;
        QString warning;
    } refused[] = {{"41", BeyondEofText}, {"123456789", InvalidAddressText}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.at);
        platform.messages.clear();
        mainWindow().openFileLater(p, c.at);
        QCoreApplication::processEvents();
        EXPECT_TRUE(mainWindow().file().isOpen());
        // The pointer stood at the end of the dump before. Opening the same file again set it to
        // 0, and the refused address left it there.
        EXPECT_EQ(mainWindow().file().pointer(), 0);
        EXPECT_EQ(platform.messageTexts(), QStringList{c.warning});
    }
}
