#pragma once

// Values in the text their owners save and read back.

#include <gtest/gtest.h>

#include <string>

#include "runtime/memstream.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"

namespace qel {

// The value's blocks as its owner saves them.
inline std::string saved(Container* value) {
    MemStream* out = MemStream::new_();
    value->saveToLevel(out, 1);
    std::string text = out->readBuffer() ? out->readBuffer() : "";
    out->free();
    return text;
}

// A new value of the type read from the blocks of text as its owner reads them.
inline Container* readValue(const char* type, const std::string& blocks) {
    Container* value = Container::ofTypeStr(type);
    MemStream* in = MemStream::new_()->readFromMemory(sc_strdup(("(value " + blocks + ")").c_str()));
    in->nextKey();
    const Raised r = raised([&] { value->getFrom(in); });
    in->free();
    EXPECT_EQ(r.code, 0) << r.message;
    return value;
}

}  // namespace qel
