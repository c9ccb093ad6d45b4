// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Faults from outside: the open file truncated, deleted or replaced by
// another program, writes and syncs that fail, reads that fail, a profile
// folder that cannot be written, a printer that stops mid-job. Each must end
// in a clear message with the file's other bytes and its size intact.
#include "support/FaultInjection.h"
#include "support/DialogInput.h"
#include "support/EditDialogTest.h"
#include "app/edit/PatchStringsDialog.h"
#include "app/print/PrintRangeDialog.h"
#include "support/Controls.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>

#include <cstdio>
#include <unistd.h>

namespace {

const QString BeyondEof = QStringLiteral("Attempting to read beyond EOF...");

} // namespace

class FaultTest : public EditDialogTest {
protected:
    QString file() const { return path(QStringLiteral("item.bin")); }

    void patchStrings(const std::function<void(PatchStringsDialog&)>& script)
    {
        ShowPatchStrings(platform, mainWindow(), script);
        expectPointerRule("after Patch strings");
    }

    // The one exception shown since the last look, which is then forgotten.
    QString takeException()
    {
        EXPECT_EQ(platform.exceptions.size(), 1u) << platform.exceptions.size();
        const QString text = platform.exceptions.empty() ? QString() : platform.exceptions.front();
        platform.clearRecords();
        return text;
    }

    // A click inside Patch strings, where the pointer holds where Right goes.
    static void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    QString quotedFile() const { return QStringLiteral("« %1 »").arg(file()); }

    InjectedFaults faults;
};

// ---------------------------------------------------------------------------
// The file changed under its name by another program.

namespace {

enum class Change { Truncated, Deleted, Replaced };

const char* name(Change c)
{
    switch (c) {
    case Change::Truncated: return "truncated";
    case Change::Deleted: return "deleted";
    case Change::Replaced: return "replaced";
    }
    return "?";
}

} // namespace

