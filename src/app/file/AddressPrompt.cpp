// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "app/file/AddressPrompt.h"

#include "core/file/Address.h"
#include "app/ui/Alert.h"
#include "core/Texts.h"
#include "rtl/TextConv.h"

// Turns a typed seek address into an offset in the file, or nothing: AskAddress fetches the text
// from the input box, and TypedAddress checks it and warns, so both ways in keep the same limits
// and messages.
std::optional<std::int64_t> AskAddress(std::int64_t fileSize)
{
    const auto typed = CurrentPlatform().inputBox(VersionText, QStringLiteral("Hexadecimal seek address:"), QString());
    if (!typed) return std::nullopt;
    return TypedAddress(*typed, fileSize);
}

std::optional<std::int64_t> TypedAddress(const QString& typed, std::int64_t fileSize)
{
    // The file size itself passes: in a 16-byte file, 10 is accepted and 11 is past the end.
    const CheckedAddress checked = CheckAddress(typed, fileSize, EndIncluded::Yes);
    switch (checked.verdict) {
    case CheckedAddress::Verdict::NotAnAddress: Alert(InvalidAddressText, AlertKind::Warning); return std::nullopt;
    case CheckedAddress::Verdict::PastTheEnd: Alert(BeyondEofText, AlertKind::Warning); return std::nullopt;
    case CheckedAddress::Verdict::Inside: break;
    }
    return checked.address;
}
