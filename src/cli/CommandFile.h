// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <cstdint>
#include <cstdio>
#include <optional>

class OpenFile;
namespace rtl {
class UntypedFile;
}

// How the commands without a window open their file and read where to start.

// Opens `name` for reading only, for a command that only reads. False, with
// the reason on `err`, when it cannot be opened.
bool OpenForReading(rtl::UntypedFile& file, const QString& name, std::FILE* err);

// Opens `name` as the window would for a command that writes: for writing,
// or for reading only in a --read-only run, with every write recorded in
// the file's history first unless `keepHistory` is false. With nobody to
// ask, a write whose history cannot be written is refused, and why goes to
// `err`. False, with the reason on `err`, when the file cannot be opened.
bool OpenForWriting(OpenFile& file, const QString& name, bool readOnly, bool keepHistory, std::FILE* err);

// --from's digits (empty: 0) read as an address of the file `name` of `size`
// bytes, which must lie inside it, or at its end too when `endAllowed`.
// Nothing, with why on `err`, when it does not.
std::optional<std::int64_t> StartAddress(const QString& digits, const QString& name, std::int64_t size,
                                         bool endAllowed, std::FILE* err);

// The bytes a command reads, [from, end).
struct ByteRange {
    std::int64_t from = 0;
    std::int64_t end = 0;
};
// The range --from, --length and --to (their digits, empty when not given)
// say of the file `name` of `size` bytes: the whole file when none is given,
// and a length or an end past the file's end stopping at it. Nothing, with
// why on `err`, when --from lies past the end or --to before --from.
std::optional<ByteRange> ReadRange(const QString& from, const QString& length, const QString& to, const QString& name,
                                   std::int64_t size, std::FILE* err);
