// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/Files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <iostream>
#include <vector>

// The built program in a real X server of its own (Xvfb), driven by real key
// and mouse events (xdotool) the way a person uses it: the file dialog, F12,
// Go to, a byte written in the Edit dialog, the Patch strings dialog through
// the menu, Quit; a write put back from Dump > History... after a new start.
// Screenshots of the real windows come from xwd.
//
// It runs the built binary, or the one named by $TOLVEX_E2E_BINARY (an installed
// one, say). Screenshots go to $TOLVEX_SCREENSHOT_DIR, else to the working
// directory (build/tests under CTest).

namespace {

// Well inside a minute, with room for the clean-up after a failure.
const int TotalBudgetMs = 45000;

QString findTool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

struct RunResult {
    bool ok = false; // ended by itself with exit code 0
    QByteArray out;
    QString err;
};

// Runs a helper to its end; one that outlives `timeoutMs` is killed.
RunResult run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    RunResult result;
    if (!process.waitForStarted(std::max(timeoutMs, 1))) {
        result.err = process.errorString();
        return result;
    }
    if (!process.waitForFinished(std::max(timeoutMs, 1))) {
        process.kill();
        process.waitForFinished(2000);
        result.err = QStringLiteral("timed out");
        return result;
    }
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    result.out = process.readAllStandardOutput();
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// An xwd dump (ZPixmap, 32 bits a pixel, as Xvfb's 24-bit screen gives) as an image.
QImage imageFromXwd(const QByteArray& data)
{
    if (data.size() < 100) return {};
    const auto field = [&](int index) { return qFromBigEndian<quint32>(data.constData() + 4 * index); };
    const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5);
    const quint32 byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const quint32 redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
    const qint64 pixels = qint64(headerSize) + qint64(colours) * 12;
    if (format != 2 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 8192 || height > 8192
        || bytesPerLine < width * 4 || data.size() < pixels + qint64(bytesPerLine) * height)
        return {};
    const auto channel = [](quint32 pixel, quint32 mask) {
        if (mask == 0) return 0;
        const int shift = std::countr_zero(mask);
        return int(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const char* line = data.constData() + pixels + qint64(y) * bytesPerLine;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const char* p = line + 4 * x;
            const quint32 v = byteOrder == 0 ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
            out[x] = qRgb(channel(v, redMask), channel(v, greenMask), channel(v, blueMask));
        }
    }
    return image;
}

bool oneColour(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [&](QRgb pixel) { return pixel != first; })) return false;
    }
    return true;
}

// An Xvfb of our own, on a display number that the server picks free itself.
class VirtualScreen {
public:
    ~VirtualScreen()
    {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }

    bool start(const QString& xvfb, int timeoutMs)
    {
        // -displayfd 1: the server writes the display number it took to its stdout.
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        const QDeadlineTimer deadline(timeoutMs);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired() && server_.state() != QProcess::NotRunning) {
            server_.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
            out += server_.readAllStandardOutput();
        }
        bool number = false;
        const int display = out.trimmed().toInt(&number);
        if (!out.contains('\n') || !number) {
            error_ = QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(server_.readAllStandardError());
            return false;
        }
        display_ = QStringLiteral(":%1").arg(display);
        return true;
    }

    QString display() const { return display_; }
    QString error() const { return error_; }

private:
    QProcess server_;
    QString display_;
    QString error_;
};

