#pragma once

#include "cli/Command.h"

#include <vector>

// Every command the command line takes, in the order the help lists them.
// A new command is its own file and one row here.
const std::vector<Command>& Commands();
