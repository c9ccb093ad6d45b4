// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// Dump > Checksums...: the range, the choice kept in Tolvex.INI, the work in
// the background and what stops it or makes its result stale.
#include "support/Fixture.h"
#include "support/LoopDevice.h"
#include "support/RandomBytes.h"

#include "app/checksum/ChecksumDialog.h"
#include "rtl/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using State = ChecksumDialog::State;

// Runs the events until `done` or a minute has passed.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString hashOf(QCryptographicHash::Algorithm algorithm, const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// CRC-32 as zlib and the ZIP format have it, bit by bit: a reference apart from the one under test.
QString crc32Of(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= std::uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return QStringLiteral("%1").arg(~crc, 8, 16, QLatin1Char('0'));
}

const char* const BoxNames[] = {"crc32Box", "md5Box", "sha1Box", "sha256Box", "sha512Box"};
const char* const ResultNames[] = {"crc32Result", "md5Result", "sha1Result", "sha256Result", "sha512Result"};

bool named(const std::vector<const char*>& names, const char* name)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return std::strcmp(n, name) == 0; });
}

class ChecksumDialogTest : public TolvexTest {
protected:
    ChecksumDialog& showDialog()
    {
        mainWindow().checksumAction()->trigger();
        ChecksumDialog* dialog = mainWindow().checksumDialog();
        if (!dialog) throw std::runtime_error("Dump > Checksums... made no dialog");
        return *dialog;
    }

    static QCheckBox* box(const ChecksumDialog& dialog, const char* name) { return Named<QCheckBox>(dialog, name); }

    // Checks the boxes named and no other.
    static void choose(const ChecksumDialog& dialog, const std::vector<const char*>& names)
    {
        for (const char* name : BoxNames) box(dialog, name)->setChecked(named(names, name));
    }

    static void setRange(const ChecksumDialog& dialog, const QString& from, const QString& to)
    {
        Field(dialog, "fromField")->setText(from);
        Field(dialog, "toField")->setText(to);
    }

    // Compute, then the events until the work has ended.
    static void compute(const ChecksumDialog& dialog)
    {
        Button(dialog, "computeButton")->click();
        EXPECT_TRUE(waitFor([&] { return dialog.state() != State::Running; })) << dialog.stateText().toStdString();
    }

    static QStringList results(const ChecksumDialog& dialog)
    {
        QStringList shown;
        for (const char* name : ResultNames) shown << Field(dialog, name)->text();
        return shown;
    }

    QString iniPath() const { return QDir(configFolder()).filePath(QStringLiteral("Tolvex.INI")); }
};

} // namespace

// Dump > Checksums... opens the dialog beside the main window, once: the
// whole file in SHA-256, computed in the background, shown and copied.
TEST_F(ChecksumDialogTest, TheWholeFileInSha256ByDefaultBesideTheMainWindow)
{
    EXPECT_FALSE(menu("dumpMenu")->menuAction()->isEnabled());
    const QByteArray bytes = RandomBytes(1000);
    open(writeFile(QStringLiteral("a.bin"), bytes));
    mainWindow().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow()));
    ChecksumDialog& dialog = showDialog();
    EXPECT_EQ(&showDialog(), &dialog) << "reused, not made again";
    EXPECT_EQ(dialog.objectName(), "checksumDialog");
    EXPECT_EQ(dialog.windowTitle(), "Checksums");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_FALSE(dialog.frameGeometry().intersects(mainWindow().frameGeometry()));
    EXPECT_EQ(Field(dialog, "fromField")->text(), "00000000");
    EXPECT_EQ(Field(dialog, "toField")->text(), "000003E7");
    for (const char* name : BoxNames) EXPECT_EQ(box(dialog, name)->isChecked(), named({"sha256Box"}, name)) << name;
    EXPECT_TRUE(Button(dialog, "computeButton")->isDefault());
    // The fields have no caption of their own: a screen reader and the mouse say what each is.
    QStringList names;
    for (const QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
        EXPECT_FALSE(field->toolTip().isEmpty()) << field->objectName().toStdString();
        names << field->accessibleName();
    }
    EXPECT_EQ(names.size(), 7);
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << names.join(", ").toStdString();

    compute(dialog);
    const QString expected = hashOf(QCryptographicHash::Sha256, bytes);
    EXPECT_EQ(dialog.state(), State::Done);
    EXPECT_EQ(Label(dialog, "stateLabel")->text(), "Done.");
    EXPECT_EQ(results(dialog), (QStringList{"", "", "", expected, ""}));
    EXPECT_TRUE(Field(dialog, "sha256Result")->isReadOnly());
    EXPECT_EQ(Label(dialog, "rangeLabel")->text(), "From 00000000 to 000003E7: 1000 bytes, the whole file.");
    const auto* bar = Named<QProgressBar>(dialog, "progressBar");
    EXPECT_EQ(bar->value(), bar->maximum());

    QApplication::clipboard()->clear();
    EXPECT_FALSE(Button(dialog, "md5Copy")->isEnabled());
    Button(dialog, "sha256Copy")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.exceptions.empty());
    EXPECT_EQ(ReadFile(mainWindow().file().name()), bytes) << "never written";
}

