// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The INI reader and writer on arbitrary file contents: what loads is well
// formed, and what the recent-file list saves loads again as it was saved,
// with every other section and line kept.

#include "FuzzSupport.h"
#include "rtl/IniFile.h"

#include <QFile>
#include <QMap>
#include <QStringDecoder>

namespace {

QString iniPath;

void writeBytes(const QByteArray& bytes)
{
    QFile file(iniPath);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(), iniPath);
}

QByteArray readBytes()
{
    QFile file(iniPath);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), iniPath);
    return file.readAll();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The names of the "[...]" headers found in the bytes, one per name without
// regard to case, and the recent-file list's own section. A byte order mark
// is one only at the start of the file; blanks are white space.
QStringList sectionNames(const QByteArray& bytes)
{
    QStringList names{QStringLiteral("MRUs")};
    const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
    for (const QByteArray& raw : (bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes).split('\n')) {
        QByteArray line = raw;
        if (line.endsWith('\r')) line.chop(1);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString text = utf8(line);
        qsizetype at = 0;
        while (at < text.size() && text[at].isSpace()) ++at;
        if (at == text.size() || text[at] != u'[') continue;
        const qsizetype close = text.indexOf(u']', at + 1);
        if (close < 0) continue;
        const QString name = text.mid(at + 1, close - at - 1).trimmed();
        if (std::none_of(names.begin(), names.end(), [&](const QString& n) { return sameName(n, name); })) names << name;
    }
    return names;
}

using Sections = QMap<QString, QStringList>; // by name as listed

