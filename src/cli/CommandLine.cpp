#include "cli/CommandLine.h"

#include "core/file/WriteRecorder.h"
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

// A number's digits with the "0x" that scripts write taken off.
QString hexDigits(const QString& typed)
{
    return typed.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive) ? typed.mid(2) : typed;
}

CommandLine refuse(const QCommandLineParser& parser, const QString& error)
{
    CommandLine result;
    result.action = CommandLine::Action::Refuse;
    result.standardError = ProgramName + QStringLiteral(": ") + oneLine(error) + u'\n' + usageText(parser);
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

// Every option the program takes, its own and then Qt's.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Shows the version.")};
    // Descriptions are single lines: the parser wraps them to its own column.
    QCommandLineOption readOnly{{QStringLiteral("r"), QStringLiteral("read-only")},
                                QStringLiteral("Opens every file of this run for reading only: nothing can be "
                                               "written, and a mounted disk can be looked at.")};
    QCommandLineOption history{QStringLiteral("history"),
                               QStringLiteral("Prints the history of FILE's writes, oldest first, and exits.")};
    QCommandLineOption noHistory{QStringLiteral("no-history"), QStringLiteral("Keeps no history of this run's writes.")};
    QCommandLineOption dump{QStringLiteral("dump"),
                            QStringLiteral("Prints FILE's bytes as the dump shows them, one line of 16 bytes each, "
                                           "and exits. Without a range, the whole file.")};
    QCommandLineOption from{QStringLiteral("from"),
                            QStringLiteral("With --dump or --find: the first byte dumped or searched (hexadecimal, "
                                           "as in Go to; 0x taken too). It must lie inside the file; --find may "
                                           "start at its end."),
                            QStringLiteral("ADDR")};
    QCommandLineOption length{QStringLiteral("length"),
                              QStringLiteral("With --dump: how many bytes to dump (hexadecimal). A range past the "
                                             "end stops at the end."),
                              QStringLiteral("N")};
    QCommandLineOption to{QStringLiteral("to"),
                          QStringLiteral("With --dump: the last byte dumped (hexadecimal), instead of --length."),
                          QStringLiteral("ADDR")};
    QCommandLineOption words{QStringLiteral("words"), QStringLiteral("With --dump: the 16-bit format, little-endian words.")};
    QCommandLineOption squeeze{QStringLiteral("squeeze"),
                               QStringLiteral("With --dump: a run of identical lines shows as its first line, then "
                                              "\"*\"; the holes of a sparse file are not read. A run that reaches "
                                              "the end shows its last line too.")};
    QCommandLineOption find{QStringLiteral("find"),
                            QStringLiteral("Prints the address where TEXT, the argument before FILE, first matches "
                                           "in FILE, as Find finds it, and exits: 0 when found, 1 when not. A TEXT "
                                           "that begins with \"-\" follows \"--\".")};
    QCommandLineOption hex{QStringLiteral("hex"), QStringLiteral("With --find: TEXT is hexadecimal pairs, blanks allowed.")};
    QCommandLineOption ignoreCase{QStringLiteral("ignore-case"),
                                  QStringLiteral("With --find: the letters A-Z and a-z match either case.")};
    QCommandLineOption all{QStringLiteral("all"), QStringLiteral("With --find: every match, overlapping ones too, one a line.")};
    QCommandLineOption patch{QStringLiteral("patch"),
                             QStringLiteral("Writes BYTES (hexadecimal pairs, blanks allowed, up to 1024 bytes) at "
                                            "ADDR in FILE, in place, recorded in its history first, prints what it "
                                            "replaced, and exits. The arguments are ADDR BYTES FILE.")};
    QCommandLineOption expect{QStringLiteral("expect"),
                              QStringLiteral("With --patch: writes nothing, and exits 1, unless the bytes at ADDR "
                                             "are these (hexadecimal pairs, as many as BYTES)."),
                              QStringLiteral("BYTES")};
    QCommandLineOption putBack{QStringLiteral("put-back"),
                               QStringLiteral("Puts back the newest write of FILE's history, as Dump > History... "
                                              "does, prints what it put back, and exits.")};
    QCommandLineOption count{QStringLiteral("count"),
                             QStringLiteral("With --put-back: how many of the newest writes to put back "
                                            "(hexadecimal), newest first."),
                             QStringLiteral("N")};
    QCommandLineOption at{QStringLiteral("at"),
                          QStringLiteral("Opens FILE in the window with the file pointer at ADDR (hexadecimal), as "
                                         "Go to does."),
                          QStringLiteral("ADDR")};

    explicit Options(QCommandLineParser& parser)
    {
        for (const QCommandLineOption* option : {&help, &version, &readOnly, &history, &noHistory, &dump, &from,
                                                 &length, &to, &words, &squeeze, &find, &hex, &ignoreCase, &all,
                                                 &patch, &expect, &putBack, &count, &at})
            parser.addOption(*option);
        addQtOptions(parser);
    }
};

