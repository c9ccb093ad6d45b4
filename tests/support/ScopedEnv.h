// SPDX-License-Identifier: GPL-3.0-or-later
// Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstring>
#include <ctime>
#include <optional>

// Sets an environment variable for the scope, or unsets it when given no
// value, then puts back what it was. TZ takes effect at once both ways.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<QByteArray>& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        set(value);
    }
    ~ScopedEnv() { set(had_ ? std::optional<QByteArray>(old_) : std::nullopt); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
        if (std::strcmp(name_, "TZ") == 0) ::tzset();
    }

    const char* name_;
    bool had_;
    QByteArray old_;
};
