/*
 * Turns each message into one printable line and keeps the newest lines within a byte budget.
 * add() stamps the line with the seconds since the transcript was constructed, escapes the payload
 * and appends it; trim() then drops lines from the front. bytes_ has to equal the lengths of the
 * held lines plus one each for the newline text() writes.
 */
#include "tools/qelsim/transcript.h"

#include <cstdio>

namespace qel::qelsim {

std::string escaped(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c >= ' ' && c < 127) {
                out += c;
            } else {
                // Backslash, x, two digits and the terminator fill the five bytes. Without the
                // cast, a signed char of 0xB5 would widen to FFFFFFB5 and be cut to \xFF.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                out += hex;
            }
        }
    }
    return out;
}

void Transcript::add(std::string_view transport, std::string_view instrument, std::string_view direction,
                     std::string_view flags, std::string_view bytes) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.6f", seconds);
    std::string line = stamp;
    for (std::string_view field : {transport, instrument, direction, flags.empty() ? std::string_view("-") : flags})
        (line += ' ') += field;
    line += " \"" + escaped(bytes) + "\"";
    bytes_ += line.size() + 1;
    lines_.push_back(std::move(line));
    trim();
}

void Transcript::setLimit(std::size_t bytes) {
    limit_ = bytes;
    trim();
}

void Transcript::trim() {
    // A line longer than the whole limit goes too, even the one just added.
    while (bytes_ > limit_ && !lines_.empty()) {
        bytes_ -= lines_.front().size() + 1;
        lines_.pop_front();
    }
}

std::string Transcript::text() const {
    std::string out;
    for (const std::string& line : lines_) out += line + '\n';
    return out;
}

}  // namespace qel::qelsim