TEST_F(FaultTest, AFileChangedUnderItsNameIsNeverWrittenNorExtended)
{
    for (Change change : {Change::Truncated, Change::Deleted, Change::Replaced}) {
        SCOPED_TRACE(name(change));
        const int size = 0x60;
        openWith(size, ItemAt, item0to7());
        const QByteArray before = fileBytes();
        // A second name for the opened file: what a deleted or replaced file
        // still holds can be seen there.
        const QString link = path(QStringLiteral("link.bin"));
        QFile::remove(link);
        ASSERT_EQ(::link(QFile::encodeName(file()).constData(), QFile::encodeName(link).constData()), 0);
        const QByteArray replacement(size, 'R');

        const auto changeIt = [&] {
            switch (change) {
            case Change::Truncated:
                ASSERT_TRUE(QFile(file()).resize(ItemAt + 2)); // ends inside the selected item
                break;
            case Change::Deleted:
                ASSERT_TRUE(QFile::remove(file()));
                break;
            case Change::Replaced: {
                // Saved by another program: a new file renamed over the name.
                writeFile(QStringLiteral("new.bin"), replacement);
                ASSERT_EQ(std::rename(QFile::encodeName(path("new.bin")).constData(),
                                      QFile::encodeName(file()).constData()),
                          0);
                break;
            }
            }
        };

        // Edit file: the item was read before the change, the write comes after.
        QString writeError;
        edit([&](EditDialog& d) {
            select(EditType::Integer); // at 8
            changeIt();
            type("$11223344");
            click(Button(d, "patchButton"));
            writeError = takeException();
            EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
            EXPECT_EQ(mainWindow().file().pointer(), ItemAt);
        });
        if (change == Change::Truncated)
            EXPECT_EQ(writeError, "Écriture refusée : elle allongerait le fichier " + quotedFile() + ".");
        else
            EXPECT_EQ(writeError, "Écriture refusée : " + quotedFile()
                                      + " a été supprimé, renommé ou remplacé par un autre programme depuis "
                                        "son ouverture. Ouvrez-le de nouveau.");

        // The dump reads from the disk afresh, and is refused as well.
        mainWindow().dumpNext256Action()->trigger();
        const QString readError = takeException();
        if (change == Change::Truncated)
            EXPECT_EQ(readError, "Lecture au-delà de la fin du fichier " + quotedFile() + ".");
        else
            EXPECT_TRUE(readError.startsWith("Lecture refusée : " + quotedFile() + " a été supprimé"))
                << readError.toStdString();
        expectPointerRule("after the dump");

        // Patch strings can neither load the window nor write it.
        patchStrings([&](PatchStringsDialog& d) {
            EXPECT_EQ(takeException(), readError);
            EXPECT_EQ(d.windowLength(), 0);
            EXPECT_FALSE(Button(d, "patchButton")->isEnabled());
            Overtype(d, 0, QStringLiteral("Z"));
            press(Button(d, "patchButton")); // a change of length: the dialog closes, nothing written
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_TRUE(platform.exceptions.empty());

        // Nothing written anywhere, nothing extended: the opened file (seen
        // through its second name), the name, the replacement.
        switch (change) {
        case Change::Truncated:
            EXPECT_EQ(fileBytes(), before.left(ItemAt + 2));
            EXPECT_EQ(readFile("link.bin"), before.left(ItemAt + 2));
            break;
        case Change::Deleted:
            EXPECT_FALSE(QFile::exists(file())); // not created again
            EXPECT_EQ(readFile("link.bin"), before);
            break;
        case Change::Replaced:
            EXPECT_EQ(fileBytes(), replacement);
            EXPECT_EQ(readFile("link.bin"), before);
            break;
        }
        QFile::remove(link);
        platform.clearRecords();
    }
}

TEST_F(FaultTest, WhatStillLiesInsideAShortenedFileCanBeReadAndWritten)
{
    // Truncated, not replaced: the same file, so what still lies inside it can be written.
    openWith(0x40, 0x10, item0to7());
    ASSERT_TRUE(QFile(file()).resize(0x20));
    edit([&](EditDialog& d) {
        select(EditType::Smallint); // at 0x10
        type("-2");
        click(Button(d, "patchButton"));
        EXPECT_TRUE(platform.exceptions.empty());
        EXPECT_TRUE(Button(d, "undoButton")->isEnabled());
        // Go to the new end's last byte: a Word there would pass the end.
        platform.inputAnswers.push_back(QStringLiteral("1F"));
        click(Button(d, "goToButton"));
        select(EditType::Word);
        EXPECT_EQ(takeException(), "Lecture au-delà de la fin du fichier " + quotedFile() + ".");
    });
    QByteArray expected = layout(0x40, 0x10, item0to7()).left(0x20);
    expected[0x10] = char(0xFE);
    expected[0x11] = char(0xFF);
    EXPECT_EQ(fileBytes(), expected);
}

// ---------------------------------------------------------------------------
// Writes and syncs that fail.

TEST_F(FaultTest, AWriteFailingMidwaySaysHowMuchWentOutAndARetryWritesOnlyWhatWasAsked)
{
    openWith(32, ItemAt, item0to7());
    edit([&](EditDialog& d) {
        select(EditType::Hexadecimal);
        type("11 22 33 44");
        faults.failWriteAfter(2);
        click(Button(d, "patchButton"));
        EXPECT_EQ(takeException(), "Écriture interrompue dans " + quotedFile()
                                       + " : erreur d'entrée/sortie. Seuls 2 octets sur 8 ont été écrits.");
        EXPECT_EQ(fileBytes(), layout(32, ItemAt, bytes({0x11, 0x22, 2, 3, 4, 5, 6, 7})));
        EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt);
        EXPECT_EQ(selectedType(d), EditType::Hexadecimal); // still selected: the user can try again

        // One pair typed now: the other seven bytes go back as the selection read them.
        type("55");
        click(Button(d, "patchButton"));
        EXPECT_TRUE(platform.exceptions.empty());
        EXPECT_EQ(fileBytes(), layout(32, ItemAt, bytes({0x55, 1, 2, 3, 4, 5, 6, 7})));
        EXPECT_TRUE(Button(d, "undoButton")->isEnabled());
        click(Button(d, "undoButton"));
    });
    EXPECT_EQ(fileBytes(), layout(32, ItemAt, item0to7()));
    EXPECT_EQ(fileBytes().size(), 32);
}

TEST_F(FaultTest, AFullDiskBeforeTheFirstByteWritesNothing)
{
    openWith(32, ItemAt, item0to7());
    edit([&](EditDialog& d) {
        select(EditType::Character);
        type("ABCD");
        faults.failWriteAfter(0, ENOSPC);
        click(Button(d, "patchButton"));
        EXPECT_EQ(takeException(), "Échec de l'écriture dans " + quotedFile() + " : disque plein. Rien n'a été écrit.");
        // Typed back to what was shown: only the one character still changed is written.
        type(d.shownText().left(3) + "D");
        click(Button(d, "patchButton"));
        EXPECT_TRUE(platform.exceptions.empty());
    });
    EXPECT_EQ(fileBytes(), layout(32, ItemAt, bytes({0, 1, 2, 'D', 4, 5, 6, 7})));
}

TEST_F(FaultTest, AFailedSyncIsAFailedWriteAndIsNotRetried)
{
    openWith(64, ItemAt, item0to7());
    edit([&](EditDialog& d) {
        select(EditType::Byte);
        type("200");
        faults.failSync();
        const int syncsBefore = faults.syncs;
        click(Button(d, "patchButton"));
        EXPECT_EQ(faults.syncs, syncsBefore + 1);
        EXPECT_EQ(takeException(), "Écriture non confirmée dans " + quotedFile()
                                       + " : erreur d'entrée/sortie. Les octets écrits n'ont peut-être pas atteint "
                                         "le disque.");
        EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt);
        EXPECT_EQ(selectedType(d), EditType::Byte);
    });
    // The byte went out but was not confirmed; only the item was touched.
    EXPECT_EQ(fileBytes(), layout(64, ItemAt, bytes({200, 1, 2, 3, 4, 5, 6, 7})));

    // In Patch strings too: the window stays changed and patchable, Undo off.
    goTo("0");
    patchStrings([&](PatchStringsDialog& d) {
        Overtype(d, 0, QStringLiteral("Q"));
        faults.failSync(EIO);
        press(Button(d, "patchButton"));
        EXPECT_TRUE(takeException().startsWith("Écriture non confirmée"));
        EXPECT_TRUE(d.textChanged());
        EXPECT_TRUE(Button(d, "patchButton")->isEnabled());
        EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
        EXPECT_EQ(mainWindow().file().pointer(), 20); // where Right still goes
    });
    EXPECT_EQ(fileBytes().size(), 64);
    EXPECT_EQ(fileBytes().at(0), 'Q');
}

