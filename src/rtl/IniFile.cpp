// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "rtl/IniFile.h"

#include "rtl/TextConv.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>

namespace rtl {

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// A name the writer can put on a line and read back as it is: the reader
// trims blanks (white space, as QString::trimmed() sees it) from both ends,
// and UTF-8 cannot carry a lone surrogate.
bool writableName(const QString& name)
{
    return !name.isEmpty() && name == name.trimmed() && !HasLineBreak(name) && QStringView(name).isValidUtf16();
}

// A line's text. A byte order mark at its start stays, as U+FEFF: only the
// file's own, taken off before, is a mark. QString::fromUtf8() would drop it
// from any line, and a key written starting with U+FEFF would read back
// without it.
QString decodeLine(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// The line end to give a last line that has none. Its text may end in a bare
// CR: an LF after it would make a CRLF and cut the CR off the line's value.
QByteArray closingEnd(const QByteArray& text, const QByteArray& lineEnd)
{
    return text.endsWith('\r') ? QByteArrayLiteral("\r\n") : lineEnd;
}

QString configFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

QString IniFile::resolve(const QString& name)
{
    if (name.contains(QLatin1Char('/'))) return name;
    return configFolder() + QLatin1Char('/') + name;
}

IniFile::IniFile(const QString& name)
    : path_(resolve(name)), inConfigFolder_(!name.contains(QLatin1Char('/')))
{
    const QByteArray native = QFile::encodeName(path_);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        // A missing file reads as empty; anything else we could not look at
        // must not be replaced by a save that never saw its contents.
        if (errno != ENOENT && errno != ENOTDIR) readError_ = QStringLiteral("le fichier existant n'a pas pu être lu");
        return;
    }
    // A folder, a FIFO or a device is never read (a FIFO would block).
    if (!S_ISREG(st.st_mode)) {
        readError_ = QStringLiteral("ce n'est pas un fichier ordinaire");
        return;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        readError_ = QStringLiteral("le fichier existant n'a pas pu être lu");
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        readError_ = QStringLiteral("le fichier existant n'a pas pu être lu");
        return;
    }

    qsizetype start = 0;
    bool endKnown = false;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            lines_.push_back({bytes.mid(start), QByteArray()});
            break;
        }
        const bool crlf = nl > start && bytes[nl - 1] == '\r';
        const qsizetype textEnd = crlf ? nl - 1 : nl;
        lines_.push_back({bytes.mid(start, textEnd - start), crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n")});
        if (!endKnown) {
            lineEnd_ = lines_.back().end;
            endKnown = true;
        }
        start = nl + 1;
    }
}

IniFile::Parsed IniFile::parse(std::size_t index) const
{
    QByteArrayView bytes = lines_[index].text;
    if (index == 0 && bytes.startsWith(Utf8Bom)) bytes = bytes.sliced(Utf8Bom.size());
    const QString text = decodeLine(bytes);

    // The same blanks as are trimmed off names, so that no blank the writer
    // refuses can hide a ";", "#" or "[" at the start of a key.
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace()) ++at;
    Parsed parsed;
    if (at == text.size() || text[at] == QLatin1Char(';') || text[at] == QLatin1Char('#')) {
        parsed.kind = Kind::Comment;
        return parsed;
    }
    if (text[at] == QLatin1Char('[')) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), at + 1);
        if (close < 0) return parsed; // not a header: a stray line
        parsed.kind = Kind::Section;
        parsed.name = text.mid(at + 1, close - at - 1).trimmed();
        return parsed;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='), at);
    if (eq < 0) return parsed;
    parsed.name = text.mid(at, eq - at).trimmed();
    if (parsed.name.isEmpty()) return parsed;
    parsed.kind = Kind::Key;
    parsed.value = text.mid(eq + 1);
    return parsed;
}

std::vector<std::pair<std::size_t, std::size_t>> IniFile::sectionRanges(const QString& section) const
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    bool inside = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Parsed p = parse(i);
        if (p.kind == Kind::Section) {
            inside = p.name.compare(section, Qt::CaseInsensitive) == 0;
            if (inside) ranges.push_back({i, i});
        } else if (inside && p.kind != Kind::Comment) {
            ranges.back().second = i;
        }
    }
    return ranges;
}

QStringList IniFile::readSectionValues(const QString& section) const
{
    QStringList values;
    QSet<QString> seen;
    for (const auto& [first, last] : sectionRanges(section)) {
        for (std::size_t i = first + 1; i <= last; ++i) {
            const Parsed p = parse(i);
            if (p.kind != Kind::Key) continue;
            const QString folded = p.name.toCaseFolded();
            if (seen.contains(folded)) continue;
            seen.insert(folded);
            if (!p.value.isEmpty()) values << p.name + QLatin1Char('=') + p.value;
        }
    }
    return values;
}

void IniFile::eraseSection(const QString& section)
{
    const auto ranges = sectionRanges(section);
    for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(r->first),
                     lines_.begin() + static_cast<std::ptrdiff_t>(r->second) + 1);
        dirty_ = true;
    }
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // What the format cannot hold is refused rather than written: a line
    // break in a value would plant lines, or whole sections, of its own.
    if (!writableName(section) || section.contains(QLatin1Char(']'))) writeError(QStringLiteral("nom de section incorrect"));
    if (!writableName(key) || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('['))
        || key.startsWith(QLatin1Char(';')) || key.startsWith(QLatin1Char('#')))
        writeError(QStringLiteral("nom de clé incorrect"));
    if (HasLineBreak(value)) writeError(QStringLiteral("une valeur ne peut pas contenir de saut de ligne"));
    if (!QStringView(value).isValidUtf16()) writeError(QStringLiteral("valeur incorrecte"));

    const QByteArray text = (key + QLatin1Char('=') + value).toUtf8();
    dirty_ = true;
    const auto ranges = sectionRanges(section);
    if (ranges.empty()) {
        if (!lines_.empty() && lines_.back().end.isEmpty()) lines_.back().end = closingEnd(lines_.back().text, lineEnd_);
        lines_.push_back({(QLatin1Char('[') + section + QLatin1Char(']')).toUtf8(), lineEnd_});
        lines_.push_back({text, lineEnd_});
        return;
    }
    const auto [first, last] = ranges.front();
    for (std::size_t i = first + 1; i <= last; ++i) {
        const Parsed p = parse(i);
        if (p.kind == Kind::Key && p.name.compare(key, Qt::CaseInsensitive) == 0) {
            lines_[i].text = text;
            return;
        }
    }
    if (lines_[last].end.isEmpty()) lines_[last].end = closingEnd(lines_[last].text, lineEnd_);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last) + 1, Line{text, lineEnd_});
}

void IniFile::updateFile()
{
    if (!dirty_) return;
    if (!readError_.isEmpty()) writeError(readError_);
    if (inConfigFolder_) {
        const QString folder = path_.left(path_.lastIndexOf(QLatin1Char('/')));
        if (!QDir().mkpath(folder)) writeError(QStringLiteral("le dossier n'a pas pu être créé"));
    }

    QByteArray bytes;
    for (const Line& line : lines_) bytes += line.text + line.end;
    QSaveFile file(path_);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) writeError();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        writeError();
    }
    if (!file.commit()) writeError();
    dirty_ = false;
}

void IniFile::writeError(const QString& why) const
{
    QString text = QStringLiteral("Impossible d'écrire dans « %1 »").arg(path_);
    if (!why.isEmpty()) text += QStringLiteral(" : ") + why;
    throw EIniFileException(text + QLatin1Char('.'));
}

} // namespace rtl
