/*
 * Small helpers shared by the windows: alerts, size and address prompts, merging typed characters
 * into raw bytes, and measuring a file. Messages and input go through the current platform object,
 * so one must be installed before they run.
 */
#include "app/Toolset.h"

#include "rtl/Cp1252.h"
#include "app/Dump.h"
#include "app/Messages.h"
#include "rtl/TextConv.h"
#include "rtl/UntypedFile.h"

#include <algorithm>
#include <vector>

void Alert(const QString& text, AlertKind kind)
{
    Platform& platform = CurrentPlatform();
    // The beep comes first because the modal box holds up this function until it is closed.
    platform.beep(kind == AlertKind::Error ? BeepKind::Exclamation : BeepKind::Default);
    platform.messageBox(text, kind);
}

QString SizeText(std::int32_t fileSize)
{
    return QStringLiteral("File size: %1 (%2)").arg(fileSize).arg(rtl::IntToHex8(fileSize));
}

std::optional<std::int32_t> AskSeekAddress(std::int32_t fileSize)
{
    const auto typed = CurrentPlatform().inputBox(VersionText, QStringLiteral("Hexadecimal seek address:"), QString());
    if (!typed) return std::nullopt;
    const auto address = rtl::StrToInt(QStringLiteral("$") + *typed);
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

int ApplyTypedCharacters(const QString& typed, const QString& shown, std::uint8_t* bytes, int count)
{
    const int n = int(std::min<qsizetype>({typed.size(), shown.size(), qsizetype(count)}));
    // Works on a copy so that a refused character further on leaves the caller's bytes as they
    // were. With bytes 01 42 shown as ".B", typing ".C" gives 01 43: the unchanged "." keeps its
    // 01.
    std::vector<std::uint8_t> changed(bytes, bytes + n);
    for (int i = 0; i < n; ++i) {
        if (typed.at(i) == shown.at(i)) continue;
        const auto code = rtl::CharToCp1252(typed.at(i));
        if (!code) return i;
        changed[std::size_t(i)] = *code;
    }
    std::copy(changed.begin(), changed.end(), bytes);
    return -1;
}

// A failure to open is not caught here and reaches the caller as rtl::EInOutError.
std::int32_t FileSizeOf(const QString& name)
{
    rtl::UntypedFile file;
    file.open(name);
    const std::int32_t size = file.size();
    file.close();
    return size;
}
