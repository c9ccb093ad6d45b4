// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The print dialog's address texts: upper-cased, "$" in front, trimmed and
// converted; "EOF" for the end. Driven through the real dialog's OK button.

#include "FuzzSupport.h"
#include "app/print/PrintRangeDialog.h"
#include "rtl/TextConv.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

enum class Outcome { Accepted, BadFrom, BadTo };

// An address as the user types it: hexadecimal digits of either case, any
// trailing blanks or control characters, nothing before the first digit.
std::optional<std::int32_t> typedAddress(const QString& text)
{
    return ExpectedHex(ExpectedTrim(u'$' + text).mid(1));
}

bool typedEof(const QString& text)
{
    return AsciiUpper(ExpectedTrim(u'$' + text)) == QStringLiteral("$EOF");
}

struct Expected {
    Outcome outcome;
    std::optional<std::int32_t> from;
    std::int32_t to = 0;
};

Expected expect(const QString& fromText, const QString& toText, std::int32_t fileSize)
{
    const auto from = typedAddress(fromText);
    if (!from || *from < 0 || *from >= fileSize) return {Outcome::BadFrom, from};
    std::int32_t to = 0;
    if (const auto typed = typedAddress(toText)) to = *typed;
    else if (typedEof(toText)) to = fileSize - 1;
    else return {Outcome::BadTo, from};
    if (to < 0 || to >= fileSize) return {Outcome::BadTo, from, to};
    return {Outcome::Accepted, from, to};
}

const char* name(Outcome o)
{
    return o == Outcome::Accepted ? "accepted" : o == Outcome::BadFrom ? "bad start" : "bad end";
}

class PrintRun {
public:
    PrintRun() : app_(FuzzApp::instance()), window_(app_.mainWindow()), dialog_(*app_.windows->printRangeDialog) {}

    void check(const QString& fromText, const QString& toText, std::int32_t fileSize)
    {
        openFileOf(fileSize);
        show();
        dialog_.fromEdit()->setText(fromText);
        dialog_.toEdit()->setText(toText);
        const QString from = dialog_.fromEdit()->text();
        const QString to = dialog_.toEdit()->text();
        const Expected expected = expect(from, to, fileSize);
        const std::int32_t toBefore = dialog_.to();
        const Outcome outcome = ok();
        FUZZ_CHECK(outcome == expected.outcome, QStringLiteral("\"%1\" to \"%2\" in %3 bytes: %4, expected %5")
                                                    .arg(from, to).arg(fileSize).arg(name(outcome), name(expected.outcome)));
        if (expected.from) FUZZ_CHECK(dialog_.from() == *expected.from, Hex8(dialog_.from()));
        if (outcome == Outcome::BadFrom) FUZZ_CHECK(dialog_.to() == toBefore, Hex8(dialog_.to()));
        if (outcome != Outcome::Accepted) return;
        FUZZ_CHECK(dialog_.to() == expected.to, Hex8(dialog_.to()));
        // The accepted addresses, shown as the dialog shows addresses and
        // typed again, give the same range.
        const std::int32_t printFrom = dialog_.from();
        const std::int32_t printTo = dialog_.to();
        show();
        dialog_.fromEdit()->setText(rtl::IntToHex8(printFrom).toLower());
        dialog_.toEdit()->setText(rtl::IntToHex8(printTo));
        FUZZ_CHECK(ok() == Outcome::Accepted && dialog_.from() == printFrom && dialog_.to() == printTo,
                   QStringLiteral("%1 to %2 typed again").arg(Hex8(printFrom), Hex8(printTo)));
    }

    // The defaults of a showing: the pointer to the last byte.
    void checkDefaults(std::int32_t fileSize, std::int32_t pointer)
    {
        openFileOf(fileSize);
        window_.file().setPointer(pointer);
        show();
        FUZZ_CHECK(dialog_.fromEdit()->text() == rtl::IntToHex8(pointer) && dialog_.toEdit()->text() == rtl::IntToHex8(fileSize - 1),
                   dialog_.fromEdit()->text() + u' ' + dialog_.toEdit()->text());
        const Outcome outcome = ok();
        FUZZ_CHECK(outcome == (pointer < fileSize ? Outcome::Accepted : Outcome::BadFrom),
                   QStringLiteral("defaults at %1 of %2: %3").arg(pointer).arg(fileSize).arg(name(outcome)));
        if (outcome == Outcome::Accepted)
            FUZZ_CHECK(dialog_.from() == pointer && dialog_.to() == fileSize - 1, QStringLiteral("defaults"));
    }

private:
    // A file of that size, opened unless it already is.
    void openFileOf(std::int32_t fileSize)
    {
        if (window_.file().isOpen() && window_.file().size() == fileSize) return;
        app_.openSparseFile(QStringLiteral("print.bin"), fileSize);
    }

    void show()
    {
        if (dialog_.isVisible()) dialog_.done(int(ModalResult::Cancel));
        dialog_.setModalResult(ModalResult::None);
        dialog_.show();
        FUZZ_CHECK(dialog_.isVisible(), QStringLiteral("not shown"));
    }

    // Presses OK as the user does, the focus on it, and tells what came of
    // it: a closed dialog, or the alert with the focus on the faulty field.
    Outcome ok()
    {
        app_.platform.clearRecords();
        dialog_.okButton()->setFocus();
        dialog_.okButton()->click();
        FUZZ_CHECK(app_.platform.exceptions.empty(), app_.platform.exceptions.front());
        const QStringList messages = app_.platform.messageTexts();
        if (dialog_.modalResult() == ModalResult::Ok) {
            FUZZ_CHECK(messages.isEmpty() && !dialog_.isVisible(), messages.join(u'|'));
            return Outcome::Accepted;
        }
        FUZZ_CHECK(dialog_.modalResult() == ModalResult::None && dialog_.isVisible(), QString::number(int(dialog_.modalResult())));
        FUZZ_CHECK(messages == QStringList{QStringLiteral("Invalid file address!")}, messages.join(u'|'));
        const QWidget* focus = dialog_.focusWidget();
        FUZZ_CHECK(focus == dialog_.fromEdit() || focus == dialog_.toEdit(), QStringLiteral("focus"));
        return focus == dialog_.fromEdit() ? Outcome::BadFrom : Outcome::BadTo;
    }

    FuzzApp& app_;
    MainWindow& window_;
    PrintRangeDialog& dialog_;
};

} // namespace

FUZZ_INITIALIZE(FuzzApp::instance())

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint32_t word = input.word32();
    // Mostly small files, where the end of the file is within a few digits' reach.
    const std::int32_t fileSize = (word & 0x80000000u) ? std::int32_t(word & 0x7FFFFFFF) : std::int32_t(word & 0xFFF);
    const std::int32_t pointer = std::int32_t(input.word32() % (std::uint32_t(fileSize) + 1));
    const QString from = input.textField();
    const QString to = input.textField();

    PrintRun run;
    run.checkDefaults(fileSize, pointer);
    run.check(from, to, fileSize);
    return 0;
}
