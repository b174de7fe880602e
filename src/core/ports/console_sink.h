// Where console output is rendered: the chat view of the main window, or a recorder in tests.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarvel {

// Colours are 0x00BBGGRR, as the stored settings and scripts use them.
using Color = uint32_t;

class ConsoleSink {
  public:
    virtual ~ConsoleSink() = default;
    // Appends 8-bit text (Windows-1252 or UTF-8 bytes; "\r\n" separates lines) in one colour and size.
    virtual void append(std::string_view text, Color color, int fontSize) = 0;
    // Removes everything up to and including the first line break.
    virtual void deleteFirstLine() = 0;
    virtual void clear() = 0;
    // Sets the font size of all text already shown.
    virtual void setFontSize(int points) = 0;
    // Bracket a change so the view repaints once.
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
};

}  // namespace quarvel
