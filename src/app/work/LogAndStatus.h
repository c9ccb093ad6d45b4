#pragma once

#include <QString>

// Where commands tell the user what they did: lines appended to the main
// window's log, and the text of its status bar.
class LogAndStatus {
public:
    virtual ~LogAndStatus() = default;
    virtual void addLine(const QString& text) = 0;
    virtual void showStatus(const QString& text) = 0;
};