Sections readAll(const rtl::IniFile& ini, const QStringList& names)
{
    Sections sections;
    for (const QString& name : names) sections.insert(name, ini.readSectionValues(name));
    return sections;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// What the format cannot hold, and the writer therefore refuses. UTF-8
// cannot carry a lone surrogate.
bool unwritable(const QString& section, const QString& key, const QString& value)
{
    const bool badSection = section.isEmpty() || section != section.trimmed() || section.contains(u']') || hasLineBreak(section)
        || !QStringView(section).isValidUtf16();
    const bool badKey = key.isEmpty() || key != key.trimmed() || key.contains(u'=') || hasLineBreak(key)
        || key.startsWith(u'[') || key.startsWith(u';') || key.startsWith(u'#') || !QStringView(key).isValidUtf16();
    return badSection || badKey || hasLineBreak(value) || !QStringView(value).isValidUtf16();
}

// Every line "key=value" with a key and a value, each key once (without regard to case).
void checkWellFormed(const Sections& sections)
{
    for (auto s = sections.begin(); s != sections.end(); ++s) {
        QStringList keys;
        for (const QString& line : s.value()) {
            const qsizetype eq = line.indexOf(u'=');
            FUZZ_CHECK(eq > 0 && eq + 1 < line.size(), s.key() + QStringLiteral(": ") + line);
            const QString key = line.left(eq);
            FUZZ_CHECK(key == key.trimmed(), line);
            // A key read is one the writer takes back, but for a CR inside
            // it, which the writer refuses anywhere as a line break.
            FUZZ_CHECK(!unwritable(QStringLiteral("S"), QString(key).remove(u'\r'), QString()), line);
            for (const QString& other : keys) FUZZ_CHECK(!sameName(other, key), s.key() + QStringLiteral(": twice ") + key);
            keys << key;
        }
    }
}

void checkOthersKept(const Sections& before, const Sections& after, const QString& changed)
{
    for (auto s = before.begin(); s != before.end(); ++s) {
        if (sameName(s.key(), changed)) continue;
        FUZZ_CHECK(after.value(s.key()) == s.value(),
                   QStringLiteral("[%1] was %2, now %3").arg(s.key(), s.value().join(u'|'), after.value(s.key()).join(u'|')));
    }
}

// The recent-file list's save: erase the section, write F0, F1, ... with the
// values it loaded. loaded again: the same values, every other section as it was.
void saveAsRecentFiles(const QStringList& names, const Sections& before, const QString& section)
{
    QStringList values;
    for (const QString& line : before.value(section)) values << line.mid(line.indexOf(u'=') + 1);

    rtl::IniFile ini(iniPath);
    try {
        ini.eraseSection(section);
        for (qsizetype i = 0; i < values.size(); ++i) ini.writeString(section, u'F' + QString::number(i), values[i]);
    } catch (const rtl::EIniFileException&) {
        // Refused: only what the format cannot hold.
        FUZZ_CHECK(std::any_of(values.begin(), values.end(), [&](const QString& v) { return unwritable(section, QStringLiteral("F0"), v); }),
                   QStringLiteral("refused [%1] %2").arg(section, values.join(u'|')));
        return;
    }
    try {
        ini.updateFile();
    } catch (const rtl::EIniFileException& e) {
        FUZZ_CHECK(false, e.message());
    }

    const rtl::IniFile again(iniPath);
    const Sections after = readAll(again, names);
    QStringList expected;
    for (qsizetype i = 0; i < values.size(); ++i) expected << u'F' + QString::number(i) + u'=' + values[i];
    FUZZ_CHECK(again.readSectionValues(section) == expected,
               QStringLiteral("[%1] saved %2, loaded %3").arg(section, expected.join(u'|'), again.readSectionValues(section).join(u'|')));
    checkOthersKept(before, after, section);
}

// A key set in a section of its own at the end: the file before it is kept
// byte for byte (a last line without a line end gets one).
void appendSection(const QByteArray& bytes, const QStringList& all, const Sections& before, const QString& value)
{
    QString section = QStringLiteral("Fuzz");
    while (std::any_of(all.begin(), all.end(), [&](const QString& n) { return sameName(n, section); })) section += u'X';
    rtl::IniFile ini(iniPath);
    try {
        ini.writeString(section, QStringLiteral("Key"), value);
    } catch (const rtl::EIniFileException&) {
        FUZZ_CHECK(unwritable(section, QStringLiteral("Key"), value), value);
        return;
    }
    ini.updateFile();

    const QByteArray saved = readBytes();
    QByteArray lineEnd = "\n";
    const qsizetype nl = bytes.indexOf('\n');
    if (nl > 0 && bytes[nl - 1] == '\r') lineEnd = "\r\n";
    QByteArray expected = bytes;
    // A last line ending in a bare CR keeps it: CRLF after it, whatever the file's line end.
    if (!expected.isEmpty() && !expected.endsWith('\n')) expected += expected.endsWith('\r') ? QByteArray("\r\n") : lineEnd;
    expected += '[' + section.toUtf8() + ']' + lineEnd + "Key=" + value.toUtf8() + lineEnd;
    FUZZ_CHECK(saved == expected, QStringLiteral("saved %1 bytes, expected %2").arg(saved.size()).arg(expected.size()));

    const rtl::IniFile again(iniPath);
    FUZZ_CHECK(again.readSectionValues(section) == (value.isEmpty() ? QStringList() : QStringList{QStringLiteral("Key=") + value}),
               again.readSectionValues(section).join(u'|'));
    checkOthersKept(before, readAll(again, before.keys()), section);
}

// Each key written again with the value it has: every section reads the same
// keys and values.
void rewriteKeys(const QStringList& names, const Sections& before, const QString& section)
{
    rtl::IniFile ini(iniPath);
    for (const QString& line : before.value(section)) {
        const qsizetype eq = line.indexOf(u'=');
        try {
            ini.writeString(section, line.left(eq), line.mid(eq + 1));
        } catch (const rtl::EIniFileException&) {
            FUZZ_CHECK(unwritable(section, line.left(eq), line.mid(eq + 1)), QStringLiteral("refused [%1] %2").arg(section, line));
            return;
        }
    }
    ini.updateFile();
    const rtl::IniFile again(iniPath);
    const Sections after = readAll(again, names);
    auto asMap = [](const QStringList& lines) {
        QMap<QString, QString> map;
        for (const QString& line : lines) map.insert(line.left(line.indexOf(u'=')).toCaseFolded(), line);
        return map;
    };
    FUZZ_CHECK(asMap(after.value(section)) == asMap(before.value(section)),
               QStringLiteral("[%1] was %2, now %3").arg(section, before.value(section).join(u'|'), after.value(section).join(u'|')));
    checkOthersKept(before, after, section);
}

} // namespace

FUZZ_INITIALIZE(iniPath = FuzzApp::instance().dir.filePath(QStringLiteral("fuzz.ini")))

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t op = input.byte();
    const QByteArray bytes = input.rest();
    writeBytes(bytes);

    // All names keep the added section fresh; the first few are compared.
    const QStringList all = sectionNames(bytes);
    const QStringList names = all.mid(0, 16);
    const rtl::IniFile ini(iniPath);
    const Sections before = readAll(ini, names);
    checkWellFormed(before);

    const QString section = names[(op >> 2) % names.size()];
    switch (op & 3) {
    case 0:
    case 1: saveAsRecentFiles(names, before, section); break;
    case 2: rewriteKeys(names, before, section); break;
    default: {
        // A value taken from the file's own text, so that odd characters come along.
        const QString text = QString::fromUtf8(bytes.left(40));
        appendSection(bytes, all, before, text.section(u'\n', 0, 0));
        break;
    }
    }
    return 0;
}
