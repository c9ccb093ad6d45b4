// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// `tolvex --apply`: a patch that --compare wrote, checked whole, then written in place, with no window.
#include "cli/ApplyCommand.h"

#include "cli/CommandFile.h"
#include "cli/CommandLine.h"
#include "cli/CommandOutput.h"
#include "cli/OptionValues.h"
#include "cli/PatchInput.h"

#include "core/Texts.h"
#include "core/compare/PatchReader.h"
#include "core/file/OpenFile.h"
#include "core/file/WriteRecorder.h"
#include "core/history/HistoryEntry.h"
#include "core/history/HistoryFile.h"
#include "core/history/KeepHistories.h"
#include "rtl/Errors.h"

#include <QCommandLineParser>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The writes recorded in the history under one sync, then made.
constexpr std::size_t BatchWrites = 256;

QString bytesText(qint64 count)
{
    return CountText(count, QStringLiteral("byte"), QStringLiteral("bytes"));
}

QString writesText(qint64 count)
{
    return CountText(count, QStringLiteral("write"), QStringLiteral("writes"));
}

// One write: consecutive lines of a range, as many as one write of the
// history holds.
struct PatchWrite {
    std::int64_t address = 0;
    QByteArray expected; // what the file must hold there
    QByteArray written;  // what it gets
    std::int64_t end() const { return address + expected.size(); }
};

// Whether `line` goes on with the write that ends at `end` and holds `held`
// bytes: the lines of one range make one write, as far as a write holds.
bool goesOn(std::int64_t end, qsizetype held, const PatchLine& line)
{
    return line.address == end && held + line.before.size() <= WriteRecord::MaxBytes;
}

// An apply run: the file, the patch's two readings, and what was written.
class Apply {
public:
    Apply(const ApplyOptions& options, OpenFile& file, std::FILE* out, std::FILE* err)
        : options_(options), file_(file), out_(out), err_(err),
          command_(options.reverse ? QStringLiteral("Apply-reverse") : QStringLiteral("Apply"))
    {
    }

    // The patch read whole, its lines of bytes kept. Returns the exit code
    // when it must end here.
    std::optional<int> read(std::FILE* in, PatchSpool& spool);
    // The lines kept, held against the file, each that does not match said.
    // Returns the exit code when it must end here.
    std::optional<int> check(PatchSpool& spool);
    // The lines kept, written. Returns the exit code.
    int write(PatchSpool& spool);
    // The answer when the history cannot be written: no, saying what was
    // written before, since a history may fail after some batches went in.
    bool refuseUnrecorded(const QString& why);

private:
    QString patchName() const
    {
        return options_.patch.isEmpty() ? QStringLiteral("on standard input") : u'"' + options_.patch + u'"';
    }
    // Records the batch, synced once, then makes its writes. Returns the
    // exit code when it stopped.
    std::optional<int> writeBatch();
    // Says on `err` why it stopped, after the writes made so far.
    int stop(const QString& why);
    // Whether the write it stopped at left some of its bytes in the file.
    bool madeInPart(const PatchWrite& write);
    void putLines();

    const ApplyOptions& options_;
    OpenFile& file_;
    std::FILE* out_;
    std::FILE* err_;
    QString command_;
    std::vector<PatchWrite> batch_;
    std::size_t madeOfBatch_ = 0; // the writes of the batch made
    bool writing_ = false;        // while batch_[madeOfBatch_] is being written
    QByteArray lines_; // the lines of the writes made, not yet printed
    std::int64_t made_ = 0;
    bool inPart_ = false; // the write it stopped at left some of its bytes
};

