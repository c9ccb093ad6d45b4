// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "cli/Commands.h"

#include "cli/ApplyCommand.h"
#include "cli/ChecksumCommand.h"
#include "cli/CompareCommand.h"
#include "cli/DumpCommand.h"
#include "cli/FindCommand.h"
#include "cli/HistoryCommand.h"
#include "cli/OpenAtCommand.h"
#include "cli/PatchCommand.h"
#include "cli/PutBackCommand.h"

const std::vector<Command>& Commands()
{
    static const std::vector<Command> commands{
        HistoryCommand(), DumpCommand(), FindCommand(), PatchCommand(), PutBackCommand(), ChecksumCommand(),
        CompareCommand(), ApplyCommand(), OpenAtCommand(),
    };
    return commands;
}
