#include "app/file/OpenFile.h"

#include "rtl/TextConv.h"

void OpenFile::open(const QString& name)
{
    close();
    try {
        file_.open(name);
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
}

void OpenFile::close()
{
    name_.clear();
    if (file_.isOpen()) file_.close();
}

void OpenFile::requireOpen() const
{
    if (!file_.isOpen()) file_.position(); // throws the file's "not open" error
}

void OpenFile::movePointer(std::int32_t position)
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

QString SizeText(std::int32_t fileSize)
{
    return QStringLiteral("File size: %1 (%2)").arg(fileSize).arg(rtl::IntToHex8(fileSize));
}