QString nameOf(const QCommandLineOption& option)
{
    return QStringLiteral("--") + option.names().last();
}

// A command's number as typed, "0x" taken off; nothing, with the refusal
// set, when it is given twice or is not hexadecimal. How many digits the
// file's size allows is checked once it is open.
std::optional<QString> hexValue(const QCommandLineParser& parser, const QCommandLineOption& option, CommandLine& refusal)
{
    const QStringList values = parser.values(option);
    if (values.size() > 1) {
        refusal = refuse(parser, QStringLiteral("%1 is given more than once.").arg(nameOf(option)));
        return std::nullopt;
    }
    const QString digits = hexDigits(values.first());
    if (digits.isEmpty() || !rtl::HexToUInt64(digits)) {
        refusal = refuse(parser, QStringLiteral("%1 \"%2\" is not a hexadecimal number.").arg(nameOf(option), values.first()));
        return std::nullopt;
    }
    return digits;
}

// Hexadecimal pairs of bytes to write or to expect, as the Edit dialog reads
// them; nothing, with the refusal set, when they are none.
std::optional<QByteArray> bytesValue(const QCommandLineParser& parser, const QString& what, const QString& typed,
                                     CommandLine& refusal)
{
    QByteArray bytes;
    QString why;
    switch (rtl::ParseHexPairs(typed, WriteRecord::MaxBytes, bytes)) {
    case rtl::HexPairsResult::Ok:
        if (!bytes.isEmpty()) return bytes;
        why = QStringLiteral("holds no byte");
        break;
    case rtl::HexPairsResult::OddLength: why = QStringLiteral("has an odd number of hexadecimal digits"); break;
    case rtl::HexPairsResult::TooManyBytes:
        why = QStringLiteral("holds more than %1 bytes, more than one write holds").arg(WriteRecord::MaxBytes);
        break;
    case rtl::HexPairsResult::InvalidDigit: why = QStringLiteral("is not hexadecimal pairs"); break;
    }
    refusal = refuse(parser, QStringLiteral("%1 \"%2\" %3.").arg(what, typed, why));
    return std::nullopt;
}

CommandLine parseDump(const QCommandLineParser& parser, const Options& options, CommandLine result, const QString& from)
{
    if (result.file.isEmpty()) return refuse(parser, QStringLiteral("--dump needs the FILE whose bytes it prints."));
    if (parser.isSet(options.length) && parser.isSet(options.to))
        return refuse(parser, QStringLiteral("--length and --to cannot be given together."));
    DumpOptions& dump = result.dump;
    dump.file = result.file;
    dump.from = from;
    CommandLine refusal;
    for (const auto& [option, digits] : {std::pair{&options.length, &dump.length}, std::pair{&options.to, &dump.to}}) {
        if (!parser.isSet(*option)) continue;
        const auto value = hexValue(parser, *option, refusal);
        if (!value) return refusal;
        *digits = *value;
    }
    dump.words = parser.isSet(options.words);
    dump.squeeze = parser.isSet(options.squeeze);
    result.action = CommandLine::Action::Dump;
    return result;
}

