// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "support/TolvexSession.h"

#include "platform/Platform.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

TolvexSession::TolvexSession(const QString& folderTemplate)
    : dir(folderTemplate.isEmpty() ? QDir::tempPath() + QStringLiteral("/tolvex-XXXXXX") : folderTemplate)
{
    qputenv("XDG_CONFIG_HOME", configFolder().toLocal8Bit());
    qputenv("XDG_STATE_HOME", stateFolder().toLocal8Bit());
    InstallPlatform(&platform);
    windows = CreateAppWindows();
}

TolvexSession::~TolvexSession()
{
    windows.reset(); // saves the recent-file list while the platform is still there
    InstallPlatform(nullptr);
}

void TolvexSession::open(const QString& filePath)
{
    // Queued before the trigger so that the file dialog finds it; an answer still waiting from
    // earlier would be taken first.
    platform.fileAnswers.push_back(filePath);
    mainWindow().openAction()->trigger();
}

HomeSnapshot HomeSnapshot::take()
{
    HomeSnapshot snapshot;
    const QDir home = QDir::home();
    const auto describe = [&](const QFileInfo& info) {
        const QString kind = info.isDir() ? QStringLiteral("dir") : QString::number(info.size());
        // A folder's own time changes with what other programs do inside it;
        // its entries are listed on their own.
        const QString time = info.isDir() ? QString() : QString::number(info.lastModified().toMSecsSinceEpoch());
        snapshot.entries_ << home.relativeFilePath(info.filePath()) + u' ' + kind + u' ' + time;
    };
    for (const QFileInfo& info : home.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        describe(info);
    for (const QString& sub : {QStringLiteral(".config"), QStringLiteral(".local"), QStringLiteral("Documents")}) {
        QDirIterator it(home.filePath(sub), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) describe(it.nextFileInfo());
    }
    // changesSince() looks lines up with binary_search, which needs both lists sorted.
    snapshot.entries_.sort();
    return snapshot;
}

QStringList HomeSnapshot::changesSince(const HomeSnapshot& before) const
{
    QStringList changes;
    // A changed file shows up twice: one grown from 5 to 7 bytes gives a + line with 7 and a -
    // line with 5.
    for (const QString& entry : entries_)
        if (!std::binary_search(before.entries_.begin(), before.entries_.end(), entry)) changes << u'+' + entry;
    for (const QString& entry : before.entries_)
        if (!std::binary_search(entries_.begin(), entries_.end(), entry)) changes << u'-' + entry;
    return changes;
}
