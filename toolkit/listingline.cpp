/*
 * Collects formatted pieces in a fixed buffer and sends them as one print: message.
 */
#include "toolkit/listingline.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/msgruntime.h"

namespace qel {

ListingLine& ListingLine::append(const char* fmt, ...) {
    const std::size_t room = sizeof text_ - length_;
    if (room <= 1) return *this;
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(text_ + length_, room, fmt, args);
    va_end(args);
    // vsnprintf returns the uncut length, so a cut piece counts as room - 1.
    if (n > 0) length_ += static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room - 1;
    return *this;
}

void ListingLine::printOn(Object* sink) {
    static const SelectorId print = msgInternSelector("print:")->id;
    // A full line, 319 characters, gives up its last one to the line break.
    if (length_ + 2 > sizeof text_) length_ = sizeof text_ - 2;
    text_[length_++] = '\n';
    text_[length_] = '\0';
    msgSend(sink, print, reinterpret_cast<Word>(text_));
    length_ = 0;
    text_[0] = '\0';
}

}  // namespace qel
