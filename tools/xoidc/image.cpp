/*
 * Turns an image specifier text into packed byte records. compileImage cuts the text at its
 * commas, gives each part to a fresh ItemReader and packs the Item it fills behind a three-byte
 * header. The reader runs a small state machine over the part: numeric items stay in its loop to
 * the end, while literals, repeated letters and single letters leave it early through their own
 * methods. An item has to use up its whole part, and one bad item fails the whole specifier, so no
 * partial image comes back.
 */
#include "tools/xoidc/image.h"

#include <array>
#include <cctype>
#include <string>

#include "runtime/asciichar.h"
#include "tools/xoidc/bytes.h"

namespace qel::xoidc {

namespace {

// Counts bytes of packed records, not items: six 16-byte records take 96 bytes and a seventh is
// refused. The limit also keeps the item count well within its single byte.
constexpr int kMaxRecords = 100;
constexpr int kMaxDigitCount = 16;

// The head is laid out as the record itself: bytes 0-1 size, 2-3 width, 4 kind, 10-11 repeat count
// or literal length, 12 and 13 digit counts. A literal keeps the first 14 bytes of it.
struct Item {
    std::array<std::uint8_t, 16> head{};
    std::string literal;
    bool isLiteral = false;
    int width = -1;
};

enum class State { Start, Sign, Integer, Radix, Fraction, Exponent, Done };

// Reads one comma-free item (blanks outside quotes already removed); false when invalid.
class ItemReader {
public:
    explicit ItemReader(std::string_view text) : t_(text) {}

    bool read(Item& item) {
        if (t_.empty()) return false;
        State state = State::Start;
        // A number that has been read but not yet used, or -1. Whatever uses it sets it back to
        // -1, so a number left over at the end, as in "D3", fails the item.
        int count = -1;
        int integer = 0, fraction = 0;
        char radix = 0, sign = 0, fill = 0, exponent = 0;
        while (i_ < t_.size()) {
            const char c = t_[i_];
            if (state == State::Done) return false;
            if (isAsciiDigit(c)) {
                if (count >= 0) return false;
                count = 0;
                // Stopping once count reaches 100000 keeps it at 999999 or below, so the int can't
                // overflow; a digit still waiting after that fails the item.
                while (i_ < t_.size() && isAsciiDigit(t_[i_]) && count < 100000)
                    count = count * 10 + (t_[i_++] - '0');
                if (i_ < t_.size() && isAsciiDigit(t_[i_])) return false;
                continue;
            }
            // Has to come before the D branch, which would take the first letter of "3DIGITS" as a
            // digit position and then fail on the I.
            if (t_.substr(i_, 6) == "DIGITS" && state == State::Start && count >= 0) {
                const int digits = std::min(count, kMaxDigitCount);
                set(item, 'D', digits + 1);
                item.head[5] = '.';
                item.head[12] = static_cast<std::uint8_t>(digits);
                i_ += 6;
                count = -1;
                state = State::Done;
                continue;
            }
            if ((c == 'S' || c == 'M') && state == State::Start && count < 0) {
                sign = c;
                state = State::Sign;
                ++i_;
                continue;
            }
            if (c == 'D' || c == 'Z' || c == '*') {
                // After the radix D alone is accepted; Z and * fall through to the state check
                // below and fail.
                if (state == State::Radix && c == 'D') {
                    fraction = run(c, count);
                    count = -1;
                    state = State::Fraction;
                    continue;
                }
                if (state != State::Start && state != State::Sign) return false;
                fill = c;
                integer = run(c, count);
                count = -1;
                state = State::Integer;
                continue;
            }
            if (c == '.' || c == 'R') {
                if (count >= 0 || (state != State::Start && state != State::Sign && state != State::Integer))
                    return false;
                radix = c == '.' ? '.' : ',';
                state = State::Radix;
                ++i_;
                continue;
            }
            if (c == 'E' && (state == State::Integer || state == State::Radix || state == State::Fraction)) {
                if (count >= 0) return false;
                ++i_;
                exponent = 'E';
                if (i_ < t_.size() && t_[i_] == 'S') {
                    ++i_;
                    int zeds = 0;
                    while (i_ < t_.size() && t_[i_] == 'Z' && zeds < 3) ++zeds, ++i_;
                    if (zeds == 0) return false;
                    exponent = static_cast<char>('E' + zeds);
                }
                state = State::Exponent;
                continue;
            }
            // Past this point a pending count is good only for a repeatable letter: "3X" is read,
            // while "3K" or a counted literal fails.
            if (state != State::Start || count >= 0) {
                if (state == State::Start && repeatable(c)) return readRepeated(item, count);
                return false;
            }
            if (c == '"') return readLiteral(item);
            if (repeatable(c)) return readRepeated(item, count);
            return readSingle(item);
        }
        if (count >= 0) return false;
        if (state == State::Done) return true;
        // A radix needs digits on at least one side: "D." and ".DD" pass, "." does not.
        if (state == State::Radix && integer == 0) return false;
        set(item, 'N', 0);
        item.head[5] = static_cast<std::uint8_t>(radix);
        item.head[6] = static_cast<std::uint8_t>(sign);
        item.head[7] = static_cast<std::uint8_t>(fill);
        item.head[8] = static_cast<std::uint8_t>(exponent);
        item.head[12] = static_cast<std::uint8_t>(std::min(integer, 255));
        item.head[13] = static_cast<std::uint8_t>(std::min(fraction, 255));
        // For "D.DDESZZ" this adds 1 for the radix, 1 integer and 2 fraction digits, then 4 for
        // exponent G, giving 8.
        int width = (radix != 0 ? 1 : 0) + (sign != 0 ? 1 : 0) + integer + fraction;
        width += exponent == 'E' || exponent == 'G' ? 4 : exponent == 'F' ? 3 : exponent == 'H' ? 5 : 0;
        item.width = width;
        putU16(item.head.data() + 2, static_cast<std::uint16_t>(width));
        return true;
    }

private:
    static bool repeatable(char c) {
        return c == 'A' || c == 'X' || c == '/' || c == '@' || c == 'L' || c == 'b' || c == 'h' || c == 'o';
    }

