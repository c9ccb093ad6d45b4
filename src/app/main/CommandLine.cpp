/*
 * Turns the program's arguments into one CommandLine value: an action with its options, or
 * finished text for help, the version or a refusal. Both entry points reduce their arguments to
 * Argument pairs and pass them to parse(), which makes its checks in a fixed order and returns at
 * the first that fails. Nothing is printed and no file is opened here, so whatever depends on the
 * file, such as how many digits an address may have, is left for when it is open.
 */
#include "app/main/CommandLine.h"

#include "app/ui/Texts.h"
#include "rtl/TextConv.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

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
        // The value name makes the parser take the next argument as the option's value; without
        // it, "-platform offscreen" would leave "offscreen" behind to be taken for FILE.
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
    // Only the first line of the help is replaced; the cut starts at its line feed, which
    // therefore still ends the new usage line.
    return QStringLiteral("Usage: %1 [options] [FILE]").arg(ProgramName) + text.mid(text.indexOf(u'\n'));
}

// The error quotes what was typed, which may hold a line break or another
// control character: shown as "\xNN", so that the error stays one line.
QString oneLine(const QString& text)
{
    QString shown;
    for (QChar c : text) {
        // A line feed gives "a", padded to "0a" and raised to "\x0A"; the padding keeps two digits
        // for each character below 0x10.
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
    // In a UTF-8 locale the bytes 61 E9 62 give "a\xE9b": 61 survives the round trip alone, E9
    // does not, nor does E9 62, and no longer run fits, so E9 is escaped and the scan goes on at
    // 62. The bytes C3 A9 fail at length 1 and pass at length 2, as one character.
    QString shown;
    for (qsizetype at = 0; at < bytes.size();) {
        // The shortest run that decodes on its own is one character.
        qsizetype length = 1;
        for (; length <= 4 && at + length <= bytes.size(); ++length) {
            const QByteArray run = bytes.mid(at, length);
            if (QString::fromLocal8Bit(run).toLocal8Bit() == run) break;
        }
        // Both bounds still hold only when the loop above left by its break, that is, when a run
        // was found.
        if (length <= 4 && at + length <= bytes.size()) {
            shown += QString::fromLocal8Bit(bytes.mid(at, length));
            at += length;
        } else {
            // Just one byte is used up, so that a readable character right after a bad byte is
            // still shown as itself.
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

// A number's digits with the "0x" that scripts write taken off.
QString hexDigits(const QString& typed)
{
    // "0x3F0" gives "3F0"; a bare "0x" gives an empty text, which the callers must test for.
    return typed.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? typed.mid(2) : typed;
}

// Starts from a new CommandLine, so nothing parsed so far reaches the caller beside the error.
// Only the error goes through oneLine(), as the usage needs its line breaks. Exit code 2 keeps a
// wrong command line apart from the 1 that --find gives for no match.
CommandLine refuse(const QCommandLineParser& parser, const QString& error)
{
    CommandLine result;
    result.action = CommandLine::Action::Refuse;
    result.standardError = ProgramName + QStringLiteral(": ") + oneLine(error) + u'\n' + usageText(parser);
    result.exitCode = 2;
    return result;
}

} // namespace

// Works on the text alone, without looking at the disk. With the folder "/data", "./a//b/."
// becomes "/data/a/b/". A ".." is kept: after a symbolic link it means the parent of the link's
// target, so striking it out with the part before it could name another file. Either `name` or
// `folder` must begin with "/".
QString AbsoluteFileName(const QString& name, const QString& folder)
{
    const QString joined = name.startsWith(u'/') ? name : folder + u'/' + name;
    const QStringList parts = joined.split(u'/');
    // The part before the leading "/" is empty; keeping it makes join() put that "/" back.
    QStringList kept{parts.first()};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        if (parts[i] == u'.') {
            if (last) kept << QString(); // "dir/." still names a folder: keep its "/"
            continue;
        }
        // Doubled slashes go, also the one made by joining to the folder "/", but an empty last
        // part stays, so that "dir/" keeps its final "/".
        if (parts[i].isEmpty() && !last) continue;
        kept << parts[i];
    }
    return kept.join(u'/');
}

namespace {

CommandLine parse(const QList<Argument>& arguments, const QString& currentFolder)
{
    // In the single-dash mode set below, short options cannot be run together: "-rh" asks for one
    // option named "rh", not for -r and -h.
    QCommandLineParser parser;
    // Qt's own options are written with one dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Tolvex, the hexadecimal file editor: shows and edits the bytes of one existing\n"
                       "file in place. FILE, when given, opens as if chosen in File > Open."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version."));
    // Descriptions are single lines: the parser wraps them to its own column.
    const QCommandLineOption readOnly({QStringLiteral("r"), QStringLiteral("read-only")},
                                      QStringLiteral("Opens every file of this run for reading only: nothing can be "
                                                     "written, and a mounted disk can be looked at."));
    const QCommandLineOption history(QStringLiteral("history"),
                                     QStringLiteral("Prints the history of FILE's writes, oldest first, and exits."));
    const QCommandLineOption noHistory(QStringLiteral("no-history"),
                                       QStringLiteral("Keeps no history of this run's writes."));
    const QCommandLineOption dump(
        QStringLiteral("dump"),
        QStringLiteral("Prints FILE's bytes as the dump shows them, one line of 16 bytes each, and exits. "
                       "Without a range, the whole file."));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("With --dump or --find: the first byte dumped or searched "
                                                 "(hexadecimal, as in Go to; 0x taken too). It must lie inside "
                                                 "the file; --find may start at its end."),
                                  QStringLiteral("ADDR"));
    const QCommandLineOption length(QStringLiteral("length"),
                                    QStringLiteral("With --dump: how many bytes to dump (hexadecimal). "
                                                   "A range past the end stops at the end."),
                                    QStringLiteral("N"));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("With --dump: the last byte dumped (hexadecimal), instead of "
                                               "--length."),
                                QStringLiteral("ADDR"));
    const QCommandLineOption words(QStringLiteral("words"),
                                   QStringLiteral("With --dump: the 16-bit format, little-endian words."));
    const QCommandLineOption squeeze(
        QStringLiteral("squeeze"),
        QStringLiteral("With --dump: a run of identical lines shows as its first line, then \"*\"; the "
                       "holes of a sparse file are not read. A run that reaches the end shows its last line too."));
    // Declared without a value name, so TEXT stays among the positional arguments, in front of
    // FILE, and is taken off there below.
    const QCommandLineOption find(
        QStringLiteral("find"),
        QStringLiteral("Prints the address where TEXT, the argument before FILE, first matches in FILE, as Find "
                       "finds it, and exits: 0 when found, 1 when not. A TEXT that begins with \"-\" follows "
                       "\"--\"."));
    const QCommandLineOption hex(QStringLiteral("hex"),
                                 QStringLiteral("With --find: TEXT is hexadecimal pairs, blanks allowed."));
    const QCommandLineOption ignoreCase(QStringLiteral("ignore-case"),
                                        QStringLiteral("With --find: the letters A-Z and a-z match either case."));
    const QCommandLineOption all(QStringLiteral("all"),
                                 QStringLiteral("With --find: every match, overlapping ones too, one a line."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(readOnly);
    parser.addOption(history);
    parser.addOption(noHistory);
    parser.addOption(dump);
    parser.addOption(from);
    parser.addOption(length);
    parser.addOption(to);
    parser.addOption(words);
    parser.addOption(squeeze);
    parser.addOption(find);
    parser.addOption(hex);
    parser.addOption(ignoreCase);
    parser.addOption(all);
    addQtOptions(parser);
    // This only describes FILE in the help; the parser does not limit how many positional
    // arguments come, so they are counted below.
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to open."), QStringLiteral("[FILE]"));

    QStringList texts;
    for (const Argument& argument : arguments) texts << argument.text;
    // parse() only reports a failure, where process() would print the message and end the program
    // itself.
    if (!parser.parse(texts)) return refuse(parser, parser.errorText());

    CommandLine result;
    // Help, then the version, are answered before the options are checked against each other, so
    // "--help --dump" without a FILE still shows the help. An unknown option has already been
    // refused.
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::ShowHelp;
        result.standardOutput = usageText(parser);
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::ShowVersion;
        result.standardOutput = VersionText + u'\n';
        return result;
    }
    result.readOnly = parser.isSet(readOnly);
    result.noHistory = parser.isSet(noHistory);
    QStringList files = parser.positionalArguments();
    // --find takes its text as the first argument: "--find --all TEXT FILE" reads as well as "--find TEXT FILE".
    QString findText;
    if (parser.isSet(find)) {
        if (files.size() < 2)
            return refuse(parser, QStringLiteral("--find needs the TEXT to look for and the FILE to look in."));
        // For "--find ab data.bin" this leaves only "data.bin", so the checks on FILE below are
        // the same with and without --find. A third argument leaves two names, and the message
        // then counts files without TEXT.
        findText = files.takeFirst();
    }
    if (files.size() > 1)
        return refuse(parser, QStringLiteral("Only one file can be opened at a time; %1 were given.").arg(files.size()));
    // No FILE is no error by itself: result.file stays empty, and the actions that need a file
    // refuse that on their own.
    if (files.size() == 1) {
        // Joined to the folder "/data", an empty name would become "/data/", the folder itself.
        if (files[0].isEmpty()) return refuse(parser, QStringLiteral("The file name is empty."));
        // The parser hands back text only: an argument that decoded to the
        // same text as an unreadable one is taken for it (refused, at worst).
        for (const Argument& argument : arguments)
            if (!argument.unreadable.isEmpty() && argument.text == files[0])
                return refuse(parser, QStringLiteral("The file name \"%1\" cannot be read: it is not valid in the "
                                                     "system's character encoding.")
                                          .arg(argument.unreadable));
        // An empty folder would make "/data.bin" of "data.bin": another file.
        if (!files[0].startsWith(u'/') && !currentFolder.startsWith(u'/'))
            return refuse(parser, QStringLiteral("The current folder cannot be read, so the relative name \"%1\" "
                                                 "cannot be opened; give its absolute name.")
                                      .arg(files[0]));
        // The name or the folder is known to begin with "/" here, as AbsoluteFileName() needs.
        result.file = AbsoluteFileName(files[0], currentFolder);
    }
    if (parser.isSet(history)) {
        if (result.file.isEmpty()) return refuse(parser, QStringLiteral("--history needs the FILE whose history it prints."));
        if (parser.isSet(dump)) return refuse(parser, QStringLiteral("--history and --dump cannot be given together."));
        if (parser.isSet(find)) return refuse(parser, QStringLiteral("--history and --find cannot be given together."));
        // There is no return here on purpose of the checks below: they still refuse --all,
        // --length or --from beside --history. When none is given, the return for runs without
        // --dump and --find hands this action back.
        result.action = CommandLine::Action::ShowHistory;
    }
    if (parser.isSet(dump) && parser.isSet(find))
        return refuse(parser, QStringLiteral("--dump and --find cannot be given together."));
    if (!parser.isSet(find))
        for (const QCommandLineOption* option : {&hex, &ignoreCase, &all})
            if (parser.isSet(*option))
                return refuse(parser, QStringLiteral("--%1 goes with --find.").arg(option->names().first()));
    if (!parser.isSet(dump))
        for (const QCommandLineOption* option : {&length, &to, &words, &squeeze})
            if (parser.isSet(*option))
                return refuse(parser, QStringLiteral("--%1 goes with --dump.").arg(option->names().first()));
    // --from belongs to two actions, so it is missing from both lists above and is refused only
    // when neither action is asked for.
    if (!parser.isSet(dump) && !parser.isSet(find)) {
        if (parser.isSet(from)) return refuse(parser, QStringLiteral("--from goes with --dump or --find."));
        return result;
    }
    // The start, read as --dump reads it: how many digits the file's size
    // allows is checked once it is open.
    QString fromDigits;
    if (parser.isSet(from)) {
        // value() would silently give the last of several; values() lets a repeated option be
        // refused instead.
        const QStringList values = parser.values(from);
        if (values.size() > 1) return refuse(parser, QStringLiteral("--from is given more than once."));
        fromDigits = hexDigits(values.first());
        if (fromDigits.isEmpty() || !rtl::HexToUInt64(fromDigits))
            return refuse(parser, QStringLiteral("--from \"%1\" is not a hexadecimal number.").arg(values.first()));
    }
    if (parser.isSet(find)) {
        if (parser.isSet(hex) && parser.isSet(ignoreCase))
            return refuse(parser, QStringLiteral("--ignore-case goes with characters, not with --hex."));
        FindOptions& options = result.find;
        // FILE cannot be missing here: --find without two arguments was refused above, and an
        // empty name too.
        options.file = result.file;
        options.text = findText;
        options.hexadecimal = parser.isSet(hex);
        options.ignoreCase = parser.isSet(ignoreCase);
        // Empty means that --from was not given, since a given one without digits has been
        // refused.
        options.from = fromDigits;
        options.all = parser.isSet(all);
        result.action = CommandLine::Action::Find;
        return result;
    }
    if (result.file.isEmpty()) return refuse(parser, QStringLiteral("--dump needs the FILE whose bytes it prints."));
    if (parser.isSet(length) && parser.isSet(to))
        return refuse(parser, QStringLiteral("--length and --to cannot be given together."));
    DumpOptions& options = result.dump;
    options.file = result.file;
    options.from = fromDigits;
    // Each option is paired with the field of result.dump that it fills, so that both get the
    // checks made for --from. A field stays empty when its option is absent; at most one of the
    // two is set here.
    const std::pair<const QCommandLineOption*, QString*> numbers[] = {{&length, &options.length}, {&to, &options.to}};
    for (const auto& [option, digits] : numbers) {
        if (!parser.isSet(*option)) continue;
        const QString name = option->names().first();
        const QStringList values = parser.values(*option);
        if (values.size() > 1) return refuse(parser, QStringLiteral("--%1 is given more than once.").arg(name));
        *digits = hexDigits(values.first());
        // How many digits the file's size allows is checked once it is open.
        if (digits->isEmpty() || !rtl::HexToUInt64(*digits))
            return refuse(parser, QStringLiteral("--%1 \"%2\" is not a hexadecimal number.").arg(name, values.first()));
    }
    options.words = parser.isSet(words);
    options.squeeze = parser.isSet(squeeze);
    result.action = CommandLine::Action::Dump;
    return result;
}

} // namespace

// For arguments that are already text: `unreadable` stays empty, so no name is refused for its
// encoding. The list must begin with the program's name, because the parser skips its first
// element.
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
        // Bytes that do not decode are replaced, so encoding the text again gives other bytes: in
        // UTF-8 a lone E9 comes back as EF BF BD. Opening such a text could reach a different
        // file, hence the escaped form kept for parse() to refuse FILE with.
        texts.append({text, text.toLocal8Bit() == argument ? QString() : shownBytes(argument)});
    }
    const QString folder = QString::fromLocal8Bit(currentFolder);
    // A folder that does not survive decoding is passed as empty, which makes parse() refuse a
    // relative name while an absolute one still opens.
    return parse(texts, folder.toLocal8Bit() == currentFolder ? folder : QString());
}
