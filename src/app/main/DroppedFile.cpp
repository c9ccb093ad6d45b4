#include "app/main/DroppedFile.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

std::optional<QString> DroppedFileName(const QMimeData* data)
{
    if (!data || !data->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1) return std::nullopt;
    const QUrl& url = urls.first();
    // A file URL may name another machine ("file://host/path").
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == u"localhost")) return std::nullopt;
    const QString name = url.toLocalFile();
    if (name.isEmpty() || QFileInfo(name).isDir()) return std::nullopt;
    return name;
}