TEST_F(FaultTest, AnUndoThatFailsCanBeRepeatedAtTheSameItem)
{
    openWith(32, 0x10, bytes({0x34, 0x12}));
    edit([&](EditDialog& d) {
        select(EditType::Word); // at 0x10
        type("$ABCD");
        click(Button(d, "patchButton"));
        ASSERT_TRUE(Button(d, "undoButton")->isEnabled());
        faults.failWriteAfter(1);
        click(Button(d, "undoButton"));
        EXPECT_TRUE(takeException().startsWith("Écriture interrompue"));
        EXPECT_TRUE(Button(d, "undoButton")->isEnabled());
        EXPECT_EQ(mainWindow().file().pointer(), 0x12); // still after the item written last
        click(Button(d, "undoButton"));
        EXPECT_TRUE(platform.exceptions.empty());
        EXPECT_EQ(mainWindow().file().pointer(), 0x10);
    });
    EXPECT_EQ(fileBytes(), layout(32, 0x10, bytes({0x34, 0x12})));
}

TEST_F(FaultTest, AFailedStringPatchChangesNothingThatUndoOrTheNextPatchRelyOn)
{
    const QByteArray original = layout(120, 0, QByteArray());
    writeFile(QStringLiteral("item.bin"), original);
    open(file());
    goTo("28");
    patchStrings([&](PatchStringsDialog& d) {
        Overtype(d, 0, QStringLiteral("A"));
        press(Button(d, "patchButton"));
        ASSERT_TRUE(Button(d, "undoButton")->isEnabled());
        Overtype(d, 1, QStringLiteral("BC"));
        faults.failWriteAfter(0);
        press(Button(d, "patchButton"));
        EXPECT_TRUE(takeException().startsWith("Échec de l'écriture"));
        EXPECT_EQ(mainWindow().file().pointer(), 80); // after the window, as the good Patch left it
        EXPECT_TRUE(Button(d, "patchButton")->isEnabled());
        EXPECT_TRUE(Button(d, "undoButton")->isEnabled());

        // "B" typed back to what was shown: only "C" is new.
        Overtype(d, 1, d.shownText().mid(1, 1));
        press(Button(d, "patchButton"));
        QByteArray expected = original;
        expected[40] = 'A';
        expected[42] = 'C';
        EXPECT_EQ(fileBytes(), expected);

        // An Undo that fails midway can be done again, at the window.
        faults.failWriteAfter(1);
        press(Button(d, "undoButton"));
        EXPECT_TRUE(takeException().startsWith("Écriture interrompue"));
        EXPECT_TRUE(Button(d, "undoButton")->isEnabled());
        press(Button(d, "undoButton"));
        EXPECT_TRUE(platform.exceptions.empty());
        EXPECT_EQ(d.windowAddress(), 40);
    });
    EXPECT_EQ(fileBytes(), original);
    EXPECT_EQ(mainWindow().file().pointer(), 80);
}

