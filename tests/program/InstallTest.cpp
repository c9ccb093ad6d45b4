// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/TolvexSession.h"
#include "support/Files.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

// `cmake --install` into a temporary prefix: the program, its desktop entry, its
// icon in the hicolor theme, its AppStream metadata and its manual page, each
// where the desktop or man looks for it.
class Install : public ::testing::Test {
protected:
    static inline std::unique_ptr<QTemporaryDir> prefix;
    static inline int installExitCode = -1;
    static inline QString installOutput;

    static void SetUpTestSuite()
    {
        prefix = std::make_unique<QTemporaryDir>();
        QProcess cmake;
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DESTDIR"));
        cmake.setProcessEnvironment(env);
        cmake.start(QStringLiteral(TOLVEX_CMAKE),
                    {QStringLiteral("--install"), QStringLiteral(TOLVEX_BUILD_DIR), QStringLiteral("--prefix"), prefix->path()});
        if (cmake.waitForFinished(60000) && cmake.exitStatus() == QProcess::NormalExit)
            installExitCode = cmake.exitCode();
        installOutput = QString::fromLocal8Bit(cmake.readAll());
    }

    static void TearDownTestSuite() { prefix.reset(); }

    void SetUp() override { ASSERT_EQ(installExitCode, 0) << installOutput.toStdString(); }

    static QString installed(const QString& relative) { return QDir(prefix->path()).filePath(relative); }

    static QString desktopEntry() { return installed(QStringLiteral("share/applications/org.tolvex.Tolvex.desktop")); }
    static QString metainfo() { return installed(QStringLiteral("share/metainfo/org.tolvex.Tolvex.metainfo.xml")); }

    static QString readText(const QString& path) { return QString::fromUtf8(ReadFile(path)); }

    // The value of `key` in the [Desktop Entry] group.
    static QString entryValue(const QString& key)
    {
        const QString text = readText(desktopEntry());
        const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                      QRegularExpression::MultilineOption);
        return line.match(text).captured(1);
    }

    struct Result {
        int exitCode = -1;
        QString output;
    };

    // The entries of a section of a page as groff shows it: each starts at the
    // section's own indent (a tag, or a plain paragraph) and takes the lines
    // indented deeper under it, blanks collapsed, so a long tag that pushes its
    // text to the next line, or text that wraps, still reads as one entry.
    static QStringList sectionEntries(const QString& shown, const QString& heading)
    {
        const QStringList lines = shown.split(u'\n');
        const auto indentOf = [](const QString& line) {
            qsizetype i = 0;
            while (i < line.size() && line[i] == u' ') ++i;
            return i;
        };
        qsizetype at = lines.indexOf(heading);
        if (at < 0) return {};
        QStringList entries;
        qsizetype tagIndent = -1;
        bool open = false;
        for (++at; at < lines.size(); ++at) {
            const QString& line = lines[at];
            if (line.trimmed().isEmpty()) {
                open = false;
                continue;
            }
            const qsizetype indent = indentOf(line);
            if (indent == 0) break; // the next section's heading
            if (tagIndent < 0) tagIndent = indent;
            if (indent <= tagIndent || !open) {
                entries << line.simplified();
                open = true;
            } else {
                entries.last() += u' ' + line.simplified();
            }
        }
        return entries;
    }

    static Result run(const QString& program, const QStringList& args, const QString& workingDirectory = {})
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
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
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/tolvex"))).isExecutable());

    ASSERT_TRUE(QFileInfo::exists(desktopEntry()));
    EXPECT_EQ(entryValue(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entryValue(QStringLiteral("Name")), QStringLiteral("Tolvex"));
    // A file manager's "Open with" passes one local file; ordinary files are offered to it.
    EXPECT_EQ(entryValue(QStringLiteral("Exec")), QStringLiteral("tolvex %f"));
    const QStringList types = entryValue(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    EXPECT_TRUE(types.contains(QStringLiteral("application/octet-stream"))) << types.join(u';').toStdString();
    EXPECT_EQ(entryValue(QStringLiteral("Icon")), QStringLiteral("tolvex"));
    EXPECT_EQ(entryValue(QStringLiteral("Categories")), QStringLiteral("Utility;"));
    EXPECT_EQ(entryValue(QStringLiteral("Terminal")), QStringLiteral("false"));
}

TEST_F(Install, PutsTheIconInTheHicolorThemeAtEverySize)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/tolvex.png").arg(size)));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_TRUE(icon.hasAlphaChannel());
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the corners are transparent";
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
    EXPECT_TRUE(text.contains(QStringLiteral("<metadata_license>CC0-1.0</metadata_license>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<project_license>GPL-3.0-or-later</project_license>")));
    // No address of a place the project does not own: no screenshot and no home page URL.
    EXPECT_FALSE(text.contains(QStringLiteral("://"))) << text.toStdString();
}