// Real X input and screenshots through xdotool and xwd, every call bounded by
// the test's overall deadline.
class Desktop {
public:
    Desktop(QString xdotool, QString xwd, const QString& display, const QDeadlineTimer& deadline)
        : xdotool_(std::move(xdotool)), xwd_(std::move(xwd)), deadline_(deadline)
    {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), display);
    }

    bool canCapture() const { return !xwd_.isEmpty(); }

    // The first visible window whose name matches `pattern` (an extended regex,
    // which xdotool matches without regard to case), or an empty id.
    QString waitWindow(const QString& pattern, int timeoutMs)
    {
        const RunResult r = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), pattern},
                                    timeoutMs);
        return r.ok ? QString::fromLatin1(r.out).split(u'\n', Qt::SkipEmptyParts).value(0) : QString();
    }

    bool visible(const QString& pattern)
    {
        const RunResult r =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern}, 5000);
        return r.ok && !r.out.trimmed().isEmpty();
    }

    bool waitGone(const QString& pattern, int timeoutMs)
    {
        const QDeadlineTimer until(budget(timeoutMs));
        while (visible(pattern)) {
            if (until.hasExpired()) return false;
            QThread::msleep(100);
        }
        return true;
    }

    QString windowName(const QString& window)
    {
        const RunResult r = xdotool({QStringLiteral("getwindowname"), window}, 5000);
        return r.ok ? QString::fromUtf8(r.out).trimmed() : QString();
    }

    // With no window manager, X gives the keyboard to nobody by itself: every
    // key goes to the window focused here first.
    bool focus(const QString& window)
    {
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, 5000).ok;
    }

    bool keys(const QStringList& names)
    {
        return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + names, 5000).ok;
    }

    bool type(const QString& text)
    {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}, 10000).ok;
    }

    // A left click at (x, y) of the window's client area. X delivers it after
    // every key and click sent before it, whatever the program's load.
    bool click(const QString& window, int x, int y)
    {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                        QString::number(y), QStringLiteral("click"), QStringLiteral("1")},
                       5000)
            .ok;
    }

    // The pointer to the screen's far corner, where no window lies, so that no
    // hover look shows in a screenshot.
    bool pointerAway()
    {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("1023"), QStringLiteral("767")}, 5000).ok;
    }

    // Focuses `window` and presses `keyNames` until a window matching `pattern`
    // shows, and returns it. A command pressed while the program is busy (a dump
    // lets events through and refuses commands with a beep) is pressed again.
    QString pressUntilWindow(const QString& window, const QStringList& keyNames, const QString& pattern)
    {
        for (int attempt = 0; attempt < 4 && !deadline_.hasExpired(); ++attempt) {
            if (!focus(window) || !keys(keyNames)) continue;
            const QString shown = waitWindow(pattern, 3000);
            if (!shown.isEmpty()) return shown;
        }
        return {};
    }

    // Every visible window that has a name.
    QStringList windows()
    {
        const RunResult r =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")},
                    5000);
        return QString::fromLatin1(r.out).split(u'\n', Qt::SkipEmptyParts);
    }

    // The window's contents as the X server holds them. (A capture of the whole
    // screen would mix the visuals of several windows, which xwd writes in a
    // form of its own.)
    QImage capture(const QString& window)
    {
        if (!canCapture()) return {};
        const RunResult r = run(xwd_, {QStringLiteral("-silent"), QStringLiteral("-id"), window}, env_, budget(10000));
        return r.ok ? imageFromXwd(r.out) : QImage();
    }

    // A capture taken once painting has settled: two in a row alike, not of
    // one colour (a window mapped but not painted yet), and unlike `before`
    // when one is given (the window before the event whose effect is wanted).
    QImage captureSettled(const QString& window, const QImage& before = {})
    {
        QImage last = capture(window);
        for (int attempt = 0; attempt < 40 && !deadline_.hasExpired(); ++attempt) {
            QThread::msleep(150);
            QImage next = capture(window);
            if (!next.isNull() && next == last && !oneColour(next) && next != before) return next;
            last = next;
        }
        return last;
    }

    int budget(int ms) const { return int(std::clamp<qint64>(deadline_.remainingTime(), 0, ms)); }

private:
    RunResult xdotool(const QStringList& args, int timeoutMs) { return run(xdotool_, args, env_, budget(timeoutMs)); }

    QString xdotool_;
    QString xwd_;
    QProcessEnvironment env_;
    const QDeadlineTimer& deadline_;
};

QString exactName(const QString& text)
{
    QString escaped;
    for (QChar c : text) {
        if (QStringLiteral(".[]{}()\\*+?^$|").contains(c)) escaped += u'\\';
        escaped += c;
    }
    return u'^' + escaped + u'$';
}

const QString VersionWindow = QStringLiteral("^TOLVEX version 1\\.0$");
const QString OpenDialogWindow = QStringLiteral("^Fichier"); // "Fichier à traiter"
const QString EditWindow = QStringLiteral("^Edit file$");
const QString PatchStringsWindow = QStringLiteral("^Patch strings$");
const QString AlertWindow = QStringLiteral("^(Avertissement|Erreur)$");

