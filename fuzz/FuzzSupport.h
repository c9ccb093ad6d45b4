// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "app/main/MainWindow.h"
#include "support/TolvexSession.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <optional>

// What every fuzz target shares: turning bytes into typed text, the
// oracles the targets compare the program against, and the real windows.

// Stops the run with a message libFuzzer keeps next to the crashing input.
[[noreturn]] void FuzzFailure(const char* file, int line, const char* condition, const QString& detail);

#define FUZZ_CHECK(condition, detail)                                                  \
    do {                                                                               \
        if (!(condition)) FuzzFailure(__FILE__, __LINE__, #condition, (detail));       \
    } while (false)

// Defines the target's start-up hook, which runs the statement once before
// the first input. A macro: libFuzzer and the replay program find the hook
// by its name, so each target must define it itself.
#define FUZZ_INITIALIZE(...)                                                           \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                 \
    {                                                                                  \
        __VA_ARGS__;                                                                   \
        return 0;                                                                      \
    }

// Reads fuzz input from the front.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t left() const { return size_; }
    std::uint8_t byte();       // 0 when none is left
    std::uint32_t word32();    // little-endian, zeros past the end
    QByteArray bytes(std::size_t count);
    QByteArray rest();
    // The rest as typed text: UTF-8 (invalid sequences become U+FFFD), or,
    // behind a leading FF byte (never valid UTF-8), raw UTF-16LE so that
    // every code unit, lone surrogates included, can be reached.
    QString text();
    // Text up to the next 00 byte (which is consumed), decoded as text() does.
    QString textField();

    static QString decode(const QByteArray& bytes);

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Oracles written from the documented rules, independently of the code
// under test.

// "$" followed by 1 to 8 significant hexadecimal digits of either case
// (any leading zeros), else none. `digits` is the text after the "$".
std::optional<std::int32_t> ExpectedHex(const QString& digits);
// 1 to 16 significant hexadecimal digits of either case (any leading
// zeros), as an unsigned 64-bit number, else none.
std::optional<std::uint64_t> ExpectedHex64(const QString& digits);
// An optional sign and decimal digits within the signed 32-bit range.
std::optional<std::int32_t> ExpectedDecimal(const QString& text);
// The conversion every typed integer goes through: "$"-hex or decimal.
std::optional<std::int32_t> ExpectedInt(const QString& text);
// Without leading and trailing blanks and control characters (<= U+0020).
QString ExpectedTrim(const QString& text);
// A-Z for a-z, every other character as it is.
QString AsciiUpper(const QString& text);
// The Windows-1252 byte of a character, or none; the five unassigned bytes
// stand for the C1 control of the same number.
std::optional<std::uint8_t> ExpectedCp1252Byte(QChar c);
// The character of a Windows-1252 byte, as ExpectedCp1252Byte reads it back.
QChar ExpectedCp1252Char(std::uint8_t byte);

QString Hex8(std::int32_t value); // for messages

// The real main window and its dialogs on a scripted, offscreen platform,
// created once per process. Config files go to a temporary folder.
struct FuzzApp : TolvexSession {
    static FuzzApp& instance();

    // Writes `bytes` to a file in the temporary folder and opens it through
    // File > Open; returns its path.
    QString openFile(const QString& name, const QByteArray& bytes);
    // The same with a file of `size` zero bytes that takes no room on the disk.
    QString openSparseFile(const QString& name, std::int64_t size);
    // The file's bytes as another program sees them.
    QByteArray fileBytes() const;
    // Overwrites part of the file behind the editor's back (same file).
    void writeAt(std::int64_t at, const QByteArray& bytes);
    // Types `typed` into the Edit dialog's value field and returns what the
    // field then holds, which is what the dialog converts.
    QString typeEditValue(const QString& typed);

    QString openPath;

private:
    FuzzApp();
    void openInWindow(std::int64_t size);
};

// Creates the QApplication (offscreen) once; every target calls it first.
void FuzzInitQt();
