/*
 * Writes numbers and text into compiled output with the low byte first. The put functions
 * overwrite bytes that already exist, and Bytes grows its buffer and then uses them to fill the
 * new space.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace qel::xoidc {

// Little-endian stores into compiled records.
inline void putU16(std::uint8_t* at, std::uint16_t v) {
    // Shifting the value keeps the layout the same whatever the host's byte order: 300 is stored
    // as 44, 1.
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void putU32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void putF64(std::uint8_t* at, double d) {
    std::uint64_t v;
    // Copies the bit pattern of the double, not its value converted to an integer.
    std::memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A growing byte buffer: code, pools and whole files.
class Bytes {
public:
    std::size_t size() const { return b_.size(); }
    // Meant for changing bytes already written. The pointer is lost once the buffer grows, so keep
    // the position and ask again.
    std::uint8_t* at(std::size_t pos) { return b_.data() + pos; }
    const std::vector<std::uint8_t>& data() const { return b_; }
    std::vector<std::uint8_t>& data() { return b_; }

    void u8(std::uint8_t v) { b_.push_back(v); }
    void u16(std::uint16_t v) {
        b_.resize(b_.size() + 2);
        putU16(b_.data() + b_.size() - 2, v);
    }
    void u32(std::uint32_t v) {
        b_.resize(b_.size() + 4);
        putU32(b_.data() + b_.size() - 4, v);
    }
    void f64(double v) {
        b_.resize(b_.size() + 8);
        putF64(b_.data() + b_.size() - 8, v);
    }
    // The text and its NUL.
    void text(std::string_view t) {
        b_.insert(b_.end(), t.begin(), t.end());
        b_.push_back(0);
    }
    void raw(const std::vector<std::uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }
    void zeros(std::size_t n) { b_.resize(b_.size() + n, 0); }

private:
    std::vector<std::uint8_t> b_;
};

}  // namespace qel::xoidc
