#pragma once

#include "platform/Platform.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <memory>

class PagePrinter;

// Beeps (the default sound for a warning, the exclamation sound for an
// error), then shows the text in a modal box with one OK button.
void Alert(const QString& text, AlertKind kind = AlertKind::Warning);

// "File size: 1234 (000004D2)": the size in decimal and as 8 hexadecimal digits.
QString SizeText(std::int32_t fileSize);

// Asks for a hexadecimal address with the "Go to" input box. Returns it when
// it lies between 0 and fileSize, both included; otherwise warns
// ("Invalid file address!" or "Attempting to read beyond EOF...") and
// returns nothing, as it does when the box is cancelled.
std::optional<std::int32_t> AskSeekAddress(std::int32_t fileSize);

// Puts the typed characters into `bytes` where they differ from the ones
// shown: a character the user left alone keeps its byte's raw value, since
// "." may stand for any byte the display table cannot show. Compares and
// writes min(typed, shown, count) positions. Returns the position of the
// first changed character that has no Windows-1252 byte, and then leaves
// `bytes` untouched; -1 when all went in.
int ApplyTypedCharacters(const QString& typed, const QString& shown, std::uint8_t* bytes, int count);

// The size in bytes of the named file, opened and closed again on its own.
std::int32_t FileSizeOf(const QString& name);

// The line printer: prints lines of text one below the other in a fixed-pitch
// font between margins, and begins a new page when a page is full.
// Constructing one begins the job on the given page printer; destroying it
// ends the job. Lines count from 0 at the top of the printable area, pixels
// are the printer's device pixels.
class KestPrinter {
public:
    explicit KestPrinter(std::unique_ptr<PagePrinter> printer);
    virtual ~KestPrinter();

    KestPrinter(const KestPrinter&) = delete;
    KestPrinter& operator=(const KestPrinter&) = delete;

    std::int32_t CurrentLine = 0;  // the line the next PrintLine prints on
    std::int32_t FirstLine = 0;    // first line used on every page
    std::int32_t LineHeight = 0;   // pixels from one line to the next
    std::int32_t LinesPerPage = 0; // whole lines in the printable height
    std::int32_t CharWidth = 0;    // pixels per character
    std::int32_t CharsPerLine = 0; // characters between the left and right margins
    std::int32_t PageColumns = 0;  // whole characters in the printable width
    std::int32_t LastLine = 0;     // last line used on every page
    std::int32_t BottomMargin = 0; // lines
    std::int32_t RightMargin = 0;  // characters
    std::int32_t LeftMargin = 0;   // characters
    std::int32_t TopMargin = 0;    // lines

    void SetMargins(std::int32_t Top, std::int32_t Bottom, std::int32_t Left, std::int32_t Right);
    void SetFontSize(std::int32_t Size);
    void PrintLine(const QString& Line);
    void NewPage();
    void SetLine(std::int32_t Line);
    void Recalculate();

private:
    std::unique_ptr<PagePrinter> Printer;
};
