// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/file/OpenFile.h"

#include "core/Texts.h"
#include "rtl/Errors.h"
#include "rtl/TextConv.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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
    ++jumps_;
    recorder_.reset();
    writeUnrecorded_ = false;
    recordedAhead_.clear();
}

void OpenFile::close()
{
    name_.clear();
    recorder_.reset();
    recordedAhead_.clear();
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

void OpenFile::jumpTo(std::int64_t position)
{
    movePointer(position);
    ++jumps_;
}

void OpenFile::restorePosition() noexcept
{
    try {
        if (file_.isOpen() && file_.position() != pointer_) file_.seek(pointer_);
    } catch (...) {
        // The error already being reported is the one that matters.
    }
}

void OpenFile::setRecording(RecorderMaker make, UnrecordedWriteQuestion ask)
{
    makeRecorder_ = std::move(make);
    askUnrecorded_ = std::move(ask);
    recorder_.reset();
    recordedAhead_.clear();
}

void OpenFile::requireRecording() const
{
    // Never written unrecorded by oversight: only by the user's choice.
    if (!makeRecorder_ || !askUnrecorded_)
        throw rtl::IoError(QStringLiteral("Aucun historique où noter l'écriture : rien n'a été écrit."));
}

bool OpenFile::record(std::int64_t address, const void* bytes, std::int32_t count, const QString& command)
{
    requireRecording();
    // The bytes replaced are read first: a failure to read the file is the file's, not the record's.
    std::vector<WriteRecord> records;
    addRecords(address, static_cast<const char*>(bytes), count, command, records);
    return keep(records);
}

void OpenFile::addRecords(std::int64_t address, const char* bytes, std::int32_t count, const QString& command,
                          std::vector<WriteRecord>& records)
{
    for (std::int32_t done = 0; done < count;) {
        WriteRecord& write = records.emplace_back();
        write.address = address + done;
        write.after = QByteArray(bytes + done, std::min(count - done, WriteRecord::MaxBytes));
        write.before.resize(write.after.size());
        file_.readAt(write.address, write.before.data(), std::int32_t(write.before.size()));
        write.command = command;
        done += std::int32_t(write.after.size());
    }
}

bool OpenFile::keep(const std::vector<WriteRecord>& records)
{
    try {
        if (!recorder_) recorder_ = makeRecorder_(name_, file_);
        recorder_->recordAll(records);
    } catch (const rtl::IoError& error) {
        if (!writeUnrecorded_) {
            if (!askUnrecorded_(error.message())) return false;
            writeUnrecorded_ = true;
        }
    }
    return true;
}

std::optional<WriteRefused> OpenFile::recordAhead(const std::vector<PlannedWrite>& writes, const QString& command)
{
    requireOpen();
    recordedAhead_.clear();
    for (const PlannedWrite& write : writes)
        if (auto refused = refusesWrite(write.address, std::int32_t(write.bytes.size()))) return refused;
    file_.requireWritable();
    if (!keepHistory_) return std::nullopt;
    requireRecording();
    std::vector<WriteRecord> records;
    for (const PlannedWrite& write : writes) {
        const auto count = std::int32_t(write.bytes.size());
        // As writeAt(): a write the file refuses as it is now needs no record.
        if (count > 0 && write.address <= file_.size() - count)
            addRecords(write.address, write.bytes.constData(), count, command, records);
    }
    if (!keep(records)) return WriteRefused{WriteRefused::Reason::HistoryDeclined, QString()};
    for (const PlannedWrite& write : writes)
        if (!write.bytes.isEmpty()) recordedAhead_.push_back(write);
    return std::nullopt;
}

bool OpenFile::takeRecordedAhead(std::int64_t address, const void* bytes, std::int32_t count)
{
    if (recordedAhead_.empty()) return false;
    const PlannedWrite& next = recordedAhead_.front();
    if (next.address != address || next.bytes != QByteArrayView(static_cast<const char*>(bytes), count)) {
        recordedAhead_.clear();
        return false;
    }
    recordedAhead_.pop_front();
    return true;
}

std::optional<WriteRefused> OpenFile::refusesWrites() const
{
    if (file_.isReadOnly()) return WriteRefused{WriteRefused::Reason::ReadOnly, ReadOnlyText};
    return std::nullopt;
}

std::optional<WriteRefused> OpenFile::refusesWrite(std::int64_t address, std::int32_t count) const
{
    if (address < 0 || count < 0 || address > size_ - count)
        return WriteRefused{WriteRefused::Reason::OutsideTheFile,
                            QStringLiteral("%1 at %2 (%3) %4 not lie wholly inside \"%5\" (%6): nothing was written.")
                                .arg(CountText(count, QStringLiteral("byte"), QStringLiteral("bytes")), addressText(address))
                                .arg(address)
                                .arg(count == 1 ? QStringLiteral("does") : QStringLiteral("do"), name_,
                                     CountText(size_, QStringLiteral("byte"), QStringLiteral("bytes")))};
    return refusesWrites();
}

std::optional<WriteRefused> OpenFile::writeAt(std::int64_t address, const void* bytes, std::int32_t count,
                                              const QString& command)
{
    requireOpen();
    if (auto refused = refusesWrite(address, count)) return refused;
    file_.requireWritable(); // a file replaced under its name is refused before the write is recorded
    // A write the file refuses (one past its end, as it is now) needs no record: it fails as it is.
    if (keepHistory_ && count > 0 && address <= file_.size() - count && !takeRecordedAhead(address, bytes, count)
        && !record(address, bytes, count, command))
        return WriteRefused{WriteRefused::Reason::HistoryDeclined, QString()};
    file_.seek(address);
    file_.write(bytes, count);
    if (writeListener_) writeListener_(address, count);
    return std::nullopt;
}

QString OpenFile::addressText(std::int64_t address) const
{
    return AddressText(address, size_);
}