std::optional<int> Apply::read(std::FILE* in, PatchSpool& spool)
{
    PatchReader reader;
    TextLines lines(in, PatchReader::MaxLineLength);
    QByteArray text;
    bool whole = true;
    PatchLine line;
    try {
        while (lines.next(text, whole)) {
            const PatchLineKind kind = reader.read(text, whole, line);
            if (kind == PatchLineKind::Bad) {
                PrintError(err_, QStringLiteral("Line %1 of the patch does not read: %2. Nothing was written.")
                                     .arg(reader.lineNumber())
                                     .arg(reader.why()));
                return 2;
            }
            if (kind == PatchLineKind::Bytes) spool.add(line, reader.lineNumber());
        }
    } catch (const PatchInputError& error) {
        PrintError(err_, QStringLiteral("The patch %1 cannot be read: %2. Nothing was written.").arg(patchName(), error.why));
        return 2;
    } catch (const PatchSpoolError& error) {
        PrintError(err_, QStringLiteral("The patch cannot be kept while it is checked: %1. Nothing was written.").arg(error.why));
        return 1;
    }
    // --compare always ends with its summary: nothing at all is no patch of its.
    if (lines.empty()) {
        PrintError(err_, QStringLiteral("The patch %1 is empty, not even a note: nothing was written.").arg(patchName()));
        return 2;
    }
    return std::nullopt;
}

std::optional<int> Apply::check(PatchSpool& spool)
{
    std::int64_t lines = 0, mismatches = 0, applied = 0, writes = 0;
    std::int64_t writeEnd = 0;
    qsizetype writeHeld = 0;
    try {
        spool.rewind();
        PatchLine line;
        std::int64_t number = 0;
        while (spool.next(line, number)) {
            if (lines++ == 0 || !goesOn(writeEnd, writeHeld, line)) {
                ++writes;
                writeHeld = 0;
            }
            writeHeld += line.before.size();
            writeEnd = line.end();
            const QByteArray& expected = options_.reverse ? line.after : line.before;
            const QByteArray& written = options_.reverse ? line.before : line.after;
            if (line.end() > file_.size()) {
                PrintError(err_, QStringLiteral("Line %1: %2 at %3 %4 not lie wholly inside the file (%5).")
                                     .arg(number)
                                     .arg(bytesText(line.before.size()), file_.addressText(line.address),
                                          line.before.size() == 1 ? QStringLiteral("does") : QStringLiteral("do"),
                                          bytesText(file_.size())));
                ++mismatches;
                continue;
            }
            QByteArray found(expected.size(), '\0');
            file_.bytes().readAt(line.address, found.data(), std::int32_t(found.size()));
            if (found == expected) continue;
            PrintError(err_, QStringLiteral("Line %1: at %2 the file holds %3, not %4.")
                                 .arg(number)
                                 .arg(file_.addressText(line.address), BytesText(found), BytesText(expected)));
            ++mismatches;
            if (found == written) ++applied;
        }
    } catch (const PatchSpoolError& error) {
        PrintError(err_, QStringLiteral("The patch cannot be kept while it is checked: %1. Nothing was written.").arg(error.why));
        return 1;
    } catch (const rtl::IoError& error) {
        PrintError(err_, error.message());
        PrintError(err_, QStringLiteral("Nothing was written."));
        return 1;
    }
    if (mismatches == 0) {
        if (options_.keepHistory && writes > HistoryFile::MaxEntries)
            PrintError(err_, QStringLiteral("The patch makes %1 writes, and the history keeps the newest %2: "
                                            "--put-back cannot take them all back, --apply --reverse can.")
                                 .arg(writes)
                                 .arg(HistoryFile::MaxEntries));
        return std::nullopt;
    }
    if (applied == lines)
        PrintError(err_, options_.reverse
                             ? QStringLiteral("\"%1\" holds the old bytes of every line already: the patch is not "
                                              "applied to it. Nothing was written.").arg(options_.file)
                             : QStringLiteral("\"%1\" holds the new bytes of every line already: the patch is applied "
                                              "(--reverse takes it back). Nothing was written.").arg(options_.file));
    else
        PrintError(err_, QStringLiteral("%1 of the patch's %2 lines of bytes %3 not match \"%4\": nothing was written.")
                             .arg(mismatches)
                             .arg(lines)
                             .arg(mismatches == 1 ? QStringLiteral("does") : QStringLiteral("do"), options_.file));
    return 1;
}

