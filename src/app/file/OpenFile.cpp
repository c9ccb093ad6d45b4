#include "app/file/OpenFile.h"

#include "platform/Platform.h"
#include "rtl/Errors.h"
#include "rtl/TextConv.h"

#include <algorithm>
#include <cstdint>

void OpenFile::open(const QString& name, rtl::FileAccess access)
{
    close();
    try {
        file_.open(name, access);
        size_ = file_.size();
    } catch (...) {
        // Whatever went wrong, the file must not stay open without a name.
        if (file_.isOpen()) {
            try {
                file_.close();
            } catch (...) {
            }
        }
        throw;
    }
    name_ = name; // whole: the first 255 characters of a longer name can name another file
    pointer_ = 0;
    history_.emplace(name, file_.identity());
    writeWithoutHistory_ = false;
}

void OpenFile::close()
{
    name_.clear();
    history_.reset();
    if (file_.isOpen()) file_.close();
}

void OpenFile::requireOpen() const
{
    if (!file_.isOpen()) file_.position(); // throws the file's "not open" error
}

void OpenFile::movePointer(std::int64_t position)
{
    file_.seek(position);
    pointer_ = position;
}

void OpenFile::restorePosition() noexcept
{
    try {
        if (file_.isOpen() && file_.position() != pointer_) file_.seek(pointer_);
    } catch (...) {
        // The error already being reported is the one that matters.
    }
}

bool OpenFile::writeAt(std::int64_t address, const void* bytes, std::int32_t count, const QString& command)
{
    requireOpen();
    // A write the file refuses (one past its end) needs no history: it fails as it is.
    file_.requireWritable(); // what would refuse the write refuses it before the history
    if (keepHistory_ && history_ && count > 0 && address >= 0 && address + count <= file_.size()) {
        HistoryEntry entry;
        entry.time = QDateTime::currentDateTimeUtc();
        entry.address = address;
        entry.before.resize(count);
        file_.blockReadAt(address, entry.before.data(), count);
        entry.after = QByteArray(static_cast<const char*>(bytes), count);
        entry.command = command;
        try {
            history_->append(entry);
        } catch (const rtl::EInOutError& error) {
            if (!writeWithoutHistory_) {
                const QString question =
                    QStringLiteral("%1\nWrite to the file all the same, without keeping the bytes it replaces?")
                        .arg(error.message());
                if (!CurrentPlatform().question(question, Platform::DefaultAnswer::No)) return false;
                writeWithoutHistory_ = true;
            }
        }
    }
    file_.seek(address);
    file_.blockWrite(bytes, count);
    return true;
}

QString OpenFile::addressText(std::int64_t address) const
{
    // Under 4 GiB exactly as ever: 32 bits, so the last byte of an empty file is FFFFFFFF.
    if (addressDigits() == 8 && address < (std::int64_t(1) << 32)) return rtl::IntToHex8(std::int32_t(address));
    // An address past the file (a history entry of the file it was once) keeps all its digits.
    return rtl::IntToHex(std::uint64_t(address), std::max(addressDigits(), AddressDigits(address)));
}

int AddressDigits(std::int64_t size)
{
    int digits = 8;
    while (digits < 16 && (std::uint64_t(size) >> (4 * digits)) != 0) ++digits;
    return digits;
}

QString SizeText(std::int64_t fileSize)
{
    return QStringLiteral("File size: %1 (%2)").arg(fileSize).arg(rtl::IntToHex(std::uint64_t(fileSize), AddressDigits(fileSize)));
}

std::optional<std::int64_t> ReadAddress(const QString& digits, std::int64_t fileSize)
{
    constexpr std::int64_t TwoGiB = std::int64_t(1) << 31;
    if (fileSize < TwoGiB) {
        const auto address = rtl::StrToInt(QStringLiteral("$") + digits);
        if (!address) return std::nullopt;
        return *address;
    }
    const auto address = rtl::HexToUInt64(digits);
    if (!address) return std::nullopt;
    // Past the largest size a file can have: beyond the end all the same.
    return std::int64_t(std::min<std::uint64_t>(*address, std::uint64_t(INT64_MAX)));
}