    static void set(Item& item, char kind, int width) {
        item.head[4] = static_cast<std::uint8_t>(kind);
        item.width = width;
        putU16(item.head.data() + 2, static_cast<std::uint16_t>(width));
    }

    // A run of the character c after an optional count: 3D and DDD both give 3.
    int run(char c, int count) {
        int n = count >= 0 ? count : 1;
        for (++i_; i_ < t_.size() && t_[i_] == c; ++i_) ++n;
        return n;
    }

    bool atEnd() const { return i_ == t_.size(); }

    bool readRepeated(Item& item, int count) {
        const char c = t_[i_];
        const int n = run(c, count);
        // Storing 16 for h keeps it apart from the letter h that readSingle stores for "-H".
        const char kind = c == 'b' ? 2 : c == 'h' ? 16 : c == 'o' ? 8 : c;
        set(item, kind, n);
        putU16(item.head.data() + 10, static_cast<std::uint16_t>(n));
        return atEnd();
    }

    bool readLiteral(Item& item) {
        const std::size_t close = t_.find('"', i_ + 1);
        if (close == std::string_view::npos) return false;
        item.literal = std::string(t_.substr(i_ + 1, close - i_ - 1));
        item.isLiteral = true;
        const int n = static_cast<int>(item.literal.size());
        set(item, 'S', n);
        putU16(item.head.data() + 10, static_cast<std::uint16_t>(n));
        i_ = close + 1;
        return atEnd();
    }

    bool readSingle(Item& item) {
        char c = t_[i_++];
        // "-H" and "-K" become h and k here. A bare h doesn't reach this method, because read()
        // takes it as a repeatable letter, and a minus without H or K stays a kind of its own.
        if (c == '-' && i_ < t_.size() && (t_[i_] == 'H' || t_[i_] == 'K')) c = static_cast<char>(std::tolower(t_[i_++]));
        static constexpr std::string_view kSingles = "#%+-BHKWYhk";
        if (kSingles.find(c) == std::string_view::npos) return false;
        set(item, c, -1);
        if (c == 'H' || c == 'h') item.head[5] = ',';
        if (c == 'K' || c == 'k') item.head[5] = '.';
        return atEnd();
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

// The items of the text, split at commas outside quotes, blanks outside quotes dropped.
std::vector<std::string> splitItems(std::string_view text) {
    // Starting with one empty item means that a doubled or trailing comma leaves an empty string,
    // which the reader rejects.
    std::vector<std::string> items(1);
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == ',') {
            items.emplace_back();
        } else if (quoted || c != ' ') {
            items.back() += c;
        }
    }
    return items;
}

}  // namespace

std::optional<Image> compileImage(std::string_view text) {
    if (text.empty()) return std::nullopt;
    Image image;
    std::vector<std::uint8_t> records;
    int count = 0;
    for (const std::string& part : splitItems(text)) {
        Item item;
        putU16(item.head.data() + 2, 0xFFFF);
        if (!ItemReader(part).read(item)) return std::nullopt;
        // A literal takes 14 head bytes, its text and a closing zero; "abc" makes 18.
        const int size = item.isLiteral ? 15 + static_cast<int>(item.literal.size()) : 16;
        if (static_cast<int>(records.size()) + size > kMaxRecords) return std::nullopt;
        putU16(item.head.data(), static_cast<std::uint16_t>(size));
        if (item.isLiteral) {
            records.insert(records.end(), item.head.begin(), item.head.begin() + 14);
            records.insert(records.end(), item.literal.begin(), item.literal.end());
            records.push_back(0);
        } else {
            records.insert(records.end(), item.head.begin(), item.head.end());
        }
        // The first item sets the width outright, since image.width starts at -1 and would
        // otherwise hold the sum at -1. After that a single unfixed item makes the total -1 for
        // good.
        image.width = count == 0 ? item.width : (image.width < 0 || item.width < 0 ? -1 : image.width + item.width);
        ++count;
    }
    image.bytes.resize(3);
    putU16(image.bytes.data(), static_cast<std::uint16_t>(records.size()));
    image.bytes[2] = static_cast<std::uint8_t>(count);
    image.bytes.insert(image.bytes.end(), records.begin(), records.end());
    return image;
}

}  // namespace qel::xoidc
