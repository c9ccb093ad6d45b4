// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include "core/compare/Comparison.h"
#include "rtl/UntypedFile.h"

#include <QString>
#include <cstdint>
#include <memory>

// The two files of a comparison as the window's thread reads them (the
// next difference, the other file's dump lines, Take theirs): each through a
// read-only descriptor of its own, whatever the run's mode, so that nothing
// here can write or move the open file's position.
class ComparedFiles {
public:
    // Opens the open file again by `mineName`, which must still lead to the
    // file of `mineIdentity`, and the other file `theirName`; throws the
    // file's error.
    ComparedFiles(const QString& mineName, rtl::FileIdentity mineIdentity, const QString& theirName);
    ComparedFiles(const ComparedFiles&) = delete;
    ComparedFiles& operator=(const ComparedFiles&) = delete;

    rtl::FileReader& mine() { return mine_; }
    rtl::FileReader& theirs() { return theirs_; }
    const rtl::FileReader& mine() const { return mine_; }
    const rtl::FileReader& theirs() const { return theirs_; }
    std::int64_t mineSize() const { return mineSize_; }
    std::int64_t theirSize() const { return theirSize_; }
    // Both names lead to one file: there is nothing to compare.
    bool same() const { return SameFile(mine_, theirs_); }

private:
    rtl::UntypedFile mine_, theirs_;
    std::int64_t mineSize_ = 0, theirSize_ = 0;
};

// A comparison that is open: its files, shared by whatever reads them (a
// command still running keeps them open after the comparison has ended),
// and what is compared.
struct OpenComparison {
    std::shared_ptr<ComparedFiles> files;
    CompareSpan span;
};
