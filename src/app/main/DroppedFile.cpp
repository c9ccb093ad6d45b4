// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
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
    // A file URL may name another machine ("file://host/path"); QUrl writes
    // "localhost" as a network name ("//localhost/path"), so the path is taken
    // here. A query or fragment is no part of a file's name.
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == u"localhost") || url.hasQuery() ||
        url.hasFragment())
        return std::nullopt;
    // The name's bytes as the URL gives them: "%2F" or "%00" cannot be in a
    // name, and bytes the locale cannot decode would open another file.
    const QString encoded = url.path(QUrl::FullyEncoded);
    if (encoded.contains(QStringLiteral("%2F"), Qt::CaseInsensitive)) return std::nullopt;
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded.toLatin1());
    if (!bytes.startsWith('/') || bytes.contains('\0')) return std::nullopt; // "file:a.bin" has no folder
    const QString name = QString::fromLocal8Bit(bytes);
    if (name.toLocal8Bit() != bytes || QFileInfo(name).isDir()) return std::nullopt;
    return name;
}
