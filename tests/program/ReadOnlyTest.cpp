// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// A read-only run (tolvex --read-only): files without write permission open,
// everything that reads works, and nothing writes.
#include "support/DialogInput.h"
#include "support/EditDialogTest.h"
#include "core/dump/DumpLine.h"
#include "app/recent/RecentFiles.h"
#include "core/Texts.h"
#include "support/Files.h"
#include "support/Controls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace {

// An old modification time with nanoseconds: any write would replace it.
constexpr timespec OldTime{1000000000, 123456789};

// Writes `bytes` to `file`, dates it OldTime and gives it `mode`.
void makeFile(const QString& file, const QByteArray& bytes, mode_t mode)
{
    ASSERT_TRUE(WriteFile(file, bytes));
    const timespec times[2] = {OldTime, OldTime};
    // Comes after the write, which would set the time anew; the chmod below leaves the
    // modification time alone.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.toLocal8Bit().constData(), times, 0), 0);
    // Sets the mode exactly, whatever the umask, and only once the content is in place.
    ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), mode), 0);
}

// The file's bytes and modification time are what makeFile left.
void expectUntouched(const QString& file, const QByteArray& bytes)
{
    // The bytes alone would not show a rewrite with the same content; the modification time does.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A plain truth check, so that a failure names the file and does not print its whole content.
    EXPECT_TRUE(f.readAll() == bytes) << file.toStdString() << " was written";
    struct stat st {};
    ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, OldTime.tv_sec);
    // The nanoseconds also show up a time that was put back in whole seconds only.
    EXPECT_EQ(st.st_mtim.tv_nsec, OldTime.tv_nsec);
}

// The expected line comes from the program's own BuildLine, so the tests check which address and
// bytes are shown, not the layout. All of `bytes` goes into one line; the callers pass 16.
QString line8(std::int64_t address, const QByteArray& bytes)
{
    return BuildLine(WriteLine8, address, reinterpret_cast<const std::uint8_t*>(bytes.constData()), int(bytes.size()),
                     MakeDisplayTable());
}

class ReadOnlyTest : public EditDialogTest {
protected:
    // Keeps a value set in the caller's environment from reaching the tests.
    ReadOnlyTest() { qunsetenv("TOLVEX_PRINT_PDF"); }

    QAction* recentEntry(int number)
    {
        // Entries of other kinds fail the cast and are passed over. With no entry of that number
        // the result is null, so check it before triggering.
        for (QAction* a : menu("fileMenu")->actions())
            if (auto* item = dynamic_cast<RecentFileAction*>(a); item && item->number == number) return item;
        return nullptr;
    }

    // The messages shown since the last look, which then forgets them.
    QStringList takeMessages()
    {
        const QStringList texts = platform.messageTexts();
        // Checked at each look, so a test that only compares texts also fails on another kind of
        // message or on an exception.
        for (const auto& m : platform.messages) EXPECT_EQ(m.kind, AlertKind::Warning) << m.text.toStdString();
        // The streamed text is evaluated only when the check fails, and then the list has a front.
        EXPECT_TRUE(platform.exceptions.empty()) << platform.exceptions.front().toStdString();
        platform.clearRecords();
        return texts;
    }
};

// The access mode (O_RDONLY, O_RDWR, ...) with which the process holds
// `file` open; nothing while it does not.
std::optional<int> accessMode(qint64 pid, const QString& file)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    const QDir fds(proc + QStringLiteral("fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // If several descriptors hold the file, the first whose details can be read decides.
        if (fd.symLinkTarget() != file) continue;
        QFile info(proc + QStringLiteral("fdinfo/") + fd.fileName());
        // A descriptor may be closed between the listing and this read; it is then skipped.
        if (!info.open(QIODevice::ReadOnly)) continue;
        // The flags are octal: "flags: 0100002" masked with O_ACCMODE gives 2, O_RDWR, and 0100000
        // gives 0, O_RDONLY.
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("flags:")) return int(line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE);
    }
    // Kept apart from O_RDONLY, which is 0 and would look the same in a plain int.
    return std::nullopt;
}

} // namespace

