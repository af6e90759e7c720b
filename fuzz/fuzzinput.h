#pragma once

// What fuzz targets make of their input bytes for the readers they drive.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"

namespace qel {

// The pattern for mkstemp or mkdtemp of a temporary named after stem, under $TMPDIR as
// every temporary file of the system.
inline std::string tempPattern(const char* stem) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
}

// The text a reader of C texts sees: the bytes up to the first NUL.
inline std::string cTextOf(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    return bytes.c_str();
}

// Runs read over a stream of the body as a block, its key already taken; false when
// reading raised.
template <class Read>
bool readBlock(const std::string& body, Read read) {
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(("(block\n" + body + ")").c_str())));
    bool ok = true;
    escGuard(
        [&] {
            in->nextKey();
            read(in.get());
        },
        [&](int) {
            errClear();
            ok = false;
        });
    return ok;
}

}  // namespace qel
