/*
 * Runs the build tree's install step once into a throwaway directory, then checks what it left
 * there. The suite-wide setup fills three static values, the prefix, the exit code and the
 * captured output, and SetUp stops a test at once when the install did not end with 0. Path
 * helpers turn a path relative to the prefix into a full one, and the text helpers read the
 * installed entry and metadata through them. The tests write nothing into the tree themselves, so
 * they can share it and run in any order.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// `cmake --install` into a temporary prefix: the program, its desktop entry, its
// icon in the hicolor theme and its AppStream metadata, each where the desktop
// looks for it.
class Install : public ::testing::Test {
protected:
    // Static because googletest builds a new fixture object for each test, while the install is
    // done once. A pointer, so that the directory can be made and removed at set moments.
    static inline std::unique_ptr<QTemporaryDir> prefix;
    // Stays -1 when cmake cannot start, crashes or runs out of time, so the comparison with 0 in
    // SetUp fails in those cases too.
    static inline int installExitCode = -1;
    static inline QString installOutput;

    static void SetUpTestSuite()
    {
        prefix = std::make_unique<QTemporaryDir>();
        QProcess cmake;
        // With the channels merged, readAll returns the error text as well, and a failed install
        // explains itself in the test output.
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // cmake puts DESTDIR in front of the prefix; left set, it would send the files to a place
        // where installed() does not look.
        env.remove(QStringLiteral("DESTDIR"));
        cmake.setProcessEnvironment(env);
        cmake.start(QStringLiteral(TOLVEX_CMAKE),
                    {QStringLiteral("--install"), QStringLiteral(TOLVEX_BUILD_DIR), QStringLiteral("--prefix"), prefix->path()});
        // The wait gives false after 60 seconds or a failed start. The exit code has a meaning
        // only after a normal exit, not after a crash.
        if (cmake.waitForFinished(60000) && cmake.exitStatus() == QProcess::NormalExit)
            installExitCode = cmake.exitCode();
        installOutput = QString::fromLocal8Bit(cmake.readAll());
    }

    // Destroying the QTemporaryDir deletes the directory with the installed files.
    static void TearDownTestSuite() { prefix.reset(); }

    // A fatal failure in SetUp keeps the test body from running, so a failed install is reported
    // with cmake's own output and not as missing files.
    void SetUp() override { ASSERT_EQ(installExitCode, 0) << installOutput.toStdString(); }

    static QString installed(const QString& relative) { return QDir(prefix->path()).filePath(relative); }

    static QString desktopEntry() { return installed(QStringLiteral("share/applications/org.tolvex.Tolvex.desktop")); }
    static QString metainfo() { return installed(QStringLiteral("share/metainfo/org.tolvex.Tolvex.metainfo.xml")); }

    static QString readText(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as an empty string, which the callers' comparisons
        // then reject.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The value of `key` in the [Desktop Entry] group.
    static QString entryValue(const QString& key)
    {
        const QString text = readText(desktopEntry());
        // MultilineOption lets ^ and $ match at each line. The anchor keeps "Name" from matching
        // inside "GenericName=", and escaping protects keys with brackets, such as "Name[fr]". For
        // "Terminal=false" the capture is "false"; an absent key gives an empty string.
        const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                      QRegularExpression::MultilineOption);
        return line.match(text).captured(1);
    }

    struct Result {
        // -1 means that the program did not start, did not end in time or crashed.
        int exitCode = -1;
        QString output;
    };

    static Result run(const QString& program, const QStringList& args)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        Result result;
        if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
            result.exitCode = process.exitCode();
        result.output = QString::fromLocal8Bit(process.readAll());
        return result;
    }
};

TEST_F(Install, PutsTheProgramAndItsDesktopEntryInPlace)
{
    // isExecutable is false for a missing file too, so this also covers existence.
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/tolvex"))).isExecutable());

    ASSERT_TRUE(QFileInfo::exists(desktopEntry()));
    EXPECT_EQ(entryValue(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entryValue(QStringLiteral("Name")), QStringLiteral("Tolvex"));
    // The program reads no command-line arguments, so the entry passes no file.
    EXPECT_EQ(entryValue(QStringLiteral("Exec")), QStringLiteral("tolvex"));
    EXPECT_EQ(entryValue(QStringLiteral("Icon")), QStringLiteral("tolvex"));
    EXPECT_EQ(entryValue(QStringLiteral("Categories")), QStringLiteral("Utility;"));
    EXPECT_EQ(entryValue(QStringLiteral("Terminal")), QStringLiteral("false"));
}

TEST_F(Install, PutsTheIconInTheHicolorThemeAtEverySize)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/tolvex.png").arg(size)));
        // Fatal, because a missing or unreadable file gives a null image, which has no pixels to
        // look at below.
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_TRUE(icon.hasAlphaChannel());
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the corners are transparent";
        // The OR forces the alpha byte to 255, so both sides agree only when it already was:
        // 0x80112233 would become 0xFF112233 and differ.
        EXPECT_EQ(icon.pixel(size / 2, size / 2) | 0xFF000000u, icon.pixel(size / 2, size / 2)) << "the middle is opaque";
    }
    EXPECT_TRUE(readText(installed(QStringLiteral("share/icons/hicolor/scalable/apps/tolvex.svg"))).startsWith(QStringLiteral("<svg")));
}

TEST_F(Install, PutsMetadataThatLaunchesTheDesktopEntry)
{
    const QString text = readText(metainfo());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("<component type=\"desktop-application\">")));
    EXPECT_TRUE(text.contains(QStringLiteral("<id>org.tolvex.Tolvex</id>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<launchable type=\"desktop-id\">org.tolvex.Tolvex.desktop</launchable>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<binary>tolvex</binary>")));
}

// The desktop's own checkers: desktop-file-validate (Debian desktop-file-utils)
// and appstreamcli (Debian appstream), which also checks that the metadata
// finds its desktop entry in the installed tree.
TEST_F(Install, DesktopEntryAndMetadataPassTheValidators)
{
    const QString desktopFileValidate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    const QString appstreamcli = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (desktopFileValidate.isEmpty() || appstreamcli.isEmpty())
        GTEST_SKIP() << "SKIPPED: desktop-file-validate or appstreamcli is not installed, so the installed desktop "
                        "entry and metadata are not validated (scripts/install-deps.sh installs "
                        "desktop-file-utils and appstream)";

    const Result entry = run(desktopFileValidate, {desktopEntry()});
    EXPECT_EQ(entry.exitCode, 0) << entry.output.toStdString();
    // The validator can print warnings and still exit with 0, so the output is checked apart from
    // the code.
    EXPECT_TRUE(entry.output.trimmed().isEmpty()) << "no warnings or hints either: " << entry.output.toStdString();

    // --no-net keeps the result independent of a network connection, and --strict makes issues
    // milder than errors count as a failure.
    const Result tree = run(appstreamcli, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                                           QStringLiteral("--strict"), prefix->path()});
    EXPECT_EQ(tree.exitCode, 0) << tree.output.toStdString();
}