// Goes through the reading commands first, then tries each way of writing in both dialogs, and
// looks at the file on disk last.
TEST_F(ReadOnlyTest, AFileWithoutWritePermissionOpensEverythingReadsAndNothingWrites)
{
    QByteArray bytes = counting(512);
    // Six bytes for six, so the size stays 512; the text lies at 0x1A3 to 0x1A8, where the search
    // below must find it.
    bytes.replace(0x1A3, 6, "Needle");
    const QString file = path(QStringLiteral("ro.bin"));
    // An ASSERT in a helper ends only the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(makeFile(file, bytes, 0444)); // root could write it: only the run keeps it whole

    // Must come before open(): without it a file of mode 0444 is refused, as the next test shows.
    mainWindow().setReadOnlyRun();
    EXPECT_EQ(mainWindow().windowTitle(), "TOLVEX version 1.0 (read-only)");
    open(file);
    ASSERT_TRUE(mainWindow().file().isOpen()) << platform.exceptions.front().toStdString();
    EXPECT_TRUE(mainWindow().file().isReadOnly());
    EXPECT_EQ(mainWindow().windowTitle(), file.toUpper() + " (read-only)");
    EXPECT_EQ(mainWindow().statusText(), "  File size: 512 (00000200), read-only");
    EXPECT_EQ(log(), (QStringList{"", "File size: 512 (00000200)", ""}));

    mainWindow().dumpNext256Action()->trigger();
    // Opening the file left three log lines, 0 to 2, so the dump starts at index 3.
    EXPECT_EQ(log().value(3), line8(0, bytes.left(16)));
    EXPECT_EQ(mainWindow().file().pointer(), 256);
    goTo(QStringLiteral("100"));
    EXPECT_EQ(mainWindow().file().pointer(), 0x100);
    EXPECT_FALSE(FindWith(platform, mainWindow(), {QStringLiteral("Needle")}));
    EXPECT_EQ(log().mid(log().size() - 2), (QStringList{"** Found at 000001A3", ""}));
    // The addresses are hexadecimal and the end is included: 10 to 1F is 16 bytes, exactly one
    // line.
    PrintRange(platform, mainWindow(), QStringLiteral("10"), QStringLiteral("1F"));
    ASSERT_EQ(platform.printed.size(), 1u);
    ASSERT_FALSE(platform.printed[0]->texts.empty());
    EXPECT_EQ(platform.printed[0]->texts.back().text, line8(0x10, bytes.mid(0x10, 16)));
    EXPECT_EQ(takeMessages(), QStringList{});

    ASSERT_NE(recentEntry(1), nullptr);
    // Opening again from the menu must stay read-only too, and without a message.
    recentEntry(1)->trigger();
    EXPECT_EQ(takeMessages(), QStringList{});
    EXPECT_EQ(mainWindow().file().name(), file);
    EXPECT_EQ(mainWindow().statusText(), "  File size: 512 (00000200), read-only");

    // Edit file: Patch after a type and a value, then Undo, which a refused
    // Patch never enables, called as its click would.
    goTo(QStringLiteral("20"));
    // Starts from empty records, so the looks inside the dialog see only what the dialog caused.
    platform.clearRecords();
    edit([&](EditDialog& d) {
        select(EditType::Byte);
        type(QStringLiteral("255"));
        click(Button(d, "patchButton"));
        // Exactly one message: the refusal must neither be silent nor come twice.
        EXPECT_EQ(takeMessages(), QStringList{ReadOnlyText});
        EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
        d.undoClicked();
        EXPECT_EQ(takeMessages(), QStringList{ReadOnlyText});
    });

    // Patch strings: Patch, Patch as asked on moving on, then Undo.
    ShowPatchStrings(platform, mainWindow(), [&](PatchStringsDialog& d) {
        Overtype(d, 0, QStringLiteral("Z"));
        QTest::mouseClick(Button(d, "patchButton"), Qt::LeftButton);
        EXPECT_EQ(takeMessages(), QStringList{ReadOnlyText});
        // Queued before the click, because moving on with an unpatched text asks whether to patch
        // it; true says yes.
        platform.questionAnswers.push_back(true);
        const std::int64_t window = d.windowAddress();
        QTest::mouseClick(Button(d, "rightButton"), Qt::LeftButton);
        EXPECT_EQ(takeMessages(), QStringList{ReadOnlyText});
        // A refused patch must also stop the move, or the typed text would be lost.
        EXPECT_EQ(d.windowAddress(), window) << "the refused text was left behind";
        EXPECT_FALSE(Button(d, "undoButton")->isEnabled());
        d.undoClicked();
        EXPECT_EQ(takeMessages(), QStringList{ReadOnlyText});
    });
    EXPECT_EQ(takeMessages(), QStringList{});
    // Closed before the check, so that anything written on closing would show as well.
    mainWindow().file().close();
    expectUntouched(file, bytes);
}