// A file worth looking at: a line of text, every byte value once, then prose.
QByteArray sampleBytes()
{
    QByteArray bytes("Tolvex sample file: all 256 byte values, then text.\r\n");
    bytes.append(0x30 - bytes.size(), '\0');
    for (int value = 0; value < 256; ++value) bytes.append(char(value));
    const QByteArray prose("Every change goes straight into the file, and a file never changes size. ");
    while (bytes.size() < 1040) bytes.append(prose);
    bytes.truncate(1040);
    return bytes;
}

QString screenshotDir()
{
    const QString dir = qEnvironmentVariable("TOLVEX_SCREENSHOT_DIR");
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

class EndToEnd : public ::testing::Test {
protected:
    // The X server and the run's folders; the test is skipped, and says why,
    // without Xvfb or xdotool.
    void SetUp() override
    {
        const QString xvfb = findTool("Xvfb");
        xdotool_ = findTool("xdotool");
        xwd_ = findTool("xwd");
        if (xvfb.isEmpty() || xdotool_.isEmpty())
            GTEST_SKIP() << "SKIPPED: Xvfb or xdotool is not installed, so the program is not run in a real X "
                            "server (scripts/install-deps.sh installs xvfb and xdotool)";
        if (xwd_.isEmpty()) std::cout << "xwd is not installed (Debian x11-apps): no screenshots" << std::endl;
        ASSERT_TRUE(screen_.start(xvfb, 10000)) << screen_.error().toStdString();
        desktop_ = std::make_unique<Desktop>(xdotool_, xwd_, screen_.display(), deadline_);
        ASSERT_NO_FATAL_FAILURE(prepareFolders());
    }

    void TearDown() override
    {
        if (HasFailure() && desktop_) {
            // What was on the screen, window by window, on a few seconds of its own.
            const QDeadlineTimer cleanup(5000);
            Desktop after(xdotool_, xwd_, screen_.display(), cleanup);
            int number = 0;
            for (const QString& window : after.windows()) {
                std::cout << "window " << window.toStdString() << ": " << after.windowName(window).toStdString() << std::endl;
                if (after.canCapture()) save(after.capture(window), QStringLiteral("tolvex-e2e-failure-%1.png").arg(++number));
            }
        }
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
        if (HasFailure())
            std::cout << "program's messages:\n" << program_.readAllStandardError().toStdString() << std::endl;
    }

    void save(const QImage& image, const QString& name)
    {
        const QString path = QDir(screenshotDir()).filePath(name);
        if (!image.isNull() && image.save(path)) std::cout << "screenshot: " << path.toStdString() << std::endl;
        else ADD_FAILURE() << "no screenshot saved to " << path.toStdString();
    }

    void screenshot(const QString& window, const char* name, const QImage& before = {})
    {
        if (desktop_->canCapture()) save(desktop_->captureSettled(window, before), QString::fromLatin1(name));
    }

    // Ctrl+G, the address typed into the input box (titled with the version
    // text), Enter; `shot` names a screenshot of the box with the address in it.
    void goTo(const QString& main, const QString& address, const char* shot = nullptr)
    {
        Desktop& desk = *desktop_;
        const QString box = desk.pressUntilWindow(main, {QStringLiteral("ctrl+g")}, VersionWindow);
        ASSERT_FALSE(box.isEmpty()) << "Ctrl+G showed no input box";
        ASSERT_TRUE(desk.focus(box));
        const QImage empty = desk.capture(box);
        ASSERT_TRUE(desk.type(address));
        if (shot) screenshot(box, shot, empty);
        ASSERT_TRUE(desk.keys({QStringLiteral("Return")}));
        ASSERT_TRUE(desk.waitGone(VersionWindow, 5000)) << "the Go to box stayed open";
        ASSERT_FALSE(desk.visible(AlertWindow)) << "Go to " << address.toStdString() << " raised a message box";
    }

    // Ctrl+E shows the "Edit file" dialog at the pointer. A click on "Byte
    // (unsigned)" reads the byte there, the value typed over it goes into the
    // file with "Patch file", and Esc closes the dialog. The dialog's controls
    // stand where its fixed layout puts them. `shot` names a screenshot of the
    // dialog with the byte read.
    void writeByte(const QString& main, char value, const char* shot = nullptr)
    {
        Desktop& desk = *desktop_;
        const QPoint byteItem(64, 153);    // "Byte (unsigned)", third item of "Data Type" (16, 88) at (8, 56)
        const QPoint valueField(252, 131); // Edit1 (152, 120, 201, 23)
        const QPoint patchButton(308, 228); // "Patch file" (264, 216, 89, 25)
        const QString edit = desk.pressUntilWindow(main, {QStringLiteral("ctrl+e")}, EditWindow);
        ASSERT_FALSE(edit.isEmpty()) << "Ctrl+E showed no \"Edit file\" dialog";
        ASSERT_TRUE(desk.focus(edit));
        const QImage unread = desk.capture(edit);
        ASSERT_TRUE(desk.click(edit, byteItem.x(), byteItem.y()));
        ASSERT_TRUE(desk.pointerAway());
        if (shot) screenshot(edit, shot, unread);
        else if (desk.canCapture()) desk.captureSettled(edit, unread); // the byte read, shown
        ASSERT_TRUE(desk.click(edit, valueField.x(), valueField.y()));
        ASSERT_TRUE(desk.keys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(desk.type(QString::number(int(quint8(value)))));
        ASSERT_TRUE(desk.click(edit, patchButton.x(), patchButton.y()));
        ASSERT_TRUE(desk.pointerAway());
        ASSERT_TRUE(desk.focus(edit));
        ASSERT_TRUE(desk.keys({QStringLiteral("Escape")}));
        ASSERT_TRUE(desk.waitGone(EditWindow, 5000)) << "Esc did not close the \"Edit file\" dialog";
        ASSERT_FALSE(desk.visible(AlertWindow)) << "the byte write raised a message box";
    }

    // The program's environment on our X server, with the config folder, the
    // state folder (the write histories) and the runtime folder given, and no
    // desktop session: Qt's own file dialog, whatever desktop runs the tests.
    QProcessEnvironment programEnvironment(const QString& config, const QString& state, const QString& runtime) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), screen_.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_STATE_HOME"), state);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        for (const char* name : {"QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        return env;
    }

    // The run's own folders: files/ holding sample.bin (sampleBytes()), where
    // the program starts, config/, state/ and runtime/, which its environment
    // names.
    void prepareFolders()
    {
        ASSERT_TRUE(dir_.isValid());
        files_ = dir_.filePath(QStringLiteral("files"));
        config_ = dir_.filePath(QStringLiteral("config"));
        state_ = dir_.filePath(QStringLiteral("state"));
        const QString runtime = dir_.filePath(QStringLiteral("runtime"));
        for (const QString& folder : {files_, config_, state_, runtime}) ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        samplePath_ = QDir(files_).filePath(QStringLiteral("sample.bin"));
        ASSERT_TRUE(WriteFile(samplePath_, sampleBytes()));
        program_.setProcessEnvironment(programEnvironment(config_, state_, runtime));
        program_.setWorkingDirectory(files_);
    }

    // Alt+F4 on the main window, pressed again if it came while the program
    // was busy; the program must end, and cleanly.
    void quit(const QString& main)
    {
        bool ended = false;
        for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
            if (desktop_->focus(main)) desktop_->keys({QStringLiteral("alt+F4")});
            ended = program_.waitForFinished(desktop_->budget(5000));
        }
        ASSERT_TRUE(ended) << "Alt+F4 did not end the program";
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_.exitCode(), 0);
    }

    static QString binary() { return qEnvironmentVariable("TOLVEX_E2E_BINARY", QStringLiteral(TOLVEX_BINARY)); }

    QTemporaryDir dir_;
    QString files_;
    QString config_;
    QString state_;
    QString samplePath_;
    QDeadlineTimer deadline_{TotalBudgetMs};
    QString xdotool_;
    QString xwd_;
    VirtualScreen screen_;
    std::unique_ptr<Desktop> desktop_;
    QProcess program_;
};

