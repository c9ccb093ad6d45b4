// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once
// The files the tests work on, made and read back in one way for all of them.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// Bytes to write at an address.
using FilePieces = std::vector<std::pair<std::int64_t, QByteArray>>;

// The file at `path` holds `bytes` and nothing else; false when it cannot.
inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The file's bytes, or `whenMissing` when it cannot be read: a test that must
// tell a missing file from an empty one gives a text no file holds.
inline QByteArray ReadFile(const QString& path, const QByteArray& whenMissing = {})
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : whenMissing;
}

// Writes `bytes` over the file's own from `at` on, as another program does
// behind the program's back; false when it cannot.
inline bool OverwriteFile(const QString& path, std::int64_t at, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(at) && file.write(bytes) == bytes.size();
}

// A file of `size` bytes, zeros that take no room but for `pieces`, written
// in their order; false when the file system refuses a file that big.
inline bool MakeSparse(const QString& path, std::int64_t size, const FilePieces& pieces = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(size)) return false;
    for (const auto& [at, piece] : pieces)
        if (!file.seek(at) || file.write(piece) != piece.size()) return false;
    return true;
}