int Apply::write(PatchSpool& spool)
{
    try {
        spool.rewind();
        PatchLine line;
        std::int64_t number = 0;
        std::optional<PatchWrite> pending;
        while (spool.next(line, number)) {
            const QByteArray& expected = options_.reverse ? line.after : line.before;
            const QByteArray& written = options_.reverse ? line.before : line.after;
            // The lines of one range, as one write as far as a write holds.
            if (pending && goesOn(pending->end(), pending->expected.size(), line)) {
                pending->expected += expected;
                pending->written += written;
                continue;
            }
            if (pending) batch_.push_back(*std::move(pending));
            pending = PatchWrite{line.address, expected, written};
            if (batch_.size() == BatchWrites)
                if (const auto code = writeBatch()) return *code;
        }
        if (pending) batch_.push_back(*std::move(pending));
        if (const auto code = writeBatch()) return *code;
    } catch (const PatchSpoolError& error) {
        return stop(QStringLiteral("The patch cannot be kept while it is applied: %1.").arg(error.why));
    } catch (const rtl::IoError& error) {
        inPart_ = writing_ && madeInPart(batch_[madeOfBatch_]);
        return stop(error.message());
    }
    lines_ += (made_ == 1 ? QStringLiteral("Applied 1 write\n") : QStringLiteral("Applied %1 writes\n").arg(made_)).toLatin1();
    putLines();
    return 0;
}

std::optional<int> Apply::writeBatch()
{
    madeOfBatch_ = 0;
    if (batch_.empty()) return std::nullopt;
    // Another program may have written to the file since it was checked.
    for (const PatchWrite& write : batch_) {
        QByteArray found(write.expected.size(), '\0');
        file_.bytes().readAt(write.address, found.data(), std::int32_t(found.size()));
        if (found != write.expected)
            return stop(QStringLiteral("The bytes at %1 changed since the patch was checked: they are %2, not %3.")
                            .arg(file_.addressText(write.address), BytesText(found), BytesText(write.expected)));
    }
    std::vector<OpenFile::PlannedWrite> planned;
    planned.reserve(batch_.size());
    for (const PatchWrite& write : batch_) planned.push_back({write.address, write.written});
    if (const auto refused = file_.recordAhead(planned, command_)) return stop(refused->text);
    for (const PatchWrite& write : batch_) {
        writing_ = true;
        const auto refused =
            file_.writeAt(write.address, write.written.constData(), std::int32_t(write.written.size()), command_);
        writing_ = false;
        if (refused) return stop(refused->text);
        ++madeOfBatch_;
        ++made_;
        lines_ += QStringLiteral("%1  %2  ->  %3\n")
                      .arg(file_.addressText(write.address), BytesText(write.expected), BytesText(write.written))
                      .toLatin1();
    }
    batch_.clear();
    madeOfBatch_ = 0;
    putLines();
    return std::nullopt;
}

bool Apply::refuseUnrecorded(const QString& why)
{
    PrintError(err_, why);
    PrintError(err_, QStringLiteral("%1 written: without a window nobody can say to write without the history; "
                                    "--no-history writes without one.")
                         .arg(made_ == 0 ? QStringLiteral("Nothing was") : QStringLiteral("Nothing more was")));
    return false;
}

bool Apply::madeInPart(const PatchWrite& write)
{
    try {
        QByteArray found(write.expected.size(), '\0');
        file_.bytes().readAt(write.address, found.data(), std::int32_t(found.size()));
        return found != write.expected;
    } catch (const rtl::IoError&) {
        return true; // cannot tell: count it, so that a put-back misses none
    }
}