// What a file manager reads to offer the program for a type of file: the
// cache that update-desktop-database writes next to the desktop entries.
TEST_F(Install, FileManagersFindTheProgramForOrdinaryFiles)
{
    if (QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
        GTEST_SKIP() << "SKIPPED: update-desktop-database is not installed, so no cache is written "
                        "(scripts/install-deps.sh installs desktop-file-utils)";
    const QString cache = readText(installed(QStringLiteral("share/applications/mimeinfo.cache")));
    EXPECT_TRUE(cache.contains(QRegularExpression(QStringLiteral("^application/octet-stream=.*org\\.tolvex\\.Tolvex\\.desktop;"),
                                                  QRegularExpression::MultilineOption)))
        << cache.toStdString();
}

// The manual page, where man looks for it, says what the program's own
// --help says, and more: the menus' keys, the recent-file list's file, the PDF variable.
TEST_F(Install, PutsAManualPageThatCoversTheOptionsKeysAndFiles)
{
    const QString page = installed(QStringLiteral("share/man/man1/tolvex.1"));
    ASSERT_TRUE(QFileInfo::exists(page));
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    if (groff.isEmpty()) GTEST_SKIP() << "SKIPPED: groff is not installed, so the manual page is not read";

    // -ww: every warning; nothing may come out but the page.
    const Result lint = run(groff, {QStringLiteral("-man"), QStringLiteral("-ww"), QStringLiteral("-z"), page});
    EXPECT_EQ(lint.exitCode, 0);
    EXPECT_TRUE(lint.output.trimmed().isEmpty()) << lint.output.toStdString();
    const Result shown = run(groff, {QStringLiteral("-man"), QStringLiteral("-Tascii"), QStringLiteral("-P-cbou"), page});
    ASSERT_EQ(shown.exitCode, 0);
    const QString text = shown.output;
    for (const char* part : {"NAME", "SYNOPSIS", "OPTIONS", "KEYS", "FILES", "ENVIRONMENT", "Tolvex.INI",
                             "~/.config", "TOLVEX_PRINT_PDF"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;

    // Every key the real menus have, taken from them so that a new command
    // cannot be left out: a KEYS entry starts with the key and names its
    // command as the page does, "Menu > Item" without the "&" and the "...".
    const QStringList entries = sectionEntries(text, QStringLiteral("KEYS"));
    const auto entryFor = [&](const QString& key) {
        for (const QString& entry : entries)
            if (entry == key || entry.startsWith(key + u' ')) return entry;
        return QString();
    };
    const auto plain = [](QString caption) {
        caption.remove(u'&');
        if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
        return caption;
    };
    TolvexSession session;
    QStringList keys;
    for (const QAction* action : session.mainWindow().commands()) {
        if (action->shortcut().isEmpty()) continue;
        const QString key = action->shortcut().toString(QKeySequence::PortableText);
        keys << key;
        QString menu;
        for (const QObject* object : action->associatedObjects())
            if (const auto* m = qobject_cast<const QMenu*>(object)) menu = plain(m->title());
        const QString command = menu + QStringLiteral(" > ") + plain(action->text());
        SCOPED_TRACE(key.toStdString() + " " + command.toStdString());
        const QString entry = entryFor(key);
        if (entry.isEmpty())
            ADD_FAILURE() << "no KEYS entry starts with the key";
        else
            EXPECT_TRUE(entry.contains(command)) << entry.toStdString();
    }
    std::cout << "[          ] keys from the menus: " << keys.join(u' ').toStdString() << std::endl;
    EXPECT_GE(keys.size(), 2);

    // Esc in the log stops whatever long work runs: a dump or a search.
    const QString esc = entryFor(QStringLiteral("Esc"));
    EXPECT_TRUE(esc.contains(QStringLiteral("dump")) && esc.contains(QStringLiteral("search"))) << esc.toStdString();

    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("tolvex \\[--read-only\\] \\[--no-history\\] \\[FILE\\]")))) << "synopsis";

    // Every option that --help lists ("  -h, --help   Shows ...").
    const Result help = run(installed(QStringLiteral("bin/tolvex")), {QStringLiteral("--help")});
    ASSERT_EQ(help.exitCode, 0) << help.output.toStdString();
    const QRegularExpression option(QStringLiteral("^  (-\\S.*?)  "), QRegularExpression::MultilineOption);
    int options = 0;
    for (const auto& match : option.globalMatch(help.output)) {
        ++options;
        // A value shows as "<ADDR>" in the help and as "ADDR" on the page.
        const QString shown = match.captured(1).remove(u'<').remove(u'>');
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString();
    }
    EXPECT_GE(options, 2);
}

