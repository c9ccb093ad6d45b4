/*
 * Gives an OpenFile what it needs to record writes: a factory that makes a HistoryFile from a
 * file's name and its open reader, and the question to put when a write cannot be recorded.
 */
#include "app/history/KeepHistories.h"

#include "app/history/HistoryFile.h"
#include "platform/Platform.h"

#include <memory>
#include <utility>

void KeepHistories(OpenFile& file)
{
    KeepHistories(file, [](const QString& why) {
        const QString question =
            QStringLiteral("%1\nWrite to the file all the same, without keeping the bytes it replaces?").arg(why);
        return CurrentPlatform().question(question, Platform::DefaultAnswer::No);
    });
}

void KeepHistories(OpenFile& file, OpenFile::UnrecordedWriteQuestion ask)
{
    file.setRecording(
        [](const QString& name, const rtl::FileReader& opened) -> std::unique_ptr<WriteRecorder> {
            return std::make_unique<HistoryFile>(HistoryFile::Of(name, opened));
        },
        std::move(ask));
}
