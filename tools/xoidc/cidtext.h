#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel::xoidc {

// A compiled driver file that cannot be read: too short, a count or offset outside it.
class CidTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The compiled driver file as text for people: the header, then every record with its
// fields by name, action code in hexadecimal. Every offset and count is checked against
// the file first.
std::string cidText(const std::vector<std::uint8_t>& file);

}  // namespace qel::xoidc