TEST_F(EndToEnd, OpenDumpEditPatchStringsAndQuitWithRealEventsInARealXServer)
{
    Desktop& desk = *desktop_;
    const QString path = samplePath_;
    const QString config = config_;
    const QByteArray original = sampleBytes();

    program_.start(binary(), {}); // in files/, where the file dialog starts
    ASSERT_TRUE(program_.waitForStarted(desk.budget(10000))) << binary().toStdString() << ": " << program_.errorString().toStdString();

    const QString main = desk.waitWindow(VersionWindow, 15000);
    ASSERT_FALSE(main.isEmpty()) << "no main window named \"TOLVEX version 1.0\"";

    // Open: the path typed whole into the file name field of the file dialog.
    const QString open = desk.pressUntilWindow(main, {QStringLiteral("ctrl+o")}, OpenDialogWindow);
    ASSERT_FALSE(open.isEmpty()) << "Ctrl+O showed no file dialog";
    EXPECT_EQ(desk.windowName(open), QStringLiteral("Fichier à traiter"));
    screenshot(open, "tolvex-open.png");
    ASSERT_TRUE(desk.focus(open));
    ASSERT_TRUE(desk.type(path));
    const QString opened = exactName(path.toUpper());
    // The first Enter may only close the name completer's list.
    bool titled = false;
    for (int attempt = 0; attempt < 3 && !titled; ++attempt) {
        if (desk.visible(OpenDialogWindow) && desk.focus(open)) desk.keys({QStringLiteral("Return")});
        titled = !desk.waitWindow(opened, 3000).isEmpty();
    }
    ASSERT_TRUE(titled) << "the caption never became the upper-cased path";
    EXPECT_EQ(desk.windowName(main), path.toUpper());
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the open raised a message box";

    // F12, then Go to 3F0.
    ASSERT_TRUE(desk.focus(main));
    ASSERT_TRUE(desk.keys({QStringLiteral("F12")}));
    ASSERT_NO_FATAL_FAILURE(goTo(main, QStringLiteral("3F0"), "tolvex-goto.png"));

    // What the file must hold at the end: every byte as it was, but for the
    // one written in the Edit dialog.
    QByteArray expected = original;

    // The "a" of "and" at 3F0 becomes an "A" through the Edit dialog.
    const qsizetype edited = 0x3F0;
    const char written = 'A';
    ASSERT_NE(original[edited], written);
    ASSERT_NO_FATAL_FAILURE(writeByte(main, written, "tolvex-edit.png"));
    expected[edited] = written;

    // The end of the file from 3C0, the written byte among it, and the
    // end-of-file mark.
    ASSERT_NO_FATAL_FAILURE(goTo(main, QStringLiteral("3C0")));
    ASSERT_TRUE(desk.focus(main));
    const QImage undumped = desk.capture(main);
    ASSERT_TRUE(desk.keys({QStringLiteral("F12")}));
    screenshot(main, "tolvex-main.png", undumped);
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the dump raised a message box";

    // "Patch strings..." has no shortcut: Alt+D opens the Dump menu, and its
    // mnemonic "s" picks it. Esc closes it without writing.
    ASSERT_NO_FATAL_FAILURE(goTo(main, QStringLiteral("3E0")));
    const QString strings =
        desk.pressUntilWindow(main, {QStringLiteral("alt+d"), QStringLiteral("s")}, PatchStringsWindow);
    ASSERT_FALSE(strings.isEmpty()) << "Alt+D, S showed no \"Patch strings\" dialog";
    screenshot(strings, "tolvex-patchstrings.png");
    ASSERT_TRUE(desk.focus(strings));
    ASSERT_TRUE(desk.keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(desk.waitGone(PatchStringsWindow, 5000)) << "Esc did not close the \"Patch strings\" dialog";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "closing \"Patch strings\" raised a message box";

    ASSERT_NO_FATAL_FAILURE(quit(main));
    ASSERT_FALSE(deadline_.hasExpired()) << "the run went past its " << TotalBudgetMs / 1000 << " seconds";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected);

    // The recent-file list keeps the opened file as its most recent entry.
    QFile ini(QDir(config).filePath(QStringLiteral("Tolvex.INI")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << "no Tolvex.INI in XDG_CONFIG_HOME";
    const QString text = QString::fromUtf8(ini.readAll());
    const auto line = [](const QString& body) {
        return QRegularExpression(u'^' + body + QStringLiteral("\\r?$"), QRegularExpression::MultilineOption);
    };
    EXPECT_TRUE(text.contains(line(QStringLiteral("\\[MRUs\\]")))) << text.toStdString();
    EXPECT_TRUE(text.contains(line(QStringLiteral("F0=") + QRegularExpression::escape(path)))) << text.toStdString();
}

// `tolvex sample.bin` from the file's folder: the window comes up named after
// the file's absolute path and dumps it; `tolvex missing.bin` shows the error
// over the window, which stays after the error is closed.
TEST_F(EndToEnd, AFileNamedOnTheCommandLineOpensAndAMissingOneShowsTheError)
{
    Desktop& desk = *desktop_;
    const QString path = samplePath_;
    const QString config = config_;
    const QByteArray original = sampleBytes();
    program_.start(binary(), {QStringLiteral("sample.bin")});
    ASSERT_TRUE(program_.waitForStarted(desk.budget(10000))) << program_.errorString().toStdString();
    const QString main = desk.waitWindow(exactName(path.toUpper()), 15000);
    ASSERT_FALSE(main.isEmpty()) << "no main window named after the file";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the open raised a message box";
    ASSERT_TRUE(desk.focus(main));
    ASSERT_TRUE(desk.keys({QStringLiteral("F12")}));
    ASSERT_NO_FATAL_FAILURE(quit(main));
    QFile ini(QDir(config).filePath(QStringLiteral("Tolvex.INI")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << "no Tolvex.INI in XDG_CONFIG_HOME";
    EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("F0=") + path));

    const QString missing = QDir(files_).filePath(QStringLiteral("missing.bin"));
    program_.start(binary(), {QStringLiteral("missing.bin")});
    ASSERT_TRUE(program_.waitForStarted(desk.budget(10000))) << program_.errorString().toStdString();
    const QString error = desk.waitWindow(QStringLiteral("^Erreur$"), 15000);
    ASSERT_FALSE(error.isEmpty()) << "no error box for the missing file";
    const QString window = desk.waitWindow(exactName(missing.toUpper()), 5000);
    ASSERT_FALSE(window.isEmpty()) << "no main window named after the missing file";
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        if (desk.focus(error)) desk.keys({QStringLiteral("Return")});
        closed = desk.waitGone(QStringLiteral("^Erreur$"), 3000);
    }
    ASSERT_TRUE(closed) << "Enter did not close the error box";
    EXPECT_EQ(program_.state(), QProcess::Running) << "the program ended with the error";
    EXPECT_TRUE(desk.visible(exactName(missing.toUpper()))) << "the window went with the error";
    ASSERT_NO_FATAL_FAILURE(quit(window));
    ASSERT_FALSE(deadline_.hasExpired()) << "the run went past its " << TotalBudgetMs / 1000 << " seconds";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
}

// A byte written through the Edit dialog goes into the file's history (in
// XDG_STATE_HOME) before the file. After a quit and a new start, Dump >
// History... lists the write, and Put back gives the file its byte back.
TEST_F(EndToEnd, AWriteIsPutBackFromTheHistoryAfterTheProgramStartsAgain)
{
    Desktop& desk = *desktop_;
    const QString path = samplePath_;
    const QByteArray original = sampleBytes();
    const QString opened = exactName(path.toUpper());
    const QString historyWindow = QStringLiteral("^History$");
    const auto fileBytes = [&path] { return ReadFile(path); };
    // The lines of the one history in state/ that are entries, each as its
    // fields: time, address, bytes before, bytes after, command.
    const auto historyEntries = [this] {
        const QDir folder(QDir(state_).filePath(QStringLiteral("tolvex/history")));
        const QStringList names = folder.entryList({QStringLiteral("*.history")}, QDir::Files);
        std::vector<QList<QByteArray>> entries;
        if (names.size() != 1) {
            ADD_FAILURE() << names.size() << " histories in " << folder.path().toStdString() << ", not one";
            return entries;
        }
        QFile file(folder.filePath(names.first()));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "the history " << file.fileName().toStdString() << " cannot be read";
            return entries;
        }
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty() && !line.startsWith('#')) {
                const QList<QByteArray> fields = line.split(' ');
                EXPECT_EQ(fields.size(), 6) << "an entry without its checksum: " << line.toStdString();
                entries.push_back(fields.mid(0, 5));
            }
        return entries;
    };

    // The first run: the "a" of "and" at 3F0 becomes an "A", then Quit.
    const qsizetype edited = 0x3F0;
    const char written = 'A';
    ASSERT_NE(original[edited], written);
    const QByteArray address = QByteArray::number(edited, 16).toUpper().rightJustified(16, '0');
    const QByteArray before = QByteArray(1, original[edited]).toHex().toUpper();
    const QByteArray after = QByteArray(1, written).toHex().toUpper();

    program_.start(binary(), {QStringLiteral("sample.bin")});
    ASSERT_TRUE(program_.waitForStarted(desk.budget(10000))) << binary().toStdString() << ": " << program_.errorString().toStdString();
    QString main = desk.waitWindow(opened, 15000);
    ASSERT_FALSE(main.isEmpty()) << "no main window named after the file";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the open raised a message box";
    ASSERT_NO_FATAL_FAILURE(goTo(main, QStringLiteral("3F0")));
    ASSERT_NO_FATAL_FAILURE(writeByte(main, written));
    ASSERT_NO_FATAL_FAILURE(quit(main));

    QByteArray expected = original;
    expected[edited] = written;
    ASSERT_EQ(fileBytes(), expected) << "the first run did not write the byte";
    {
        const auto entries = historyEntries();
        ASSERT_EQ(entries.size(), 1u) << "the history does not hold the one write";
        EXPECT_EQ(entries[0], (QList<QByteArray>{entries[0].value(0), address, before, after, "Edit"}));
    }

    // The second run: Alt+D opens the Dump menu, and the mnemonic "h" of
    // "History..." (which has no shortcut) picks it. The dialog lists the
    // write, newest first, the first row current.
    program_.start(binary(), {QStringLiteral("sample.bin")});
    ASSERT_TRUE(program_.waitForStarted(desk.budget(10000))) << program_.errorString().toStdString();
    main = desk.waitWindow(opened, 15000);
    ASSERT_FALSE(main.isEmpty()) << "no main window named after the file on the second run";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "the second open raised a message box";
    const QString history = desk.pressUntilWindow(main, {QStringLiteral("alt+d"), QStringLiteral("h")}, historyWindow);
    ASSERT_FALSE(history.isEmpty()) << "Alt+D, H showed no \"History\" dialog";
    ASSERT_TRUE(desk.pointerAway());
    screenshot(history, "tolvex-history.png");

    // The list has the keyboard first: Home makes the newest write (the only
    // one) current, Tab goes on to "Put back" (no mnemonic), and Space presses
    // it. It asks nothing; the file gets its byte back at once.
    ASSERT_TRUE(desk.focus(history));
    ASSERT_TRUE(desk.keys({QStringLiteral("Home"), QStringLiteral("Tab"), QStringLiteral("space")}));
    const QDeadlineTimer putBack(desk.budget(5000));
    while (fileBytes() != original && !putBack.hasExpired()) QThread::msleep(100);
    EXPECT_EQ(fileBytes().mid(edited, 1), original.mid(edited, 1)) << "Put back did not give the file its byte back";
    ASSERT_FALSE(desk.visible(AlertWindow)) << "Put back raised a message box";

    // Esc closes the dialog, Alt+F4 the program.
    ASSERT_TRUE(desk.focus(history));
    ASSERT_TRUE(desk.keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(desk.waitGone(historyWindow, 5000)) << "Esc did not close the \"History\" dialog";
    ASSERT_NO_FATAL_FAILURE(quit(main));
    ASSERT_FALSE(deadline_.hasExpired()) << "the run went past its " << TotalBudgetMs / 1000 << " seconds";

    EXPECT_EQ(fileBytes(), original);
    // The history keeps the put-back too, as a write of its own.
    const auto entries = historyEntries();
    ASSERT_EQ(entries.size(), 2u) << "the history does not hold the write and its put-back";
    EXPECT_EQ(entries[0], (QList<QByteArray>{entries[0].value(0), address, before, after, "Edit"}));
    EXPECT_EQ(entries[1], (QList<QByteArray>{entries[1].value(0), address, after, before, "Put-back"}));
}

} // namespace