// Every algorithm at once over a range in the middle of a file: the
// standard check value "123456789" between other bytes.
TEST_F(ChecksumDialogTest, EveryAlgorithmOverARangeInTheMiddle)
{
    const QByteArray check = "123456789";
    open(writeFile(QStringLiteral("middle.bin"), QByteArray(16, 'a') + check + QByteArray(100, 'b')));
    ChecksumDialog& dialog = showDialog();
    choose(dialog, {"crc32Box", "md5Box", "sha1Box", "sha256Box", "sha512Box"});
    setRange(dialog, QStringLiteral("10"), QStringLiteral("18"));
    compute(dialog);
    EXPECT_EQ(dialog.state(), State::Done) << dialog.stateText().toStdString();
    EXPECT_EQ(results(dialog), (QStringList{"cbf43926", hashOf(QCryptographicHash::Md5, check),
                                            hashOf(QCryptographicHash::Sha1, check),
                                            hashOf(QCryptographicHash::Sha256, check),
                                            hashOf(QCryptographicHash::Sha512, check)}));
    EXPECT_EQ(crc32Of(check), "cbf43926"); // the reference of the tests that follow
    EXPECT_EQ(Label(dialog, "rangeLabel")->text(), "From 00000010 to 00000018: 9 bytes.");
}

// At pointer puts the internal file pointer in From and leaves To alone.
TEST_F(ChecksumDialogTest, AtPointerPutsTheInternalFilePointerInFrom)
{
    const QByteArray bytes = counting(1000);
    open(writeFile(QStringLiteral("a.bin"), bytes));
    ChecksumDialog& dialog = showDialog();
    goTo(QStringLiteral("2a"));
    Button(dialog, "pointerButton")->click();
    EXPECT_EQ(Field(dialog, "fromField")->text(), "0000002A");
    EXPECT_EQ(Field(dialog, "toField")->text(), "000003E7");
    compute(dialog);
    EXPECT_EQ(Field(dialog, "sha256Result")->text(), hashOf(QCryptographicHash::Sha256, bytes.mid(0x2A)));
    EXPECT_EQ(Label(dialog, "rangeLabel")->text(), "From 0000002A to 000003E7: 958 bytes.");
}

// A From or To that makes no range, or no checksum chosen, is refused with
// a warning: nothing computed, the fields and the results as they were.
TEST_F(ChecksumDialogTest, ABadRangeOrNoChoiceIsRefusedAndLosesNothing)
{
    const QByteArray bytes = counting(256);
    open(writeFile(QStringLiteral("a.bin"), bytes));
    ChecksumDialog& dialog = showDialog();
    compute(dialog);
    const QStringList shown = results(dialog);
    ASSERT_EQ(shown[3], hashOf(QCryptographicHash::Sha256, bytes));
    struct Case {
        const char* from;
        const char* to;
        const char* warning;
        const char* focused;
    };
    const Case cases[] = {
        {"xyz", "FF", "From \"xyz\" is not a hexadecimal address.", "fromField"},
        {"100", "FF", "From 100 lies past the end of the file, whose last byte is 000000FF.", "fromField"},
        {"0", "100", "To 100 lies past the end of the file, whose last byte is 000000FF.", "toField"},
        {"80", "7F", "To 0000007F comes before From 00000080.", "toField"},
    };
    dialog.activateWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        platform.clearRecords();
        setRange(dialog, QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        Button(dialog, "computeButton")->click();
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, QString::fromLatin1(c.warning));
        EXPECT_EQ(platform.messages[0].kind, AlertKind::Warning);
        EXPECT_EQ(platform.beeps.size(), 1u);
        EXPECT_EQ(dialog.state(), State::Done);
        EXPECT_EQ(Field(dialog, "fromField")->text(), c.from);
        EXPECT_EQ(Field(dialog, "toField")->text(), c.to);
        EXPECT_EQ(dialog.focusWidget(), Field(dialog, c.focused));
        EXPECT_EQ(results(dialog), shown);
        EXPECT_EQ(Label(dialog, "rangeLabel")->text(), "From 00000000 to 000000FF: 256 bytes, the whole file.");
    }
    platform.clearRecords();
    setRange(dialog, QStringLiteral("0"), QStringLiteral("FF"));
    choose(dialog, {});
    Button(dialog, "computeButton")->click();
    EXPECT_EQ(platform.messageTexts(), QStringList{"Choose at least one checksum."});
    EXPECT_EQ(results(dialog), shown);
}

