// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "core/history/KeepHistories.h"

#include "core/history/HistoryFile.h"

#include <memory>
#include <utility>

void KeepHistories(OpenFile& file, OpenFile::UnrecordedWriteQuestion ask)
{
    file.setRecording(
        [](const QString& name, const rtl::FileReader& opened) -> std::unique_ptr<WriteRecorder> {
            return std::make_unique<HistoryFile>(HistoryFile::Of(name, opened));
        },
        std::move(ask));
}
