// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "cli/CommandLine.h"

#include "cli/Commands.h"
#include "cli/OptionValues.h"
#include "core/Texts.h"
#include "rtl/TextConv.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString ProgramName = QStringLiteral("tolvex");

// Options that QApplication and its X11 platform take for themselves: they
// are accepted here and left in place for the application object, which
// removes them. The first group takes a value.
const char* const QtValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "style", "stylesheet", "display", "geometry", "title", "icon",
    "name", "visual", "qmljsdebugger",
};
const char* const QtFlagOptions[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

void addQtOptions(QCommandLineParser& parser)
{
    for (const char* name : QtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : QtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The parser names the program after however it was started (and needs the
// application object for that); the usage names the command.
QString usageText(const QCommandLineParser& parser)
{
    const QString text = parser.helpText();
    return QStringLiteral("Usage: %1 [options] [FILE]").arg(ProgramName) + text.mid(text.indexOf(u'\n'));
}

// The error quotes what was typed, which may hold a line break or another
// control character: shown as "\xNN", so that the error stays one line.
QString oneLine(const QString& text)
{
    QString shown;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            shown += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            shown += c;
    }
    return shown;
}

// Text that turns back into exactly `bytes`, with each byte that does not
// shown as "\xNN", so that the user sees which name was meant.
QString shownBytes(const QByteArray& bytes)
{
    QString shown;
    for (qsizetype at = 0; at < bytes.size();) {
        // The shortest run that decodes on its own is one character.
        qsizetype length = 1;
        for (; length <= 4 && at + length <= bytes.size(); ++length) {
            const QByteArray run = bytes.mid(at, length);
            if (QString::fromLocal8Bit(run).toLocal8Bit() == run) break;
        }
        if (length <= 4 && at + length <= bytes.size()) {
            shown += QString::fromLocal8Bit(bytes.mid(at, length));
            at += length;
        } else {
            const uchar byte = static_cast<uchar>(bytes[at++]);
            shown += QStringLiteral("\\x") + QString::number(byte, 16).rightJustified(2, u'0').toUpper();
        }
    }
    return shown;
}

// An argument as text, with what to show of it when its bytes did not survive
// the decoding (empty when they did).
struct Argument {
    QString text;
    QString unreadable;
};

// A mistake is said in one line and where to read more, as GNU programs do:
// the whole usage is --help's.
CommandLine refuse(const QCommandLineParser&, const QString& error)
{
    CommandLine result;
    result.action = CommandLine::Action::Refuse;
    result.standardError = ProgramName + QStringLiteral(": ") + oneLine(error) + u'\n'
                           + QStringLiteral("Try '%1 --help' for more information.\n").arg(ProgramName);
    result.exitCode = 2;
    return result;
}

} // namespace

QString AbsoluteFileName(const QString& name, const QString& folder)
{
    const QString joined = name.startsWith(u'/') ? name : folder + u'/' + name;
    const QStringList parts = joined.split(u'/');
    QStringList kept{parts.first()};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        if (parts[i] == u'.') {
            if (last) kept << QString(); // "dir/." still names a folder: keep its "/"
            continue;
        }
        if (parts[i].isEmpty() && !last) continue;
        kept << parts[i];
    }
    return kept.join(u'/');
}

namespace {

// The options of the whole run; those of each command come with it.
struct RunOptions {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Shows the version.")};
    // Descriptions are single lines: the parser wraps them to its own column.
    QCommandLineOption readOnly{{QStringLiteral("r"), QStringLiteral("read-only")},
                                QStringLiteral("Opens every file of this run for reading only: nothing can be "
                                               "written, and a mounted disk can be looked at.")};
    QCommandLineOption noHistory{QStringLiteral("no-history"), QStringLiteral("Keeps no history of this run's writes.")};
};

// The commands' options, each once, in the table's order, with the commands
// that take it.
struct CommandOption {
    QCommandLineOption option;
    std::vector<const Command*> commands;
};

std::vector<CommandOption> commandOptions()
{
    std::vector<CommandOption> found;
    for (const Command& command : Commands()) {
        for (const QCommandLineOption& option : command.options) {
            auto same = std::find_if(found.begin(), found.end(),
                                     [&](const CommandOption& each) { return each.option.names() == option.names(); });
            if (same == found.end()) same = found.insert(found.end(), CommandOption{option, {}});
            same->commands.push_back(&command);
        }
    }
    return found;
}

CommandLine parse(const QList<Argument>& arguments, const QString& currentFolder)
{
    QCommandLineParser parser;
    // Qt's own options are written with one dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QString synopses;
    for (const Command& command : Commands())
        if (!command.synopsis.isEmpty()) synopses += QStringLiteral("\n  %1 %2").arg(ProgramName, command.synopsis);
    parser.setApplicationDescription(
        QStringLiteral("Tolvex, the hexadecimal file editor: shows and edits the bytes of one existing\n"
                       "file in place. FILE, when given, opens as if chosen in File > Open.\n\n"
                       "Without a window:")
        + synopses);
    const RunOptions run;
    for (const QCommandLineOption* option : {&run.help, &run.version, &run.readOnly, &run.noHistory})
        parser.addOption(*option);
    const std::vector<CommandOption> taken = commandOptions();
    for (const Command& command : Commands()) {
        parser.addOption(command.option);
        for (const CommandOption& each : taken)
            if (each.commands.front() == &command) parser.addOption(each.option);
    }
    addQtOptions(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to open."), QStringLiteral("[FILE]"));

    QStringList texts;
    for (const Argument& argument : arguments) texts << argument.text;
    if (!parser.parse(texts)) return refuse(parser, parser.errorText());

    CommandLine result;
    if (parser.isSet(run.help)) {
        result.action = CommandLine::Action::ShowHelp;
        result.standardOutput = usageText(parser);
        return result;
    }
    if (parser.isSet(run.version)) {
        result.action = CommandLine::Action::ShowVersion;
        result.standardOutput = VersionNoticeText;
        return result;
    }
    result.readOnly = parser.isSet(run.readOnly);
    result.noHistory = parser.isSet(run.noHistory);

    // One command at most.
    const Command* command = nullptr;
    for (const Command& each : Commands()) {
        if (!parser.isSet(each.option)) continue;
        if (command)
            return refuse(parser, QStringLiteral("%1 and %2 cannot be given together.")
                                      .arg(OptionName(command->option), OptionName(each.option)));
        command = &each;
    }
    // The options that only some commands take.
    for (const CommandOption& each : taken) {
        if (!parser.isSet(each.option)) continue;
        if (std::find(each.commands.begin(), each.commands.end(), command) != each.commands.end()) continue;
        QStringList names;
        for (const Command* owner : each.commands) names << OptionName(owner->option);
        // "--dump, --find or --checksum"
        const QString last = names.takeLast();
        const QString owners = names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
        return refuse(parser, QStringLiteral("%1 goes with %2.").arg(OptionName(each.option), owners));
    }

    QStringList files = parser.positionalArguments();
    // --find and --patch take their arguments before FILE: "--find --all TEXT
    // FILE" reads as well as "--find TEXT FILE".
    QStringList leading;
    if (command && command->leadingArguments > 0) {
        if (files.size() < command->leadingArguments + 1) return refuse(parser, command->missingArguments);
        for (int i = 0; i < command->leadingArguments; ++i) leading << files.takeFirst();
    }
    const bool manyFiles = command && command->manyFiles;
    if (files.size() > 1 && !manyFiles) {
        QString why = QStringLiteral("Only one file can be opened at a time; %1 were given.").arg(files.size());
        // "--patch 10 55 AA FILE": the bytes, split by the shell, read as files.
        if (command && command->leadingArguments > 0 && rtl::HexToUInt64(files.first()))
            why += QStringLiteral(" Quote %1 with blanks in it as one argument, as \"55 AA\".")
                       .arg(command->leadingArguments > 1 ? QStringLiteral("BYTES") : QStringLiteral("a TEXT"));
        return refuse(parser, why);
    }
    QStringList absolute;
    for (const QString& name : files) {
        if (name.isEmpty()) return refuse(parser, QStringLiteral("The file name is empty."));
        // The parser hands back text only: an argument that decoded to the
        // same text as an unreadable one is taken for it (refused, at worst).
        for (const Argument& argument : arguments)
            if (!argument.unreadable.isEmpty() && argument.text == name)
                return refuse(parser, QStringLiteral("The file name \"%1\" cannot be read: it is not valid in the "
                                                     "system's character encoding.")
                                          .arg(argument.unreadable));
        // An empty folder would make "/data.bin" of "data.bin": another file.
        if (!name.startsWith(u'/') && !currentFolder.startsWith(u'/'))
            return refuse(parser, QStringLiteral("The current folder cannot be read, so the relative name \"%1\" "
                                                 "cannot be opened; give its absolute name.")
                                      .arg(name));
        absolute << AbsoluteFileName(name, currentFolder);
    }
    if (!absolute.isEmpty()) result.file = absolute.first();

    if (!command) return result;
    const CommandInput input{parser, result.file, leading, result.readOnly, result.noHistory, absolute, files};
    if (const auto refused = command->read(input, result)) return refuse(parser, *refused);
    if (result.command) result.action = CommandLine::Action::RunCommand;
    return result;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& currentFolder)
{
    QList<Argument> texts;
    for (const QString& argument : arguments) texts.append({argument, QString()});
    return parse(texts, currentFolder);
}

CommandLine ParseNativeCommandLine(const QByteArrayList& arguments, const QByteArray& currentFolder)
{
    QList<Argument> texts;
    for (const QByteArray& argument : arguments) {
        const QString text = QString::fromLocal8Bit(argument);
        texts.append({text, text.toLocal8Bit() == argument ? QString() : shownBytes(argument)});
    }
    const QString folder = QString::fromLocal8Bit(currentFolder);
    return parse(texts, folder.toLocal8Bit() == currentFolder ? folder : QString());
}
