// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Addresses of a file as the log shows them and as the user types them, for
// the window and the commands alike.

// The hexadecimal digits of the addresses of a file of `size` bytes: 8 for a
// file under 4 GiB, else as many as the size itself needs.
int AddressDigits(std::int64_t size);

// An address of a file of `size` bytes as the log shows it: upper-case,
// AddressDigits(size) digits, and all of its own for one past them.
QString AddressText(std::int64_t address, std::int64_t size);

// "File size: 1234 (000004D2)": the size in decimal and in hexadecimal, with
// the file's address digits.
QString SizeText(std::int64_t fileSize);

// Reads typed hexadecimal digits as an address of a file of `fileSize`
// bytes; nothing when they are none. Below 2 GiB as ever: at most 8
// significant digits, 80000000 to FFFFFFFF giving negative numbers, which are
// no address. From 2 GiB on: up to 16 significant digits, unsigned. An
// address past the end is returned as it is, for the caller to refuse.
std::optional<std::int64_t> ReadAddress(const QString& digits, std::int64_t fileSize);

// What a typed address is to a file: no address at all, one past the end,
// or one inside it.
struct CheckedAddress {
    enum class Verdict { NotAnAddress, PastTheEnd, Inside };
    Verdict verdict;
    std::int64_t address; // as read; 0 for NotAnAddress
};

// Whether the end itself counts as inside: where the pointer may rest (Go
// to, --at, a search's start) it does; where a byte must be read, not.
enum class EndIncluded { No, Yes };

// The one check of a typed address: read as ReadAddress reads it, negative
// numbers being no address, then held against the file's `size`.
CheckedAddress CheckAddress(const QString& digits, std::int64_t size, EndIncluded end);
