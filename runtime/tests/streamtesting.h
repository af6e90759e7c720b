#pragma once

// Helpers shared by the stream tests: what a body raised with its information lines,
// and streams over given texts.

#include <cstring>
#include <string>
#include <vector>

#include "runtime/memstream.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"

namespace qel::testing {

struct RaisedInfo : Raised {
    std::vector<std::string> info;
};

// What body raised and the information lines of that error; the error state is clear
// before and after.
template <class Body>
RaisedInfo raisedInfo(Body&& body) {
    errClear();
    RaisedInfo r;
    static_cast<Raised&>(r) = raised(body);
    r.info = errorInfoLines();
    errClear();
    return r;
}

// A new text from sc_malloc holding the bytes of s, for streams that take it over.
inline char* ownedText(const std::string& s) {
    char* text = static_cast<char*>(sc_malloc(s.size() + 1));
    std::memcpy(text, s.c_str(), s.size() + 1);
    return text;
}

// A memory stream reading s; the caller frees it.
inline MemStream* reading(const std::string& s) { return MemStream::new_()->readFromMemory(ownedText(s)); }

}  // namespace qel::testing