CommandLine parseFind(const QCommandLineParser& parser, const Options& options, CommandLine result,
                      const QString& text, const QString& from)
{
    if (parser.isSet(options.hex) && parser.isSet(options.ignoreCase))
        return refuse(parser, QStringLiteral("--ignore-case goes with characters, not with --hex."));
    FindOptions& find = result.find;
    find.file = result.file;
    find.text = text;
    find.hexadecimal = parser.isSet(options.hex);
    find.ignoreCase = parser.isSet(options.ignoreCase);
    find.from = from;
    find.all = parser.isSet(options.all);
    result.action = CommandLine::Action::Find;
    return result;
}

CommandLine parsePatch(const QCommandLineParser& parser, const Options& options, CommandLine result,
                       const QString& address, const QString& bytes)
{
    PatchOptions& patch = result.patch;
    patch.file = result.file;
    patch.address = hexDigits(address);
    if (patch.address.isEmpty() || !rtl::HexToUInt64(patch.address))
        return refuse(parser, QStringLiteral("--patch address \"%1\" is not a hexadecimal number.").arg(address));
    CommandLine refusal;
    const auto written = bytesValue(parser, QStringLiteral("--patch BYTES"), bytes, refusal);
    if (!written) return refusal;
    patch.bytes = *written;
    if (parser.isSet(options.expect)) {
        const QStringList values = parser.values(options.expect);
        if (values.size() > 1) return refuse(parser, QStringLiteral("--expect is given more than once."));
        const auto expected = bytesValue(parser, QStringLiteral("--expect"), values.first(), refusal);
        if (!expected) return refusal;
        // The bytes it would replace: as many as it writes.
        if (expected->size() != patch.bytes.size())
            return refuse(parser, QStringLiteral("--expect names %1 bytes and BYTES %2: they must be as many.")
                                      .arg(expected->size())
                                      .arg(patch.bytes.size()));
        patch.expect = *expected;
    }
    patch.readOnly = result.readOnly;
    patch.keepHistory = !result.noHistory;
    result.action = CommandLine::Action::Patch;
    return result;
}

CommandLine parsePutBack(const QCommandLineParser& parser, const Options& options, CommandLine result)
{
    if (result.file.isEmpty()) return refuse(parser, QStringLiteral("--put-back needs the FILE whose writes it puts back."));
    PutBackOptions& putBack = result.putBack;
    putBack.file = result.file;
    if (parser.isSet(options.count)) {
        CommandLine refusal;
        const auto digits = hexValue(parser, options.count, refusal);
        if (!digits) return refusal;
        const auto count = rtl::HexToUInt64(*digits);
        if (*count == 0 || *count > 0x7FFFFFFF)
            return refuse(parser, QStringLiteral("--count %1 is no number of writes.").arg(parser.value(options.count)));
        putBack.count = int(*count);
    }
    putBack.readOnly = result.readOnly;
    putBack.keepHistory = !result.noHistory;
    result.action = CommandLine::Action::PutBack;
    return result;
}

