// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QString>

#include <optional>

class QCommandLineParser;

// How the commands read the values of their options. Each returns why it
// refuses a value, in one line, or nothing and the value read.

// "--dump": an option as the messages name it.
QString OptionName(const QCommandLineOption& option);

// A number's digits with the "0x" that scripts write taken off.
QString HexDigits(const QString& typed);

// A command's number as typed, "0x" taken off, into `digits`; refused when
// it is given twice or is not hexadecimal. How many digits the file's size
// allows is checked once it is open.
std::optional<QString> ReadHexValue(const QCommandLineParser& parser, const QCommandLineOption& option, QString& digits);

// --length and --to, when given (not both), into their digits.
std::optional<QString> ReadRangeValues(const QCommandLineParser& parser, QString& length, QString& to);

// Hexadecimal pairs of bytes to write or to expect, as the Edit dialog reads
// them, into `bytes`; refused when they are none or more than one write of
// the history holds. `what` names them in the message.
std::optional<QString> ReadBytesValue(const QString& what, const QString& typed, QByteArray& bytes);
