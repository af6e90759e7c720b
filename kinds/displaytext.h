#pragma once

// The text the display kinds keep for what they show: a value's elements formatted one
// to a line, so that a run's result can be read with no window.

#include <string>
#include <vector>

namespace qel {

class Container;
class Formatter;

// The characters of a line of the text displays keep: a view's width is the view's.
inline constexpr int displayTextWidth = 80;

// A display's number format: its own formatter, owned, or the shared default.
class DisplayFormat {
public:
    DisplayFormat() = default;
    DisplayFormat(const DisplayFormat&) = delete;
    DisplayFormat& operator=(const DisplayFormat&) = delete;
    ~DisplayFormat() { set(nullptr); }

    Formatter* get() const;
    bool isOwn() const { return own_ != nullptr; }
    // Takes the formatter; nil goes back to the default.
    void set(Formatter* format);

private:
    Formatter* own_ = nullptr;
};

// One line per element (a scalar is one line), each formatted for `width` characters.
// With labels, an array's lines start with the element's indices: "[1]: 2.5",
// "[0,2]: 7". A record element may take several lines.
std::vector<std::string> displayLines(Container* value, Formatter* format, int width, bool labels);

}  // namespace qel
