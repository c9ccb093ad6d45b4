#include "Toolset.h"

#include "UntypedFile.h"

void Alert(const QString& text, AlertKind kind)
{
    Platform& platform = CurrentPlatform();
    platform.beep(kind == AlertKind::Error ? BeepKind::Exclamation : BeepKind::Default);
    platform.messageBox(text, kind);
}

QString NoByteForCharacterText(QChar c)
{
    return QStringLiteral("Cannot patch the character \"%1\": it has no Windows-1252 code.").arg(c);
}

std::int32_t FileSizeOf(const QString& name)
{
    rtl::UntypedFile file;
    file.open(name);
    const std::int32_t size = file.size();
    file.close();
    return size;
}
