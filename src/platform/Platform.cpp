// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#include "platform/Platform.h"

#include "rtl/Errors.h"

#include <cstdlib>
#include <cstdio>

namespace {
// Not owned: main() installs the address of a local object, which has to outlive every use made
// through CurrentPlatform().
Platform* installed = nullptr;
}

Platform& CurrentPlatform()
{
    if (!installed) {
        std::fputs("Tolvex: no platform installed\n", stderr);
        std::abort();
    }
    return *installed;
}

void InstallPlatform(Platform* platform)
{
    installed = platform;
}

// Keeps exceptions from unwinding into Qt's event code. An empty `command` throws
// std::bad_function_call, which is shown like other errors; an exception from showException()
// itself ends the program.
void RunGuarded(const std::function<void()>& command) noexcept
{
    try {
        command();
    } catch (const rtl::Exception& e) {
        CurrentPlatform().showException(e.message());
    } catch (const std::exception& e) {
        CurrentPlatform().showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        CurrentPlatform().showException(QStringLiteral("Erreur inconnue."));
    }
}
