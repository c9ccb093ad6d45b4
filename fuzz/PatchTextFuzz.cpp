// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// The "Edit file" dialog's hexadecimal and character texts, driven through
// the real dialog on an open file: select the type, type the text, "Patch
// file", then "Undo". Only the item's eight bytes may ever change.

#include "FuzzSupport.h"
#include "core/dump/DumpLine.h"
#include "app/edit/EditDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The item fills bytes 16 to 23, so sentinels stand on both sides of it (0 to 15 and 24 to 63) and
// a write that strays either way shows.
constexpr int FileSize = 64;
constexpr int ItemAt = 16;
constexpr char Sentinel = char(0xA5);
constexpr int HexType = 0;
constexpr int CharType = 1;

struct Expected {
    QString message; // empty: written
    // On a refusal this is the item as it was, since a refused text writes nothing.
    QByteArray item; // the item after "Patch file"
};

// The refusals are tested in a fixed order, length before digits: 17 digits are refused as odd, 18
// as too many, and only then is a bad digit looked for.
Expected expectHex(const QString& text, const QByteArray& item)
{
    const QString digits = AsciiUpper(text).remove(u' ');
    if (digits.size() % 2 != 0) return {QStringLiteral("Hexadecimal data must be of even length."), item};
    if (digits.size() > 16) return {QStringLiteral("Cannot patch more than 8 bytes at a time!"), item};
    // Bytes past the typed pairs keep their value: "41 42" replaces the first two and leaves the
    // other six.
    QByteArray out = item;
    for (qsizetype k = 0; k < digits.size() / 2; ++k) {
        const auto pair = ExpectedHex(digits.mid(2 * k, 2));
        // A bad pair refuses the whole text, so the pairs already put into `out` are dropped and
        // `item` is returned.
        if (!pair) return {QStringLiteral("Invalid data!"), item};
        out[k] = char(*pair);
    }
    return {QString(), out};
}

// The index of a character in the text is also the index of its byte in the item; a text shorter
// than eight leaves the remaining bytes alone.
Expected expectCharacters(const QString& text, const QString& shown, const QByteArray& item)
{
    if (text.size() > 8) return {QStringLiteral("Cannot patch more than 8 bytes at a time!"), item};
    QByteArray out = item;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character left as it was shown keeps its byte without being encoded, because the
        // display character need not have a Windows-1252 code that leads back to that byte.
        if (i < shown.size() && text[i] == shown[i]) continue;
        const auto code = ExpectedCp1252Byte(text[i]);
        if (!code) return {QStringLiteral("Cannot patch the character \"%1\": it has no Windows-1252 code.").arg(text[i]), item};
        out[i] = char(*code);
    }
    return {QString(), out};
}

QString showBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Holds only references to the one application, its window and its dialog, so the file and the
// dialog's state carry over between runs; `select` has to come before `patch`.
class PatchRun {
public:
    PatchRun() : app_(FuzzApp::instance()), window_(app_.mainWindow()), dialog_(*app_.windows->editDialog) {}

    // The file: sentinels around `item`; the dialog shown at the item, type selected.
    QString select(int type, const QByteArray& item)
    {
        app_.writeAt(ItemAt, item);
        // The dialog takes its item from the pointer, so the pointer is set before the showing;
        // reading the eight bytes then leaves it at 24.
        window_.file().movePointer(ItemAt);
        dialog_.onShow();
        dialog_.typeButton(std::size_t(type))->click();
        checkFile(item, ItemAt + 8, "after the selection");
        QString shown;
        for (char b : item) {
            // Each byte gives two digits and a blank, the last one included, so eight bytes show
            // as 24 characters.
            if (type == HexType) shown += QStringLiteral("%1 ").arg(std::uint8_t(b), 2, 16, QLatin1Char('0')).toUpper();
            else shown += TheDisplayTable()[std::uint8_t(b)];
        }
        FUZZ_CHECK(dialog_.valueEdit()->text() == shown, QStringLiteral("shows \"%1\", expected \"%2\"").arg(dialog_.valueEdit()->text(), shown));
        return shown;
    }

    // Types `typed` and presses "Patch file"; returns what the field held.
    QString patch(const QString& typed)
    {
        const QString text = app_.typeEditValue(typed);
        // Cleared just before the click, so that the messages and beeps examined later come from
        // this press alone.
        app_.platform.clearRecords();
        dialog_.patchButton()->click();
        return text;
    }

