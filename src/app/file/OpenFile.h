#pragma once

#include "rtl/UntypedFile.h"

#include <QString>
#include <cstdint>

// The file being edited: its name, its size, the internal file pointer from
// which dumps read and the dialogs edit, and the file of bytes itself. The
// pointer and the file's position move together through this object, so
// that the next dump reads from where the pointer says.
class OpenFile {
public:
    // Opens `name` for reading and writing and takes its size from that same
    // descriptor, so the size is the size of the file opened even when the
    // name comes to mean another file meanwhile. The pointer goes to 0. On
    // failure nothing is open and the file's error is thrown.
    void open(const QString& name);
    // Forgets the name, then closes the file: no file counts as open
    // afterwards even when closing reports an error.
    void close();

    // Whether a file is open: the commands that need one check this first.
    bool isOpen() const { return !name_.isEmpty(); }
    // Throws the file's own "file not open" error when no file is open, so a
    // command fails with it before doing anything else.
    void requireOpen() const;

    const QString& name() const { return name_; }
    std::int32_t size() const { return size_; }
    std::int32_t pointer() const { return pointer_; }

    // Moves the pointer and the file's position together; the pointer stays
    // where it was when the seek fails.
    void movePointer(std::int32_t position);
    // Sets the pointer alone, for a place the file's position cannot take
    // (beyond the end); restorePosition() follows before the next read.
    void setPointer(std::int32_t position) { pointer_ = position; }
    // The bytes at the pointer were read or written: the pointer follows the
    // file's position past them.
    void advancePointer(std::int32_t count) { pointer_ += count; }
    // Seeks the file back to the pointer after a command failed midway.
    void restorePosition() noexcept;

    // The file of bytes, for reading and writing at its position.
    rtl::UntypedFile& bytes() { return file_; }

private:
    QString name_;
    std::int32_t size_ = 0;
    std::int32_t pointer_ = 0;
    rtl::UntypedFile file_;
};

// "File size: 1234 (000004D2)": the size in decimal and as 8 hexadecimal digits.
QString SizeText(std::int32_t fileSize);
