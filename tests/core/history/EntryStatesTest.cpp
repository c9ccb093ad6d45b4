// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
// What became of each write of a history, and which writes an undo and the
// History dialog's Put back take back: put-backs pair with the writes they
// took back, redo included, over the file's bytes as they are.
#include "core/history/EntryStates.h"

#include "rtl/UntypedFile.h"
#include "support/Files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One history entry in short form. The bytes are given as C strings, so they cannot hold a zero
// byte.
struct Write {
    std::int64_t address;
    const char* before;
    const char* after;
    bool putBack = false;
};

struct Case {
    const char* name;
    const char* file; // its bytes now
    std::vector<Write> writes;
    std::vector<const char*> states; // oldest first; "put back by N" names the entry
    std::vector<std::size_t> undo;   // the undo plan for every write, newest first
    std::size_t from;
    std::vector<std::size_t> backToBefore; // the dialog's plan from `from`
};

// Keeps the order of the writes, oldest first, so an entry's index is the number used in states,
// undo and backToBefore.
std::vector<HistoryEntry> entriesOf(const Case& c)
{
    std::vector<HistoryEntry> entries;
    for (const Write& w : c.writes) {
        HistoryEntry e;
        e.address = w.address;
        e.before = w.before;
        e.after = w.after;
        // The command text is all that marks an entry as a put-back here; its address and bytes
        // look like those of an ordinary write.
        e.command = w.putBack ? QStringLiteral("Put-back") : QStringLiteral("Edit");
        entries.push_back(e);
    }
    return entries;
}

std::string stateOf(const EntryState& state)
{
    // Being put back goes before the state of the write itself, so a case can expect only one of
    // the two for an entry.
    if (state.putBackBy) return "put back by " + std::to_string(*state.putBackBy);
    switch (state.write) {
    case WriteState::Written: return "written";
    case WriteState::NotWritten: return "not written";
    case WriteState::PartlyWritten: return "partly written";
    case WriteState::ChangedSince: return "changed since";
    }
    return {};
}

// A state follows from the file's bytes now. In the torn case address 1 holds "YC": the Y is from
// before the put-back and the C from after it, so it is partly written and its write still counts
// as written. With "QR" there, neither side matches and the put-back is changed since.
const Case Cases[] = {
    {"three writes, none put back", "AYCDEF", {{1, "B", "Y"}, {2, "Z", "C"}, {3, "X", "D"}},
     {"written", "written", "written"}, {2, 1, 0}, 1, {2, 1}},
    {"the newest undone: the next undo is the one before", "AYCDEF",
     {{1, "B", "Y"}, {3, "X", "D"}, {3, "D", "X", true}, {3, "X", "D"}},
     {"written", "put back by 2", "written", "written"}, {3, 0}, 0, {3, 0}},
    {"an undo and its write, both newer than the row chosen, are left out", "AYCXEF",
     {{1, "B", "Y"}, {3, "X", "D"}, {3, "D", "X", true}},
     {"written", "put back by 2", "written"}, {0}, 0, {0}},
    {"an undo of an older write, chosen, writes it again", "ABCXEF",
     {{1, "B", "Y"}, {3, "X", "D"}, {3, "D", "X", true}, {1, "Y", "B", true}},
     {"put back by 3", "put back by 2", "written", "written"}, {}, 2, {3, 2}},
    {"a redo puts the write back in effect", "AYCDEF",
     {{1, "B", "Y"}, {1, "Y", "B", true}, {1, "B", "Y", true}},
     {"written", "put back by 2", "written"}, {0}, 2, {2}},
    {"undo after undo walks back", "ABCDEF",
     {{1, "B", "Y"}, {3, "D", "X"}, {3, "X", "D", true}, {1, "Y", "B", true}},
     {"put back by 3", "put back by 2", "written", "written"}, {}, 0, {}},
    {"a write never made is left out", "AYCDEF", {{1, "B", "Y"}, {3, "D", "X"}},
     {"written", "not written"}, {0}, 1, {}},
    {"a put-back over bytes changed since took its write back all the same", "AQRDEF",
     {{1, "BC", "YZ"}, {1, "YZ", "BC", true}},
     {"put back by 1", "changed since"}, {}, 1, {1}},
    {"a torn put-back leaves its write to be put back whole", "AYCDEF", {{1, "BC", "YZ"}, {1, "YZ", "BC", true}},
     {"written", "partly written"}, {0}, 0, {1, 0}},
};

TEST(EntryStatesTest, PutBacksPairWithTheWritesTheyTookBack)
{
    QTemporaryDir dir;
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("file"));
        ASSERT_TRUE(WriteFile(path, c.file));
        rtl::UntypedFile file;
        file.open(path, rtl::FileAccess::ReadOnly);
        const std::vector<HistoryEntry> entries = entriesOf(c);
        // Gives one state per entry in the same order. Both plans below take the two lists
        // together, so they must come from the same history.
        const std::vector<EntryState> states = EntryStates(file, file.size(), entries);
        std::vector<std::string> shown;
        for (const EntryState& s : states) shown.push_back(stateOf(s));
        EXPECT_EQ(shown, std::vector<std::string>(c.states.begin(), c.states.end()));
        // The last argument limits how many writes to take back. The plan can be shorter, as a
        // put-back and the write it took back are both left out.
        EXPECT_EQ(UndoPlan(entries, states, entries.size()), c.undo);
        // A limit of 1 must give the first step of the full plan. The min keeps the range valid
        // when that plan is empty.
        EXPECT_EQ(UndoPlan(entries, states, 1),
                  std::vector<std::size_t>(c.undo.begin(), c.undo.begin() + std::min<std::size_t>(1, c.undo.size())));
        // The chosen row is included. A pair is left out only if both its entries are in the
        // range: from row 0 entries 1 and 2 cancel out, but from row 2 the put-backs 2 and 3 of
        // the older writes 1 and 0 are both taken back.
        EXPECT_EQ(BackToBeforePlan(entries, states, c.from), c.backToBefore);
    }
}

} // namespace
