#include "app/file/AddressPrompt.h"

#include "core/file/OpenFile.h"
#include "app/ui/Alert.h"
#include "core/Texts.h"
#include "rtl/TextConv.h"

std::optional<std::int64_t> AskAddress(std::int64_t fileSize)
{
    const auto typed = CurrentPlatform().inputBox(VersionText, QStringLiteral("Hexadecimal seek address:"), QString());
    if (!typed) return std::nullopt;
    return TypedAddress(*typed, fileSize);
}

std::optional<std::int64_t> TypedAddress(const QString& typed, std::int64_t fileSize)
{
    const auto address = ReadAddress(typed, fileSize);
    if (!address || *address < 0) {
        Alert(InvalidAddressText, AlertKind::Warning);
        return std::nullopt;
    }
    if (*address > fileSize) {
        Alert(BeyondEofText, AlertKind::Warning);
        return std::nullopt;
    }
    return address;
}