    // Emptiness is tested first and overrides `expected`: nine blanks typed as characters must
    // beep, although `expectCharacters` calls them too long.
    void checkOutcome(const QString& text, const Expected& expected, const QByteArray& before, const char* when)
    {
        const auto& platform = app_.platform;
        const QStringList messages = platform.messageTexts();
        if (ExpectedTrim(text).isEmpty()) {
            // An empty text: the exclamation beep, nothing else.
            FUZZ_CHECK(messages.isEmpty() && platform.beeps == std::vector<BeepKind>{BeepKind::Exclamation},
                       QStringLiteral("%1: empty \"%2\" gave %3").arg(when, text, messages.join(u'|')));
            checkFile(before, ItemAt + 8, when);
            FUZZ_CHECK(!dialog_.undoButton()->isEnabled(), QStringLiteral("Undo after an empty text"));
        } else if (!expected.message.isEmpty()) {
            FUZZ_CHECK(messages == QStringList{expected.message} && platform.messages.front().kind == AlertKind::Warning,
                       QStringLiteral("%1: \"%2\" gave [%3], expected [%4]").arg(when, text, messages.join(u'|'), expected.message));
            // A refusal leaves the pointer back at the start of the item, while an empty text or a
            // write leaves it behind the item.
            checkFile(before, ItemAt, when);
            FUZZ_CHECK(!dialog_.undoButton()->isEnabled(), QStringLiteral("Undo after a refusal"));
        } else {
            FUZZ_CHECK(messages.isEmpty(), QStringLiteral("%1: \"%2\" gave %3").arg(when, text, messages.join(u'|')));
            checkFile(expected.item, ItemAt + 8, when);
            FUZZ_CHECK(dialog_.undoButton()->isEnabled(), QStringLiteral("no Undo after a write"));
        }
    }

    void undo(const QByteArray& original)
    {
        // Nothing was written if the button is disabled; `checkOutcome` has already tested that
        // its state fits the outcome.
        if (!dialog_.undoButton()->isEnabled()) return;
        dialog_.undoButton()->click();
        checkFile(original, ItemAt, "after Undo");
    }

    // Sentinels outside the item, `item` in it, the size kept, the file
    // position on the pointer and the pointer at `pointer`.
    void checkFile(const QByteArray& item, int pointer, const char* when)
    {
        FUZZ_CHECK(app_.platform.exceptions.empty(), QString::fromLatin1(when) + u' ' + app_.platform.exceptions.front());
        const QByteArray bytes = app_.fileBytes();
        FUZZ_CHECK(bytes.size() == FileSize, QStringLiteral("%1: size %2").arg(when).arg(bytes.size()));
        for (int i = 0; i < FileSize; ++i) {
            if (i >= ItemAt && i < ItemAt + 8) continue;
            FUZZ_CHECK(bytes[i] == Sentinel, QStringLiteral("%1: byte %2 changed").arg(when).arg(i));
        }
        FUZZ_CHECK(bytes.mid(ItemAt, 8) == item,
                   QStringLiteral("%1: item %2, expected %3").arg(when, showBytes(bytes.mid(ItemAt, 8)), showBytes(item)));
        FUZZ_CHECK(window_.file().pointer() == pointer, QStringLiteral("%1: pointer %2, expected %3").arg(when).arg(window_.file().pointer()).arg(pointer));
        FUZZ_CHECK(window_.file().bytes().position() == window_.file().pointer(),
                   QStringLiteral("%1: position %2, pointer %3").arg(when).arg(window_.file().bytes().position()).arg(window_.file().pointer()));
    }

private:
    FuzzApp& app_;
    MainWindow& window_;
    EditDialog& dialog_;
};

} // namespace

// The file is opened once and serves every input; `select` rewrites only the item, so the
// sentinels must survive from one input to the next.
FUZZ_INITIALIZE(FuzzApp::instance().openFile(QStringLiteral("patch.bin"), QByteArray(FileSize, Sentinel)))

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const int type = (input.byte() & 1) ? CharType : HexType;
    QByteArray item = input.bytes(8);
    // Short input gives fewer than eight bytes; zeros fill the item up, as the checks compare all
    // eight.
    item.append(QByteArray(8 - item.size(), '\0'));
    const QString typed = input.text();

    PatchRun run;
    const QString shown = run.select(type, item);
    const QString text = run.patch(typed);
    // Judged from what the field held, which `patch` returns, rather than from what was typed.
    const Expected expected = type == HexType ? expectHex(text, item) : expectCharacters(text, shown, item);
    run.checkOutcome(text, expected, item, "patch");
    run.undo(item);

    // What the dialog shows, patched unchanged, writes the same bytes.
    const QString again = run.select(type, expected.message.isEmpty() ? expected.item : item);
    // After the undo the file holds `item` again, so `select` above writes the patched bytes anew;
    // they serve as both the state before and the result expected.
    const QByteArray current = expected.message.isEmpty() ? expected.item : item;
    const QString same = run.patch(again);
    // Hexadecimal text comes to exactly 16 digits without its blanks, the most allowed. Characters
    // that all trim away take the empty branch, which expects the same bytes.
    run.checkOutcome(same, {QString(), current}, current, "shown text patched back");
    run.undo(current);
    return 0;
}
