#pragma once

// One line of a table's diagnostic listing, built piece by piece and handed to a
// text sink that answers print:.

#include <cstddef>

namespace qel {

class Object;

class ListingLine {
public:
    // Appends printf-formatted text; what does not fit is cut.
    [[gnu::format(printf, 2, 3)]] ListingLine& append(const char* fmt, ...);
    // Sends the line with its line break to the sink and starts a new one.
    void printOn(Object* sink);

private:
    char text_[320] = {};
    std::size_t length_ = 0;
};

}  // namespace qel
