#include "instio/pnpaddress.h"

#include <cctype>
#include <cstdio>

namespace qel {

std::string getAddrString(int busType, int subAddress) {
    char text[64];
    switch (busType) {
    case 1:
        if (subAddress < 100) std::snprintf(text, sizeof text, "GPIB0::%d::INSTR", subAddress);
        else std::snprintf(text, sizeof text, "GPIB-VXI0::%d::INSTR", subAddress % 100 * 8);
        return text;
    case 3: return "ASRL0::INSTR";
    case 4: std::snprintf(text, sizeof text, "VXI0::%d::INSTR", subAddress); return text;
    default: return {};
    }
}

std::string removeLeading0(const std::string& text) {
    std::size_t at = text.find("::");
    if (at == std::string::npos) return text;
    std::string out = text.substr(0, at);
    while (at != std::string::npos) {
        out += "::";
        std::size_t field = at + 2;
        const std::size_t next = text.find("::", field);
        const std::size_t end = next == std::string::npos ? text.size() : next;
        while (field + 1 < end && text[field] == '0' && std::isdigit(static_cast<unsigned char>(text[field + 1]))) ++field;
        out += text.substr(field, end - field);
        at = next;
    }
    return out;
}

}  // namespace qel