int Apply::stop(const QString& why)
{
    putLines();
    // No why: the history's refusal, which said so already.
    if (why.isEmpty() && made_ == 0) return 1;
    if (!why.isEmpty()) PrintError(err_, why);
    if (made_ == 0 && !inPart_) {
        PrintError(err_, QStringLiteral("Nothing was written."));
        return 1;
    }
    const std::int64_t inEffect = made_ + (inPart_ ? 1 : 0);
    PrintError(err_, QStringLiteral("%1 of the patch %2 made before it stopped%3%4.")
                         .arg(writesText(made_), made_ == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                              inPart_ ? QStringLiteral(", and the next one in part") : QString(),
                              options_.keepHistory
                                  // Hexadecimal, as --count reads it.
                                  ? QStringLiteral(": --put-back --count 0x%1 takes %2 back")
                                        .arg(QString::number(inEffect, 16).toUpper())
                                        .arg(inEffect == 1 ? QStringLiteral("it") : QStringLiteral("them"))
                                  : QString()));
    return 1;
}

void Apply::putLines()
{
    // Written is written: a reader gone away stops none of it.
    std::fwrite(lines_.constData(), 1, std::size_t(lines_.size()), out_);
    std::fflush(out_);
    lines_.clear();
}

} // namespace

int ApplyOptions::run(std::FILE* out, std::FILE* err) const
{
    OpenFile opened;
    Apply apply(*this, opened, out, err);
    if (!OpenForWriting(opened, file, readOnly, keepHistory, err)) return 1;
    // Its own answer: a history may fail after some batches were written.
    KeepHistories(opened, [&apply](const QString& why) { return apply.refuseUnrecorded(why); });
    if (const auto refused = opened.refusesWrites()) {
        PrintError(err, refused->text);
        return 1;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> named(nullptr, std::fclose);
    if (!patch.isEmpty()) {
        named.reset(std::fopen(QFile::encodeName(patch).constData(), "rbe"));
        if (!named) {
            PrintError(err, QStringLiteral("The patch \"%1\" cannot be opened: %2. Nothing was written.")
                                .arg(patch, QString::fromLocal8Bit(std::strerror(errno))));
            return 2;
        }
    }
    std::optional<PatchSpool> spool;
    try {
        spool.emplace();
    } catch (const PatchSpoolError& error) {
        PrintError(err, QStringLiteral("The patch cannot be kept while it is checked: %1. Nothing was written.").arg(error.why));
        return 1;
    }
    if (const auto code = apply.read(named ? named.get() : stdin, *spool)) return *code;
    if (const auto code = apply.check(*spool)) return *code;
    return apply.write(*spool);
}

namespace {

std::optional<QString> readApply(const CommandInput& input, CommandLine& line)
{
    const QCommandLineParser& parser = input.parser;
    if (input.files.size() < 2) return QStringLiteral("--apply needs the PATCH to apply (- for standard input) and the FILE to apply it to.");
    if (input.files.size() > 2)
        return QStringLiteral("--apply takes one PATCH and one FILE; %1 files were given.").arg(input.files.size());
    auto apply = std::make_shared<ApplyOptions>();
    apply->patch = input.typedFiles[0] == QStringLiteral("-") ? QString() : input.files[0];
    apply->file = input.files[1];
    // Qt's own -reverse (right-to-left windows) is no matter here: --apply opens none.
    apply->reverse = parser.isSet(QStringLiteral("reverse"));
    apply->readOnly = input.readOnly;
    apply->keepHistory = !input.noHistory;
    line.file = apply->file;
    line.command = std::move(apply);
    return std::nullopt;
}

} // namespace

Command ApplyCommand()
{
    Command command{QCommandLineOption{QStringLiteral("apply"),
                                       QStringLiteral("Applies PATCH, as --compare prints it (- reads standard "
                                                      "input), to FILE in place, each write recorded in its history "
                                                      "first; only when every line reads and FILE holds every OLD, "
                                                      "else nothing is written. With --reverse, FILE must hold "
                                                      "every NEW and gets OLD back.")},
                    {},
                    QStringLiteral("[--read-only] [--no-history] --apply [--reverse] PATCH FILE"),
                    0,
                    QString(),
                    readApply};
    command.manyFiles = true;
    return command;
}