TEST_F(FaultTest, AFailedPatchAskedForByAMoveStopsTheMove)
{
    writeFile(QStringLiteral("item.bin"), QByteArray(100, 'a'));
    open(file());
    patchStrings([&](PatchStringsDialog& d) {
        Overtype(d, 3, QStringLiteral("x"));
        platform.questionAnswers = {true};
        faults.failWriteAfter(0);
        press(Button(d, "rightButton"));
        EXPECT_TRUE(takeException().startsWith("Échec de l'écriture"));
        EXPECT_EQ(d.windowAddress(), 0);
        EXPECT_TRUE(d.textChanged());
        EXPECT_EQ(Field(d, "textEdit")->text().at(3), u'x');
    });
    EXPECT_EQ(fileBytes(), QByteArray(100, 'a'));
    EXPECT_EQ(mainWindow().file().pointer(), 40);
}

// ---------------------------------------------------------------------------
// Reads that fail.

TEST_F(FaultTest, AFailedReadEndsTheCommandWithThePointerRuleIntact)
{
    openWith(0x100, ItemAt, item0to7());
    faults.failRead();
    mainWindow().dumpNext256Action()->trigger();
    EXPECT_EQ(takeException(), "Erreur d'entrée/sortie sur " + quotedFile() + ".");
    expectPointerRule("after a failed dump");

    edit([&](EditDialog& d) {
        faults.failRead();
        select(EditType::Double);
        EXPECT_EQ(takeException(), "Erreur d'entrée/sortie sur " + quotedFile() + ".");
        EXPECT_EQ(mainWindow().file().pointer(), ItemAt);
        select(EditType::Double); // the disk answers again
        EXPECT_TRUE(platform.exceptions.empty());
        EXPECT_EQ(Label(d, "bitsLabel")->text(), "64");
    });
    EXPECT_EQ(mainWindow().file().pointer(), ItemAt + 8);
    EXPECT_EQ(fileBytes(), layout(0x100, ItemAt, item0to7()));
}

// ---------------------------------------------------------------------------
// Closing the open file fails (the disk reports a late write error).

TEST_F(FaultTest, AFailedCloseStopsTheCommandAndASecondTryWorks)
{
    enum class Command { Quit, Open, Reopen };
    for (Command command : {Command::Quit, Command::Open, Command::Reopen}) {
        SCOPED_TRACE(int(command));
        const QString next = writeFile(QStringLiteral("next.bin"), "next");
        open(next); // in the recent-file list, for reopening
        openWith(32, ItemAt, item0to7());
        mainWindow().show();
        platform.clearRecords();
        const auto run = [&] {
            switch (command) {
            case Command::Quit: mainWindow().quitAction()->trigger(); break;
            case Command::Open:
                platform.fileAnswers.push_back(next);
                mainWindow().openAction()->trigger();
                break;
            case Command::Reopen:
                for (QAction* a : menu("fileMenu")->actions())
                    if (a->text().endsWith(QStringLiteral("next.bin"))) {
                        a->trigger();
                        break;
                    }
                break;
            }
        };

        faults.closes = 0;
        faults.failClose();
        run();
        EXPECT_EQ(takeException(), "Erreur d'entrée/sortie sur " + quotedFile() + ".");
        EXPECT_TRUE(mainWindow().isVisible()); // Quit keeps the window
        EXPECT_TRUE(platform.fileRequests.empty()); // Open asked for no file
        EXPECT_FALSE(mainWindow().file().bytes().isOpen());     // nor opened one
        EXPECT_EQ(fileBytes(), layout(32, ItemAt, item0to7()));
        EXPECT_EQ(faults.closes, 1);
        platform.fileAnswers.clear();

        run();
        EXPECT_TRUE(platform.exceptions.empty());
        if (command == Command::Quit) {
            EXPECT_FALSE(mainWindow().isVisible());
        } else {
            EXPECT_EQ(mainWindow().file().name(), next);
            EXPECT_EQ(mainWindow().file().size(), 4);
        }
    }
}