CommandLine parse(const QList<Argument>& arguments, const QString& currentFolder)
{
    QCommandLineParser parser;
    // Qt's own options are written with one dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Tolvex, the hexadecimal file editor: shows and edits the bytes of one existing\n"
                       "file in place. FILE, when given, opens as if chosen in File > Open.\n\n"
                       "Without a window:\n"
                       "  %1 --dump [--from ADDR] [--length N | --to ADDR] [--words] [--squeeze]\n"
                       "         FILE\n"
                       "  %1 --find [--hex | --ignore-case] [--from ADDR] [--all] TEXT FILE\n"
                       "  %1 [--no-history] --patch [--expect BYTES] ADDR BYTES FILE\n"
                       "  %1 [--no-history] --put-back [--count N] FILE\n"
                       "  %1 --history FILE")
            .arg(ProgramName));
    const Options options(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to open."), QStringLiteral("[FILE]"));

    QStringList texts;
    for (const Argument& argument : arguments) texts << argument.text;
    if (!parser.parse(texts)) return refuse(parser, parser.errorText());

    CommandLine result;
    if (parser.isSet(options.help)) {
        result.action = CommandLine::Action::ShowHelp;
        result.standardOutput = usageText(parser);
        return result;
    }
    if (parser.isSet(options.version)) {
        result.action = CommandLine::Action::ShowVersion;
        result.standardOutput = VersionText + u'\n';
        return result;
    }
    result.readOnly = parser.isSet(options.readOnly);
    result.noHistory = parser.isSet(options.noHistory);

    // One command at most.
    const QCommandLineOption* command = nullptr;
    for (const QCommandLineOption* each :
         {&options.history, &options.dump, &options.find, &options.patch, &options.putBack, &options.at}) {
        if (!parser.isSet(*each)) continue;
        if (command)
            return refuse(parser,
                          QStringLiteral("%1 and %2 cannot be given together.").arg(nameOf(*command), nameOf(*each)));
        command = each;
    }
    // The options that only a command takes.
    struct Belonging {
        const QCommandLineOption* option;
        const QCommandLineOption* command;
        const QCommandLineOption* otherCommand = nullptr;
    };
    const Belonging belonging[] = {
        {&options.hex, &options.find},     {&options.ignoreCase, &options.find},
        {&options.all, &options.find},     {&options.length, &options.dump},
        {&options.to, &options.dump},      {&options.words, &options.dump},
        {&options.squeeze, &options.dump}, {&options.from, &options.dump, &options.find},
        {&options.expect, &options.patch}, {&options.count, &options.putBack},
    };
    for (const Belonging& each : belonging) {
        if (!parser.isSet(*each.option) || command == each.command || (command && command == each.otherCommand))
            continue;
        QString commands = nameOf(*each.command);
        if (each.otherCommand) commands += QStringLiteral(" or ") + nameOf(*each.otherCommand);
        return refuse(parser, QStringLiteral("%1 goes with %2.").arg(nameOf(*each.option), commands));
    }

    QStringList files = parser.positionalArguments();
    // --find and --patch take their arguments before FILE: "--find --all TEXT
    // FILE" reads as well as "--find TEXT FILE".
    QStringList leading;
    if (command == &options.find) {
        if (files.size() < 2)
            return refuse(parser, QStringLiteral("--find needs the TEXT to look for and the FILE to look in."));
        leading << files.takeFirst();
    }
    if (command == &options.patch) {
        if (files.size() < 3)
            return refuse(parser, QStringLiteral("--patch needs the ADDR to write at, the BYTES to write there and the "
                                                 "FILE to write them in."));
        leading << files.takeFirst() << files.takeFirst();
    }
    if (files.size() > 1)
        return refuse(parser, QStringLiteral("Only one file can be opened at a time; %1 were given.").arg(files.size()));
    if (files.size() == 1) {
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
        result.file = AbsoluteFileName(files[0], currentFolder);
    }

    if (!command) return result;
    if (command == &options.history) {
        if (result.file.isEmpty()) return refuse(parser, QStringLiteral("--history needs the FILE whose history it prints."));
        result.action = CommandLine::Action::ShowHistory;
        return result;
    }
    if (command == &options.patch) return parsePatch(parser, options, result, leading[0], leading[1]);
    if (command == &options.putBack) return parsePutBack(parser, options, result);
    CommandLine refusal;
    if (command == &options.at) {
        if (result.file.isEmpty()) return refuse(parser, QStringLiteral("--at needs the FILE to open."));
        const auto digits = hexValue(parser, options.at, refusal);
        if (!digits) return refusal;
        result.at = *digits;
        return result;
    }
    // The start, read as --dump reads it.
    QString from;
    if (parser.isSet(options.from)) {
        const auto digits = hexValue(parser, options.from, refusal);
        if (!digits) return refusal;
        from = *digits;
    }
    if (command == &options.find) return parseFind(parser, options, result, leading[0], from);
    return parseDump(parser, options, result, from);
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
