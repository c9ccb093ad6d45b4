#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace rtl {

// A file of bytes addressed by signed 32-bit positions, over POSIX calls.
// It opens only an existing regular file, for reading and writing, and never
// creates, extends or truncates it. Every failure throws EInOutError with a
// French text. Sequential reads are served from a small read-ahead buffer so
// that a dump of 16 bytes a line costs no system call per line; any seek,
// write or discardReadAhead() drops it, so a read after a seek is fresh.
class UntypedFile {
public:
    UntypedFile() = default;
    UntypedFile(const UntypedFile&) = delete;
    UntypedFile& operator=(const UntypedFile&) = delete;
    ~UntypedFile();

    // Refuses a missing file, a folder, a FIFO, a device or a socket, a file
    // without any write permission bit (read-only for everyone, root too)
    // and a file of 2 GiB or more.
    void open(const QString& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const QString& name() const { return name_; }

    void seek(std::int32_t position);
    std::int32_t position() const;
    std::int32_t size() const;

    // Reads exactly count bytes; fewer is an error.
    void blockRead(void* buffer, std::int32_t count);
    // Writes count bytes inside the file; a write that would make it longer is refused.
    void blockWrite(const void* buffer, std::int32_t count);

    void discardReadAhead();

private:
    void requireOpen() const;
    [[noreturn]] void fail(int error) const;

    int fd_ = -1;
    QString name_;
    std::int64_t position_ = 0;
    std::vector<unsigned char> ahead_;
    std::int64_t aheadStart_ = 0;
    std::size_t aheadLength_ = 0;
};

} // namespace rtl