// ---------------------------------------------------------------------------
// The profile file and the printer.

TEST_F(FaultTest, AProfileFolderNobodyCanWriteEndsTheRunWithTheErrorAndLosesNoEdit)
{
    // /proc exists and takes no new file, not even from root.
    qputenv("XDG_CONFIG_HOME", "/proc");
    windows.reset();
    windows = CreateAppWindows();
    openWith(32, ItemAt, item0to7());
    edit([&](EditDialog& d) {
        select(EditType::Byte);
        type("9");
        click(Button(d, "patchButton"));
    });
    windows.reset(); // the end of the run saves the recent files
    ASSERT_EQ(platform.exceptions.size(), 1u);
    EXPECT_EQ(platform.exceptions[0], "Impossible d'écrire dans « /proc/Tolvex.INI ».");
    EXPECT_EQ(fileBytes(), layout(32, ItemAt, bytes({9, 1, 2, 3, 4, 5, 6, 7})));
    EXPECT_FALSE(QFile::exists("/proc/Tolvex.INI"));
    windows = CreateAppWindows();
}

TEST_F(FaultTest, APrinterFailingAtAPageBreakEndsTheJobAndTheNextJobPrintsWhole)
{
    qunsetenv("TOLVEX_PRINT_PDF");
    writeFile(QStringLiteral("item.bin"), counting(0x800));
    open(file());
    // 600 dpi at 10 points: lines 3 to 76 of each page, so the header and the
    // first 70 dump lines fill page 1 and the 75th text starts page 2.
    platform.printerSetup.pageWidth = 4800;
    platform.printerSetup.pageHeight = 6600;
    platform.printerSetup.fontHeight = [](int points) { return -(points * 600 + 36) / 72; };
    platform.printerSetup.charWidth = [](int points) { return points * 5; };
    platform.printerSetup.failAtText = 74;
    const auto print = [&] {
        platform.modalScripts.push_back([](ModalDialog& dialog) {
            auto& d = static_cast<PrintRangeDialog&>(dialog);
            Field(d, "fromEdit")->setText("0");
            Field(d, "toEdit")->setText("7FF");
            QTest::mouseClick(Button(d, "okButton"), Qt::LeftButton);
        });
        mainWindow().printAction()->trigger();
    };
    print();
    ASSERT_EQ(platform.printed.size(), 1u);
    const std::shared_ptr<PrintRecord> job = platform.printed[0];
    const PrintRecord& failed = *job;
    EXPECT_EQ(takeException(), "Erreur d'impression : l'imprimante ne répond pas.");
    EXPECT_EQ(failed.texts.size(), 74u);
    EXPECT_EQ(failed.calls.count("newPage"), 1);
    EXPECT_FALSE(failed.open);
    EXPECT_EQ(failed.calls.last(), "endDoc");
    EXPECT_FALSE(mainWindow().workRunning());
    EXPECT_EQ(platform.waitCursorDepth, 0);
    EXPECT_EQ(mainWindow().file().pointer(), 70 * 16); // after the last line printed
    expectPointerRule("after a failed print");

    platform.printerSetup.failAtText = -1;
    print();
    EXPECT_TRUE(platform.exceptions.empty());
    ASSERT_EQ(platform.printed.size(), 1u);
    EXPECT_EQ(platform.printed[0]->texts.size(), 4u + 128u);
    EXPECT_EQ(mainWindow().file().pointer(), 0x800);
    EXPECT_EQ(fileBytes(), counting(0x800));
}
