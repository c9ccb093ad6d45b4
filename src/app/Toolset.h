#pragma once

#include "Platform.h"

#include <QString>
#include <cstdint>

// Beeps (the default sound for a warning, the exclamation sound for an
// error), then shows the text in a modal box with one OK button.
void Alert(const QString& text, AlertKind kind = AlertKind::Warning);

// The size in bytes of the named file, opened and closed again on its own.
std::int32_t FileSizeOf(const QString& name);

// The line printer: dump lines go to PrintLine while a print runs.
class KestPrinter {
public:
    virtual ~KestPrinter();
    void PrintLine(const QString& line);
};
