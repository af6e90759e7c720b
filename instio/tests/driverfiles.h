#pragma once

// Test fixture: driver sources compiled by the driver compiler in a folder of its own,
// which is also the install folder the loader looks in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "instio/cidimage.h"
#include "instio/driverfile.h"
#include "runtime/errors.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {

const char* xoidcPath();
const char* driversDir();

// An Enum, a Real, a Text of at most 10 characters and a 2 x 5 Real Array.
inline constexpr const char* kSlotsSource =
    "REVISION 2.0;\n"
    "COMPONENT MODE; TYPE DISCRETE; VALUES A B C; INITIAL A; END COMPONENT;\n"
    "COMPONENT LEVEL; TYPE CONTINUOUS; INITIAL 1.5; END COMPONENT;\n"
    "COMPONENT LABEL; TYPE STRING 10; END COMPONENT;\n"
    "COMPONENT WAVE; TYPE RARRAY 2 5; END COMPONENT;\n";

// The driver message's number in a raised 810, 0 when nothing was raised.
inline int messageCode(const Raised& r) {
    return r.code == 0 ? 0 : std::atoi(r.message.c_str() + std::strlen("Instrument driver error "));
}

// Where a record sits in a compiled file: its entry in the size table and the start of its
// body, after its ordinal; a body of 0 when there is none.
struct RecordPlace {
    std::size_t sizeEntry = 0;
    std::size_t body = 0;
};
inline RecordPlace recordPlace(const std::vector<std::uint8_t>& file, int ordinal) {
    const std::uint8_t* h = file.data() + cid::kPreambleSize;
    const std::size_t records = cidU16(h + cid::header::kNegativeCount) + cidU16(h + cid::header::kPositiveCount);
    const std::size_t areasFrom = cidU16(h + cid::header::kComponents);
    const std::size_t areasTo = areasFrom + cidU16(h + cid::header::kArrayAreas);
    std::size_t at = cid::kPreambleSize + cid::kHeaderSize + 2 * records;
    for (std::size_t i = 0; i < records; ++i) {
        const std::size_t entry = cid::kPreambleSize + cid::kHeaderSize + 2 * i;
        if (cidI16(file.data() + at) == ordinal) return {entry, at + 2};
        const bool area = i >= areasFrom && i < areasTo;
        at += 2 + (area ? 0 : cidU16(file.data() + entry));
    }
    return {};
}
inline std::size_t recordBody(const std::vector<std::uint8_t>& file, int ordinal) {
    return recordPlace(file, ordinal).body;
}

// A Text component's area made to hold maxLength characters, its record lengthened as
// needed: a file the driver compiler, which stops at 32000, never writes.
inline void widenText(std::vector<std::uint8_t>& file, int ordinal, std::uint16_t maxLength) {
    const RecordPlace place = recordPlace(file, ordinal);
    const std::size_t size = cidU16(file.data() + place.sizeEntry);
    const std::size_t need = cidU16(file.data() + place.body + cid::component::kInitial) + std::size_t{maxLength} + 1;
    if (need > size) {
        file.insert(file.begin() + static_cast<std::ptrdiff_t>(place.body + size), need - size, 0);
        cidPutU16(file.data() + place.sizeEntry, static_cast<std::uint16_t>(need));
    }
    cidPutU16(file.data() + place.body + cid::component::kMaxLength, maxLength);
}

class DriverFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedInstall_ = installDir;
        installDir = sc_strdup(folder.path().c_str());
        std::filesystem::create_symlink(xoidcPath(), folder.file("xoidc"));
    }
    void TearDown() override {
        sc_free(installDir);
        installDir = savedInstall_;
        errClear();
    }

    static std::vector<std::uint8_t> bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string source(const std::string& name, const std::string& text) const { return folder.write(name + ".id", text); }
    std::string exampleSource(const std::string& name) const {
        std::ifstream in(std::string(driversDir()) + "/" + name + ".id", std::ios::binary);
        return source(name, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }
    std::vector<std::uint8_t> compileSource(const std::string& name, const std::string& text) {
        compileDriver(source(name, text), folder.file(name + ".cid"));
        return bytesOf(folder.file(name + ".cid"));
    }
    std::vector<std::uint8_t> compiledExample(const std::string& name) {
        compileDriver(exampleSource(name), folder.file(name + ".cid"));
        return bytesOf(folder.file(name + ".cid"));
    }
    TempFolder folder;

private:
    char* savedInstall_ = nullptr;
};

}  // namespace qel
