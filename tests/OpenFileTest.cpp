#include "Fixture.h"

#include "rtl/TextConv.h"

#include <QMenu>
#include <sys/stat.h>

namespace {

class OpenFileTest : public TolvexTest {};

} // namespace

TEST_F(OpenFileTest, OpenShowsTheSizeTextAndEnablesTheFileCommands)
{
    const QString p = writeFile("Data.Bin", QByteArray(1234, 'x'));
    open(p);
    ASSERT_EQ(platform.fileRequests.size(), 1u);
    EXPECT_EQ(platform.fileRequests[0].title, "Fichier à traiter");
    EXPECT_EQ(log(), (QStringList{"", "File size: 1234 (000004D2)", ""}));
    EXPECT_EQ(form().StatusText(), "  File size: 1234 (000004D2)");
    EXPECT_EQ(form().windowTitle(), p.toUpper());
    EXPECT_EQ(form().FileName, p);
    EXPECT_EQ(form().FileSize, 1234);
    EXPECT_EQ(form().FilePointer, 0);
    EXPECT_EQ(form().DataFile.position(), 0);
    EXPECT_TRUE(form().IDM_DO_IT->menuAction()->isEnabled());
    EXPECT_TRUE(form().IDM_OPTIONS->menuAction()->isEnabled());
    EXPECT_TRUE(form().IDM_REWIND->isEnabled());
    EXPECT_TRUE(form().IDM_PRINT->isEnabled());
}

TEST_F(OpenFileTest, AnEmptyFileOpensAndASecondOpenClearsTheLogFirst)
{
    open(writeFile("empty", QByteArray()));
    EXPECT_EQ(log(), (QStringList{"", "File size: 0 (00000000)", ""}));
    open(writeFile("b", "abc"));
    EXPECT_EQ(log(), (QStringList{"File size: 3 (00000003)", ""}));
}

TEST_F(OpenFileTest, CancellingASecondOpenLeavesNoFileOpenAndTheCaption)
{
    const QString first = writeFile("first", "abc");
    open(first);
    platform.fileAnswers.push_back(std::nullopt);
    form().IDM_OPEN->trigger();
    EXPECT_TRUE(form().FileName.isEmpty());
    EXPECT_FALSE(form().DataFile.isOpen());
    EXPECT_EQ(form().Log().count(), 0);
    EXPECT_EQ(form().windowTitle(), first.toUpper());
    form().IDM_REWIND->trigger(); // only beeps
    EXPECT_EQ(platform.beeps, std::vector<BeepKind>{BeepKind::Default});
    EXPECT_EQ(form().Log().count(), 0);
    // The file commands stay enabled and fail with the I/O error.
    form().IDM_DUMP256->trigger();
    ASSERT_EQ(platform.exceptions.size(), 1u);
    EXPECT_EQ(platform.exceptions[0], "Fichier non ouvert.");
}

TEST_F(OpenFileTest, WhatCannotBeOpenedForWritingIsRefused)
{
    const QString readOnly = writeFile("ro.bin", "abc");
    ::chmod(readOnly.toLocal8Bit().constData(), 0444); // root could still write it: refused all the same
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
        platform.exceptions.clear();
        open(c.path);
        ASSERT_EQ(platform.exceptions.size(), 1u) << c.path.toStdString();
        EXPECT_TRUE(platform.exceptions[0].contains(QString::fromUtf8(c.says))) << platform.exceptions[0].toStdString();
        EXPECT_TRUE(form().FileName.isEmpty());
        EXPECT_FALSE(form().DataFile.isOpen());
        EXPECT_EQ(form().windowTitle(), c.path.toUpper());
        EXPECT_FALSE(form().IDM_REWIND->isEnabled());
    }
    EXPECT_EQ(readFile("ro.bin"), "abc");
}

TEST_F(OpenFileTest, ALongNameIsCutTo255Characters)
{
    const QString longName = "/" + QString(300, 'n');
    open(longName);
    EXPECT_EQ(form().windowTitle(), longName.left(255).toUpper());
    EXPECT_EQ(platform.exceptions.size(), 1u);
}

TEST_F(OpenFileTest, RewindMovesThePointerAndTheFileToZero)
{
    open(writeFile("a", QByteArray(40, 'a')));
    form().IDM_DUMP256->trigger();
    EXPECT_EQ(form().FilePointer, 40);
    form().IDM_REWIND->trigger();
    EXPECT_EQ(form().FilePointer, 0);
    EXPECT_EQ(form().DataFile.position(), 0);
    EXPECT_EQ(log().mid(log().size() - 2), (QStringList{"** Internal file pointer: 00000000", " "}));
}

TEST_F(OpenFileTest, GoToAcceptsOnlyHexAddressesWithinTheFile)
{
    open(writeFile("sixteen", QByteArray(16, 'x')));
    struct Case { const char* typed; int pointer; const char* alert; };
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
    int expected = 0;
    for (const auto& c : cases) {
        platform.messages.clear();
        const int before = form().Log().count();
        goTo(QString::fromLatin1(c.typed));
        if (c.alert) {
            ASSERT_EQ(platform.messageTexts(), QStringList{c.alert}) << c.typed;
            EXPECT_EQ(platform.messages[0].kind, AlertKind::Warning);
            EXPECT_EQ(form().Log().count(), before);
        } else {
            expected = c.pointer;
            EXPECT_TRUE(platform.messages.empty()) << c.typed;
            EXPECT_EQ(log().mid(log().size() - 2),
                      (QStringList{"** Internal file pointer: " + rtl::IntToHex8(expected), ""}));
        }
        EXPECT_EQ(form().FilePointer, expected) << c.typed;
        EXPECT_EQ(form().DataFile.position(), expected) << c.typed;
    }
    ASSERT_FALSE(platform.inputs.empty());
    EXPECT_EQ(platform.inputs[0].caption, "TOLVEX version 1.0");
    EXPECT_EQ(platform.inputs[0].prompt, "Hexadecimal seek address:");
    EXPECT_EQ(platform.inputs[0].initial, "");
}

TEST_F(OpenFileTest, GoToOnAnEmptyFileAcceptsOnlyZeroAndCancelDoesNothing)
{
    open(writeFile("empty", QByteArray()));
    goTo(QStringLiteral("1"));
    EXPECT_EQ(platform.messageTexts(), QStringList{"Attempting to read beyond EOF..."});
    goTo(QStringLiteral("0"));
    EXPECT_EQ(log().last(), "");
    const int before = form().Log().count();
    form().IDM_SEEK->trigger(); // no answer queued: the box is cancelled
    EXPECT_EQ(form().Log().count(), before);
}

// Go to after the open file was closed (a second Open cancelled) fails with
// the file's own error and leaves the pointer where it was.
TEST_F(OpenFileTest, GoToWithNoFileOpenLeavesThePointer)
{
    open(writeFile("data", counting(256)));
    goTo(QStringLiteral("20"));
    platform.fileAnswers.push_back(std::nullopt);
    form().IDM_OPEN->trigger();
    ASSERT_FALSE(form().DataFile.isOpen());
    goTo(QStringLiteral("10"));
    EXPECT_EQ(platform.exceptions, std::vector<QString>{"Fichier non ouvert."});
    EXPECT_EQ(form().FilePointer, 0x20);
}
