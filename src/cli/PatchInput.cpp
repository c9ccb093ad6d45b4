// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "cli/PatchInput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// strerror answers in the locale's encoding, hence fromLocal8Bit.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// The stream is borrowed: nothing here closes it, and it must outlive this object.
TextLines::TextLines(std::FILE* in, qsizetype most) : in_(in), most_(most) {}

// Characters beyond most_ are still read up to the line feed, so the next call starts on a new
// line. With most_ 4, "abcdef" gives "abcd" and whole false.
bool TextLines::next(QByteArray& text, bool& whole)
{
    text.truncate(0);
    whole = true;
    bool any = false;
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = getc_unlocked(in_)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (text.size() < most_)
            text += char(c);
        else
            whole = false;
    }
    // EOF can mean the end or a failure, and ferror tells them apart. A last line without a line
    // feed is still returned.
    if (c == EOF && std::ferror(in_)) throw PatchInputError{systemError(errno)};
    any_ = any_ || any;
    return any;
}

PatchSpool::PatchSpool()
{
    // mkdtemp: a new folder, mode 0700, that no other user can enter.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tolvex-apply-XXXXXX"));
    if (!folder.isValid())
        throw PatchSpoolError{QStringLiteral("no private temporary folder can be made in %1: %2")
                                  .arg(QDir::tempPath(), folder.errorString())};
    const QByteArray name = QFile::encodeName(folder.filePath(QStringLiteral("patch")));
    // O_EXCL refuses a name that already exists, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Kept at once, since unlink may overwrite open's errno.
    const int error = errno;
    if (fd >= 0) ::unlink(name.constData()); // the descriptor alone holds it; the folder goes with `folder`
    if (fd < 0 || !(file_ = ::fdopen(fd, "w+b"))) {
        // Until fdopen succeeds nothing owns the descriptor, and the destructor does not run when
        // a constructor throws.
        if (fd >= 0) ::close(fd);
        throw PatchSpoolError{QStringLiteral("its copy cannot be made in %1: %2").arg(folder.path(), systemError(error))};
    }
}

PatchSpool::~PatchSpool()
{
    if (file_) std::fclose(file_);
}

// A record is number, address, count, then both byte runs: 8 + 8 + 4 + 2 + 2 = 24 bytes for a
// two-byte line. Only the length of before is stored, so after must be as long.
void PatchSpool::add(const PatchLine& line, std::int64_t number)
{
    const std::int64_t address = line.address;
    const auto count = std::int32_t(line.before.size());
    const bool written = std::fwrite(&number, sizeof number, 1, file_) == 1
                         && std::fwrite(&address, sizeof address, 1, file_) == 1
                         && std::fwrite(&count, sizeof count, 1, file_) == 1
                         && std::fwrite(line.before.constData(), 1, std::size_t(count), file_) == std::size_t(count)
                         && std::fwrite(line.after.constData(), 1, std::size_t(count), file_) == std::size_t(count);
    if (!written) throw PatchSpoolError{QStringLiteral("its copy cannot be written: %1").arg(systemError(errno))};
}

void PatchSpool::rewind()
{
    // The flush brings out write errors still held back by buffering, and the seek is what lets
    // the stream change from writing to reading.
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
        throw PatchSpoolError{QStringLiteral("its copy cannot be written: %1").arg(systemError(errno))};
}

bool PatchSpool::next(PatchLine& line, std::int64_t& number)
{
    std::int64_t address = 0;
    std::int32_t count = 0;
    // Only an end exactly between two records counts as the last line; one inside a record throws
    // below.
    if (std::fread(&number, sizeof number, 1, file_) != 1) {
        if (std::ferror(file_)) throw PatchSpoolError{QStringLiteral("its copy cannot be read: %1").arg(systemError(errno))};
        return false;
    }
    // The count is checked before it sizes the buffers, so a kept line needs at least one byte.
    bool read = std::fread(&address, sizeof address, 1, file_) == 1 && std::fread(&count, sizeof count, 1, file_) == 1
                && count > 0;
    line.address = address;
    if (read) {
        line.before.resize(count);
        line.after.resize(count);
        read = std::fread(line.before.data(), 1, std::size_t(count), file_) == std::size_t(count)
               && std::fread(line.after.data(), 1, std::size_t(count), file_) == std::size_t(count);
    }
    if (!read) throw PatchSpoolError{QStringLiteral("its copy cannot be read back whole")};
    return true;
}