TEST_F(ReadOnlyTest, WithoutTheOptionAFileWithoutWritePermissionIsRefusedWithTheWayToLookAtIt)
{
    const QString file = path(QStringLiteral("ro.bin"));
    ASSERT_NO_FATAL_FAILURE(makeFile(file, "abc", 0444));
    open(file);
    // The refusal arrives as one recorded exception, not among the messages.
    ASSERT_EQ(platform.exceptions.size(), 1u);
    // The text is expected in French here and must name the file in full.
    EXPECT_TRUE(platform.exceptions[0].contains(QStringLiteral("« %1 » est en lecture seule").arg(file)))
        << platform.exceptions[0].toStdString();
    // The last words are the command that does open such a file.
    EXPECT_TRUE(platform.exceptions[0].endsWith(QStringLiteral("tolvex --read-only.")))
        << platform.exceptions[0].toStdString();
    EXPECT_FALSE(mainWindow().file().isOpen());
    expectUntouched(file, "abc");
}

// The real program: either spelling of the option opens the file for
// reading only, even one it could write, and records it as a recent file.
TEST_F(ReadOnlyTest, TheProgramOpensTheFileNamedForReadingOnly)
{
    struct Case {
        const char* option;
        mode_t mode;
    };
    const Case cases[] = {{"--read-only", 0444}, {"-r", 0644}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // "--read-only" becomes "readonly" and "-r" becomes "r", so each case has its own file and
        // its own settings, and neither finds the other's recent files.
        const QString name = QString::fromLatin1(c.option).remove(u'-');
        const QString config = path(name + QStringLiteral("-config"));
        const QString file = path(name + QStringLiteral(".bin"));
        const QByteArray bytes(1234, 'x');
        ASSERT_NO_FATAL_FAILURE(makeFile(file, bytes, c.mode));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TOLVEX_BINARY), {QString::fromLatin1(c.option), file});
        ASSERT_TRUE(program.waitForStarted(10000));
        std::optional<int> mode;
        // Tests whether there is a value, not what it is, so O_RDONLY ends the wait although it is
        // 0. Looks up to 500 times, 20 ms apart.
        for (int waited = 0; waited < 10000 && !mode; waited += 20) {
            mode = accessMode(program.processId(), file);
            if (!mode) QThread::msleep(20);
        }
        // A file that was never opened leaves `mode` empty, which differs from O_RDONLY and fails.
        EXPECT_EQ(mode, std::optional<int>(O_RDONLY));
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        // The settings and the file are examined only after the program has ended, when it can
        // write nothing more.
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        QFile ini(QDir(config).filePath(QStringLiteral("Tolvex.INI")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        // F0 must hold the full name, in a settings folder that no other run has used.
        EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("F0=") + file));
        expectUntouched(file, bytes);
    }
}
