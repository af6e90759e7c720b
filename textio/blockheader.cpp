/*
 * Reads a binary block's header step by step, form character first and then the count that form
 * calls for, and raises 641 for a bad one.
 */
#include "textio/blockheader.h"

#include <cstdio>

#include "textio/iobuffer.h"

namespace qel {

char readBlockForm(IOBuffer& in) {
    char c = 0;
    do {
        in.readBytesIntoCount(&c, 1);
    } while (c != '#');
    in.readBytesIntoCount(&c, 1);
    return c;
}

std::int64_t readBlockCount(IOBuffer& in, char form) {
    if (form == 'A' || form == 'T') {
        unsigned char two[2];
        in.readBytesIntoCount(two, 2);
        // Bytes 1 and 2 give 258 when swapping is needed, else 513.
        return in.needSwap() ? two[0] << 8 | two[1] : two[1] << 8 | two[0];
    }
    char digits[9];
    // form must be a digit here, since digits holds nine characters.
    const int n = form - '0';
    in.readBytesIntoCount(digits, n);
    std::int64_t count = 0;
    for (int k = 0; k < n; ++k) {
        if (digits[k] < '0' || digits[k] > '9') badBlockForm(in, digits[k]);
        count = count * 10 + (digits[k] - '0');
    }
    return count;
}

void badBlockForm(const IOBuffer& in, char form) {
    char got[8];
    std::snprintf(got, sizeof got, "#%c", form);
    in.errorNumberWithStrWithStr(641, "binary block format ", got);
}

}  // namespace qel