// The choice is kept in Tolvex.INI when Compute is pressed, never before,
// the file's other sections untouched, and read when the dialog is made; a
// value that does not read gives SHA-256 alone.
TEST_F(ChecksumDialogTest, TheChoiceIsKeptInTolvexIniOnComputeAndReadBack)
{
    ASSERT_TRUE(QDir().mkpath(configFolder()));
    const QByteArray other = "[Other]\nKey=1\n";
    ASSERT_TRUE(WriteFile(iniPath(), other));
    open(writeFile(QStringLiteral("a.bin"), "bytes"));
    ChecksumDialog& dialog = showDialog();
    choose(dialog, {"md5Box", "sha512Box"});
    Button(dialog, "closeButton")->click();
    EXPECT_EQ(ReadFile(iniPath()), other) << "nothing kept before a checksum is computed";

    showDialog();
    compute(dialog);
    EXPECT_EQ(dialog.state(), State::Done);
    const QByteArray ini = ReadFile(iniPath());
    EXPECT_TRUE(ini.startsWith(other)) << ini.toStdString();
    EXPECT_TRUE(ini.contains("[Checksums]\nAlgorithms=md5,sha512\n")) << ini.toStdString();

    struct Case {
        const char* kept;
        std::vector<const char*> checked;
    };
    const Case cases[] = {
        {"md5,sha512", {"md5Box", "sha512Box"}},
        {"SHA1 , crc32", {"crc32Box", "sha1Box"}},
        {"sha256,bogus", {"sha256Box"}},
        {"sha1,", {"sha256Box"}},
        {"", {"sha256Box"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        if (std::strcmp(c.kept, "md5,sha512") != 0) {
            rtl::IniFile edited(QStringLiteral("Tolvex.INI"));
            edited.writeString(QStringLiteral("Checksums"), QStringLiteral("Algorithms"), QString::fromLatin1(c.kept));
            edited.updateFile();
        }
        const ChecksumDialog made(mainWindow().file());
        for (const char* name : BoxNames) EXPECT_EQ(box(made, name)->isChecked(), named(c.checked, name)) << name;
    }
}

// Esc, Close, closing the dialog, closing the file or opening another stop
// a run at once: no result shows, and its thread ends long before the end.
TEST_F(ChecksumDialogTest, StoppingARunShowsNoResultAndEndsItsThread)
{
    // Sixty-four GiB of SHA-512 last a minute or more, even of zeros.
    constexpr std::int64_t Size = std::int64_t(64) << 30;
    const QString big = path(QStringLiteral("big.bin"));
    ASSERT_TRUE(MakeSparse(big, Size, {{0, "first"}, {Size - 4, "last"}}));
    const QString other = writeFile(QStringLiteral("other.bin"), "other");
    struct Case {
        const char* how;
        std::function<void(ChecksumDialog&)> stop;
        State after;
        bool visible;
    };
    const Case cases[] = {
        {"Esc", [](ChecksumDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, State::Stopped, true},
        {"Close", [](ChecksumDialog& d) { Button(d, "closeButton")->click(); }, State::Stopped, false},
        {"closing the dialog", [](ChecksumDialog& d) { d.close(); }, State::Stopped, false},
        {"closing the file",
         [this](ChecksumDialog&) {
             platform.fileAnswers.push_back(std::nullopt); // File > Open, cancelled
             mainWindow().openAction()->trigger();
         },
         State::NoFile, true},
        {"opening another file", [&](ChecksumDialog&) { open(other); }, State::Ready, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        open(big);
        ChecksumDialog& dialog = showDialog();
        choose(dialog, {"sha512Box"});
        Button(dialog, "computeButton")->click();
        auto* bar = Named<QProgressBar>(dialog, "progressBar");
        ASSERT_TRUE(waitFor([&] { return bar->value() > 0; }));
        const QString running = Label(dialog, "stateLabel")->text();
        EXPECT_TRUE(running.startsWith("Computing: ")) << running.toStdString();
        EXPECT_FALSE(Button(dialog, "computeButton")->isEnabled());

        c.stop(dialog);
        EXPECT_EQ(dialog.state(), c.after) << dialog.stateText().toStdString();
        EXPECT_EQ(dialog.isVisible(), c.visible);
        EXPECT_EQ(results(dialog), QStringList(5, QString()));
        EXPECT_TRUE(waitFor([&] { return !dialog.job().busy(); })) << "the thread goes on";
        EXPECT_LT(dialog.job().bytesDone(), Size / 2);
        // Whatever it had done by then never shows.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.state(), c.after);
        EXPECT_EQ(results(dialog), QStringList(5, QString()));
        if (c.after == State::Stopped) {
            EXPECT_EQ(Label(dialog, "stateLabel")->text(), "Stopped.");
        }
        if (c.visible && c.after == State::Stopped) {
            QTest::keyClick(&dialog, Qt::Key_Escape); // nothing runs now: Esc closes, as in any dialog
            EXPECT_FALSE(dialog.isVisible());
        }
    }
    EXPECT_TRUE(platform.exceptions.empty());
}

// An edit that touches the range while it is read leaves no result, since
// it would be the checksum of neither the old nor the new bytes; one after
// the result marks it stale; reopening the file clears it.
TEST_F(ChecksumDialogTest, AnEditOfTheRangeDuringOrAfterARunMakesItsResultStale)
{
    const QString name = writeFile(QStringLiteral("a.bin"), counting(4096));
    open(name);
    ChecksumDialog& dialog = showDialog();
    OpenFile& file = mainWindow().file();

    // The write lands before the result reaches the dialog, whenever the work ends.
    Button(dialog, "computeButton")->click();
    ASSERT_EQ(dialog.state(), State::Running);
    ASSERT_FALSE(file.writeAt(100, "x", 1, QStringLiteral("Edit")));
    EXPECT_TRUE(waitFor([&] { return dialog.state() != State::Running; }));
    EXPECT_EQ(dialog.state(), State::ChangedDuringRun);
    EXPECT_TRUE(Label(dialog, "stateLabel")->text().contains("the file changed during the read"));
    EXPECT_EQ(results(dialog), QStringList(5, QString()));

    setRange(dialog, QStringLiteral("100"), QStringLiteral("1FF"));
    compute(dialog);
    const QString shown = Field(dialog, "sha256Result")->text();
    EXPECT_EQ(shown, hashOf(QCryptographicHash::Sha256, ReadFile(name).mid(0x100, 0x100)));
    // Next to the range is not in it.
    ASSERT_FALSE(file.writeAt(0x200, "y", 1, QStringLiteral("Edit")));
    ASSERT_FALSE(file.writeAt(0xFE, "zz", 2, QStringLiteral("Edit")));
    EXPECT_EQ(dialog.state(), State::Done);
    ASSERT_FALSE(file.writeAt(0xFF, "zz", 2, QStringLiteral("Edit")));
    EXPECT_EQ(dialog.state(), State::Stale);
    EXPECT_EQ(Label(dialog, "stateLabel")->text(), "The file changed since: compute again.");
    EXPECT_EQ(Field(dialog, "sha256Result")->text(), shown) << "kept, and said to be stale";

    compute(dialog);
    EXPECT_EQ(dialog.state(), State::Done);
    const QString again = hashOf(QCryptographicHash::Sha256, ReadFile(name).mid(0x100, 0x100));
    EXPECT_EQ(Field(dialog, "sha256Result")->text(), again);
    EXPECT_NE(Field(dialog, "sha256Result")->text(), shown);

    mainWindow().reopen(name);
    EXPECT_EQ(dialog.state(), State::Ready);
    EXPECT_EQ(results(dialog), QStringList(5, QString()));
    EXPECT_EQ(Label(dialog, "rangeLabel")->text(), "");
    EXPECT_EQ(Field(dialog, "fromField")->text(), "00000000");
    EXPECT_EQ(Field(dialog, "toField")->text(), "00000FFF");
}

// An empty file has an empty range; its checksums are those of no bytes.
TEST_F(ChecksumDialogTest, AnEmptyFileHasTheChecksumsOfNoBytes)
{
    open(writeFile(QStringLiteral("empty.bin"), QByteArray()));
    ChecksumDialog& dialog = showDialog();
    EXPECT_EQ(Field(dialog, "fromField")->text(), "");
    EXPECT_FALSE(Field(dialog, "fromField")->isEnabled());
    EXPECT_FALSE(Field(dialog, "toField")->isEnabled());
    EXPECT_FALSE(Button(dialog, "pointerButton")->isEnabled());
    EXPECT_EQ(Label(dialog, "rangeLabel")->text(), "The file is empty: the checksums of no bytes.");
    choose(dialog, {"crc32Box", "sha256Box"});
    compute(dialog);
    EXPECT_EQ(dialog.state(), State::Done);
    EXPECT_EQ(results(dialog), (QStringList{"00000000", "", "",
                                            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", ""}));
    EXPECT_TRUE(platform.messages.empty());
}

// Over 4 GiB in a read-only run: addresses with the digits the file needs,
// and a range from a hole into the data after it, the hole read as zeros.
TEST_F(ChecksumDialogTest, ARangeFromAHoleIntoDataOverFourGiBInAReadOnlyRun)
{
    constexpr std::int64_t FourGiB = std::int64_t(1) << 32;
    constexpr qsizetype MiB = 1024 * 1024;
    const QByteArray data = RandomBytes(MiB);
    const QString big = path(QStringLiteral("big.bin"));
    ASSERT_TRUE(MakeSparse(big, FourGiB + MiB, {{FourGiB, data}}));
    mainWindow().setReadOnlyRun();
    open(big);
    ASSERT_TRUE(mainWindow().file().isReadOnly());
    ChecksumDialog& dialog = showDialog();
    EXPECT_EQ(Field(dialog, "fromField")->text(), "000000000");
    EXPECT_EQ(Field(dialog, "toField")->text(), "1000FFFFF");
    choose(dialog, {"crc32Box", "md5Box", "sha256Box"});
    setRange(dialog, QStringLiteral("FFF00000"), QStringLiteral("1000FFFFF"));
    compute(dialog);
    ASSERT_EQ(dialog.state(), State::Done) << dialog.stateText().toStdString();
    const QByteArray bytes = QByteArray(MiB, '\0') + data;
    EXPECT_EQ(results(dialog), (QStringList{crc32Of(bytes), hashOf(QCryptographicHash::Md5, bytes), "",
                                            hashOf(QCryptographicHash::Sha256, bytes), ""}));
    EXPECT_EQ(Label(dialog, "rangeLabel")->text(), "From 0FFF00000 to 1000FFFFF: 2097152 bytes.");
    EXPECT_TRUE(platform.messages.empty());
}

// The work reads the file it was given, by a descriptor of its own: a file
// put in its place under the same name is refused, with why.
TEST_F(ChecksumDialogTest, AFileReplacedUnderItsNameIsNotReadAndTheStateSaysWhy)
{
    const QString name = writeFile(QStringLiteral("a.bin"), "the file opened");
    open(name);
    ChecksumDialog& dialog = showDialog();
    const QString replacement = writeFile(QStringLiteral("b.bin"), "another file");
    ASSERT_TRUE(QFile::remove(name));
    ASSERT_TRUE(QFile::rename(replacement, name));
    compute(dialog);
    EXPECT_EQ(dialog.state(), State::Failed);
    EXPECT_EQ(Label(dialog, "stateLabel")->text(), "Failed: " + name + " is no longer the file that is open.");
    EXPECT_EQ(results(dialog), QStringList(5, QString()));
}

// On a disk the window holds open for writing, the work reads through a
// read-only descriptor of its own.
TEST_F(ChecksumDialogTest, TheChecksumOfADiskTheWindowHoldsForWriting)
{
    const QByteArray bytes = RandomBytes(256 * 1024);
    const QString image = writeFile(QStringLiteral("disk.img"), bytes);
    loopdev::LoopDevice loop;
    if (const QString why = loop.attach(image); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    open(loop.name());
    ASSERT_TRUE(mainWindow().file().bytes().isBlockDevice());
    ASSERT_FALSE(mainWindow().file().isReadOnly());
    ChecksumDialog& dialog = showDialog();
    EXPECT_EQ(Field(dialog, "toField")->text(), "0003FFFF");
    compute(dialog);
    EXPECT_EQ(dialog.state(), State::Done) << dialog.stateText().toStdString();
    EXPECT_EQ(Field(dialog, "sha256Result")->text(), hashOf(QCryptographicHash::Sha256, bytes));
    dialog.close();
    mainWindow().file().close();
    EXPECT_TRUE(loop.detach());
}
