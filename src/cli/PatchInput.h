// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/PatchLine.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>

// Where `tolvex --apply` reads its patch from, twice over: the lines of the
// text as given (a file or standard input), and the lines of bytes it read,
// kept for the writing, so that what is written is what was checked even
// when the patch itself changes meanwhile or cannot be read again.

// Thrown when the patch cannot be read: why, to end a sentence.
struct PatchInputError {
    QString why;
};
// Thrown when the place that keeps it fails: why, to end a sentence.
struct PatchSpoolError {
    QString why;
};

// The lines of a stream, each at most `most` characters long: of a longer
// one only its start, the rest passed over. Nothing grows with the length
// of a line.
class TextLines {
public:
    TextLines(std::FILE* in, qsizetype most);
    // The next line, without its line feed, into `text`; `whole` false when
    // it was cut. False at the end. Throws PatchInputError when the stream
    // fails.
    bool next(QByteArray& text, bool& whole);
    // Whether the stream held nothing at all.
    bool empty() const { return !any_; }

private:
    std::FILE* in_;
    qsizetype most_;
    bool any_ = false;
};

// The lines of bytes of a patch, kept in a file of the program's own that
// nobody else can open: made in a folder only the user may enter and gone
// from it at once, the descriptor alone holding it.
class PatchSpool {
public:
    // Throws PatchSpoolError when it cannot be made.
    PatchSpool();
    ~PatchSpool();
    PatchSpool(const PatchSpool&) = delete;
    PatchSpool& operator=(const PatchSpool&) = delete;

    // The line and its number in the patch. Throws PatchSpoolError when it
    // cannot be written.
    void add(const PatchLine& line, std::int64_t number);
    // Back to the first line, once every line is added.
    void rewind();
    // The next line kept, and its number; false after the last. Throws
    // PatchSpoolError when it cannot be read.
    bool next(PatchLine& line, std::int64_t& number);

private:
    std::FILE* file_ = nullptr;
};