// The bash completion, where bash-completion loads it, sourced in a bare bash
// (none of bash-completion's helpers) and called as bash calls it: after
// "--" it offers every long option that --help lists; after an option that
// takes a value, nothing; for FILE, the file names.
TEST_F(Install, PutsABashCompletionThatOffersEveryOption)
{
    const QString completion = installed(QStringLiteral("share/bash-completion/completions/tolvex"));
    ASSERT_TRUE(QFileInfo::exists(completion));
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty()) GTEST_SKIP() << "SKIPPED: bash is not installed";

    // The function that `complete -p tolvex` names, called with the words of
    // the command line up to the one completed, last; one offer a line.
    const QString script = QStringLiteral(R"sh(source "$1" || exit 3; shift
read -ra line <<< "$(complete -p tolvex)" || exit 4
for ((i = 0; i < ${#line[@]} - 1; i++)); do [[ ${line[i]} == -F ]] && name=${line[i + 1]}; done
[[ -n $name ]] || exit 5
COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
"$name" tolvex "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}")sh");
    const QTemporaryDir folder;
    ASSERT_TRUE(WriteFile(QDir(folder.path()).filePath(QStringLiteral("disk.img")), {}));
    const auto offers = [&](const QStringList& words) {
        const Result result = run(bash, QStringList{QStringLiteral("--norc"), QStringLiteral("--noprofile"),
                                                    QStringLiteral("-c"), script, QStringLiteral("bash"), completion} + words,
                                  folder.path());
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        return result.output.split(u'\n', Qt::SkipEmptyParts);
    };

    const Result help = run(installed(QStringLiteral("bin/tolvex")), {QStringLiteral("--help")});
    ASSERT_EQ(help.exitCode, 0) << help.output.toStdString();
    const QRegularExpression option(QStringLiteral("^  (-\\S.*?)  "), QRegularExpression::MultilineOption);
    const QRegularExpression longName(QStringLiteral("--[\\w-]+"));
    const QStringList offered = offers({QStringLiteral("tolvex"), QStringLiteral("--")});
    int options = 0;
    for (const auto& match : option.globalMatch(help.output))
        for (const auto& name : longName.globalMatch(match.captured(1))) {
            ++options;
            EXPECT_TRUE(offered.contains(name.captured())) << name.captured().toStdString();
        }
    EXPECT_GE(options, 2);

    EXPECT_EQ(offers({QStringLiteral("tolvex"), QStringLiteral("--from"), QString()}), QStringList());
    EXPECT_EQ(offers({QStringLiteral("tolvex"), QStringLiteral("--dump"), QStringLiteral("d")}),
              QStringList{QStringLiteral("disk.img")});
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
    EXPECT_TRUE(entry.output.trimmed().isEmpty()) << "no warnings or hints either: " << entry.output.toStdString();

    const Result tree = run(appstreamcli, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                                           QStringLiteral("--strict"), prefix->path()});
    EXPECT_EQ(tree.exitCode, 0) << tree.output.toStdString();
}
