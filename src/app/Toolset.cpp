#include "Toolset.h"

#include "UntypedFile.h"

void Alert(const QString& text, AlertKind kind)
{
    Platform& platform = CurrentPlatform();
    platform.beep(kind == AlertKind::Error ? BeepKind::Exclamation : BeepKind::Default);
    platform.messageBox(text, kind);
}

std::int32_t FileSizeOf(const QString& name)
{
    rtl::UntypedFile file;
    file.open(name);
    const std::int32_t size = file.size();
    file.close();
    return size;
}
