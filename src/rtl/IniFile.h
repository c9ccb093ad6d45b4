// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "rtl/Errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace rtl {

// The profile file could not be written (or a value cannot be stored in it);
// the text names the file.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// A profile file of [section] headers and key=value lines, read once when
// constructed and changed in memory; updateFile() writes it back.
//
// Reading follows the profile rules: sections and keys are matched without
// regard to case, the first line of a key is the one that counts, lines
// starting with ";" or "#" and lines without "=" are ignored, and a value is
// taken exactly as written after the first "=". Sections that share a name
// count as one. Blanks (white space as QChar::isSpace() has it: space, tab,
// vertical tab, form feed, no-break space...) are skipped at the start of a
// line and trimmed from both ends of names. The text is UTF-8; a byte order
// mark counts only at the start of the file, anywhere else it is the
// character U+FEFF. Other control characters, NUL included, are characters
// of names and values like any other.
//
// The writer refuses what would not read back as written: a line break (LF
// or CR) anywhere, a name with blanks at either end, a key holding "=" or
// starting with "[", ";" or "#", a section name holding "]", a lone surrogate.
//
// Writing keeps every line it does not change byte for byte, in its order,
// with the file's own line ends (CRLF or LF). A name without a folder lives in
// $XDG_CONFIG_HOME, else ~/.config. The file is replaced atomically, so a
// failed save leaves the old file as it was.
class IniFile {
public:
    explicit IniFile(const QString& name);

    // The full path of the file.
    const QString& fileName() const { return path_; }

    // The section's lines as "key=value", in file order, one per key; a key
    // whose value is empty gives none.
    QStringList readSectionValues(const QString& section) const;
    // Removes the section's header and its keys; comment and blank lines that
    // end it stay, as they lead into whatever follows.
    void eraseSection(const QString& section);
    // Sets the key in the first section of that name, appending the section
    // at the end of the file when there is none.
    void writeString(const QString& section, const QString& key, const QString& value);

    // Writes the changes, if any, to the file: a temporary file in the same
    // folder, then a rename. Creates the config folder when it is missing.
    void updateFile();

    // Where a file of this name lives.
    static QString resolve(const QString& name);

private:
    struct Line {
        QByteArray text; // without the line end
        QByteArray end;  // "\r\n", "\n" or, on a last line without one, ""
    };
    enum class Kind { Comment, Section, Key, Other }; // Comment: also a blank line
    struct Parsed {
        Kind kind = Kind::Other;
        QString name; // the section's or the key's name, trimmed
        QString value;
    };

    Parsed parse(std::size_t index) const;
    // [first, last] of each section of that name: its header and its last key
    // or other content line.
    std::vector<std::pair<std::size_t, std::size_t>> sectionRanges(const QString& section) const;
    [[noreturn]] void writeError(const QString& why = QString()) const;

    QString path_;
    bool inConfigFolder_;
    std::vector<Line> lines_;
    QByteArray lineEnd_ = "\n";
    QString readError_;
    bool dirty_ = false;
};

} // namespace rtl
