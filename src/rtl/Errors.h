// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

namespace rtl {

// Base of every error a command can raise; the exception display shows message().
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A failed file call (open, seek, read, write, size, close).
class IoError : public Exception {
public:
    using Exception::Exception;
};

// Floating-point overflow: a value beyond the range of its target type.
class OverflowError : public Exception {
public:
    OverflowError();
};

// Floating-point invalid operation: no integer for an infinity, a NaN or a value out of range.
class InvalidOperationError : public Exception {
public:
    InvalidOperationError();
};

} // namespace rtl
