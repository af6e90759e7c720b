// Compiled drivers read into records: the example drivers, saved-state slots, the array
// areas' sizes, and damaged files refused whole.

#include "instio/cidimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <functional>

#include "instio/tests/driverfiles.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

namespace comp = cid::component;

class CidImageTest : public DriverFileTest {};

TEST_F(CidImageTest, ReadsTheVoltmeterDriver) {
    const CidImage img = CidImage::read(compiledExample("dmm"), "dvm");
    std::vector<std::string> names;
    for (int ord : img.componentChain()) names.push_back(img.componentName(ord));
    EXPECT_EQ(names, (std::vector<std::string>{"VRANGE", "TRIGSRC", "READING", "ERRNUM", "RESETTING", "MEASURE"}));
    // The ordinal is not the place in the chain: READING is third there but has ordinal 6, because
    // action lists take ordinals from the same range. A result of 0 means not found, as record 0
    // is the header.
    EXPECT_EQ(img.findComponent("READING"), 6);
    EXPECT_EQ(img.findComponent("reading"), 0);  // names are exact
    // Panels have negative ordinals, so 0 can stand for no such panel, even when the name belongs
    // to a component.
    EXPECT_EQ(img.findPanel("DMM"), -1);
    EXPECT_EQ(img.findPanel("READING"), 0);
    EXPECT_EQ(img.valueNames(1), (std::vector<std::string>{"R100MV", "R1V", "R10V", "R100V"}));
    EXPECT_EQ(img.setting(cid::header::kInitialize), 10);
    EXPECT_EQ(img.setting(cid::header::kError), 8);
    // Every component has a slot, saved or not: three 3-byte slots, one of 9, three of 3.
    std::vector<std::uint32_t> offsets;
    // Each offset is the sum of the slots before it: READING's 9 bytes start at 6, so ERRNUM
    // starts at 15, and the last slot's 3 bytes after 21 make the total of 24.
    for (int ord : img.componentChain()) offsets.push_back(img.savedOffset(ord));
    EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 3, 6, 15, 18, 21}));
    EXPECT_EQ(img.savedSize(), 24u);
    // What the reader writes into records: validity unset, a control's own ordinal.
    EXPECT_EQ(img.record(6)[comp::kAlways255], 0);
    // The field holds a position inside the record, that of its last four bytes, and not the
    // slot's offset in the saved state.
    EXPECT_EQ(cidU16(img.record(6).data() + comp::kSavedOffset), img.record(6).size() - 4);
    EXPECT_EQ(static_cast<std::int32_t>(cidU32(img.record(-2).data() + 28)), -2);
    EXPECT_EQ(img.slotCount(), img.negativeCount() + img.positiveCount() + 2);
}

TEST_F(CidImageTest, ReadsEveryExample) {
    for (const char* name : {"dmm", "source", "scope"}) {
        const std::vector<std::uint8_t> file = compiledExample(name);
        // The expectation sits inside raised() so that a refusal is reported with its message and
        // last information line.
        const Raised r = raised([&] { EXPECT_FALSE(CidImage::read(file, name).componentChain().empty()) << name; });
        EXPECT_EQ(r.code, 0) << name << ": " << r.message << " " << (errorInfoLines().empty() ? "" : errorInfoLines().back());
    }
}

TEST_F(CidImageTest, SlotsOfEveryType) {
    const CidImage img = CidImage::read(compileSource("slots", kSlotsSource), "dev");
    std::vector<std::uint32_t> offsets;
    for (int ord : img.componentChain()) offsets.push_back(img.savedOffset(ord));
    // The slots take 3, 9, 12 and 81 bytes. The last is 105 - 24 = 81, one byte more than the 80
    // of WAVE's array area.
    EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 3, 12, 24}));
    EXPECT_EQ(img.savedSize(), 105u);
    const int array = img.findComponent("WAVE");
    EXPECT_EQ(img.record(cidI16(img.record(array).data() + comp::kArrayArea)).size(), 80u);
}

TEST_F(CidImageTest, ArrayAreasGrowByTheDivisor) {
    std::vector<std::uint8_t> file = compileSource("slots", kSlotsSource);
    // The header record starts right after the preamble, so a setting's place in the file is
    // kPreambleSize plus its offset. With 3 here, the area of 80 bytes is made 80 * 4 + 1 = 321
    // bytes long when the file is read.
    cidPutU32(file.data() + cid::kPreambleSize + cid::header::kBlockSize, 3);
    const CidImage img = CidImage::read(file, "dev");
    const int array = img.findComponent("WAVE");
    EXPECT_EQ(img.record(cidI16(img.record(array).data() + comp::kArrayArea)).size(), 80u * 4 + 1);
}

TEST_F(CidImageTest, OlderRevisionReadsAlike) {
    std::vector<std::uint8_t> file = compiledExample("dmm");
    // Overwrites just the eight version bytes; the records stay as compiled, so the saved size
    // must still be 24.
    std::memcpy(file.data() + cid::kPreambleVersion, cid::kOlderVersion, 8);
    EXPECT_EQ(CidImage::read(file, "dvm").savedSize(), 24u);
}

TEST_F(CidImageTest, RefusesWhatIsNotACompiledDriver) {
    // The damage to the magic text and the emptied file raise 640 and quote what was found; a
    // wrong format or version raises 801. Changing byte 3 turns "Krm" into "Qrm" in the message.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"magic", [](auto& f) { f[3] = 'Q'; }, 640, "Mismatch error:  Expected 'Xo Krm CID', got 'Xo Qrm CID'"},
        {"format", [](auto& f) { f[cid::kPreambleFormat] = 4; }, 801,
         "Configuration error:  Cannot read ID file for device 'dvm'."},
        {"version", [](auto& f) { f[cid::kPreambleVersion + 2] = '1'; }, 801, "Configuration error:  Compiled ID out of date"},
        {"empty", [](auto& f) { f.clear(); }, 640, "Mismatch error:  Expected 'Xo Krm CID', got ''"},
    };
    const std::vector<std::uint8_t> whole = compiledExample("dmm");
    for (const Case& c : cases) {
        // Each row damages its own copy, so no row sees another's damage.
        std::vector<std::uint8_t> file = whole;
        c.damage(file);
        const Raised r = raised([&] { (void)CidImage::read(file, "dvm"); });
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        errClear();
    }
}

TEST_F(CidImageTest, RefusesDamagedRecords) {
    // Damages one field and expects one line of explanation. The second argument is where record
    // 1's body starts in the file; its ordinal is the two bytes before that, so 0xFFFF there reads
    // as -1. Links are checked for kind as well as range: 2 exists but is an action list, and 4
    // exists but is a component.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&, std::size_t body)> damage;
        const char* line;
    };
    const Case cases[] = {
        {"ordinal out of range", [](auto& f, std::size_t b) { cidPutU16(f.data() + b - 2, 900); },
         "record ordinal 900 is out of place"},
        {"ordinal of the wrong sign", [](auto& f, std::size_t b) { cidPutU16(f.data() + b - 2, 0xFFFF); },
         "record ordinal -1 is out of place"},
        {"name outside", [](auto& f, std::size_t b) { cidPutU16(f.data() + b + comp::kName, 0xFFF0); },
         "record 1 has a text outside it"},
        {"chain loops", [](auto& f, std::size_t b) { cidPutU16(f.data() + b + comp::kNext, 1); },
         "its chain of components loops"},
        {"next names an action list", [](auto& f, std::size_t b) { cidPutU16(f.data() + b + comp::kNext, 2); },
         "record 1 names no such component as 2"},
        {"set list names a component", [](auto& f, std::size_t b) { cidPutU16(f.data() + b + comp::kSetList, 4); },
         "record 1 names no such action list as 4"},
        {"value chain loops", [](auto& f, std::size_t b) {
             // A value begins with the offset of the next one inside the record. Writing the first
             // value's own offset there makes the chain come back to itself.
             const std::uint16_t first = cidU16(f.data() + b + comp::kValueNames);
             cidPutU16(f.data() + b + first, first);
         }, "component 1 has values that loop"},
        {"value outside", [](auto& f, std::size_t b) { cidPutU16(f.data() + b + comp::kValueNames, 0x7000); },
         "component 1 has a value outside it"},
        // A run writes the value and a trace's point count: neither may land on a link or a name.
        {"value over the current value", [](auto& f, std::size_t b) {
             // Starts the value inside the record but within its fixed fields, so a check against
             // the record's end alone would let it through.
             cidPutU16(f.data() + b + comp::kValueNames, comp::kMaxLength - 1);
         }, "component 1 has a value outside it"},
        {"trace information over the fixed fields", [](auto& f, std::size_t b) {
             cidPutU16(f.data() + b + comp::kTraceInfo, comp::kRows - 4);
         }, "component 1 has trace information outside it"},
        {"more records than sizes", [](auto& f, std::size_t) {
             cidPutU16(f.data() + cid::kPreambleSize + cid::header::kControls, 60);
         }, "it has more records than sizes"},
        {"fewer records than sizes", [](auto& f, std::size_t) {
             cidPutU16(f.data() + cid::kPreambleSize + cid::header::kControls, 1);
         }, "its record counts disagree with its size table"},
        {"initialize names no component", [](auto& f, std::size_t) {
             // The field lies in the header, so the complaint names record 0, and 2 is refused
             // because it is an action list.
             cidPutU16(f.data() + cid::kPreambleSize + cid::header::kInitialize, 2);
         }, "record 0 names no such component as 2"},
    };
    const std::vector<std::uint8_t> whole = compiledExample("dmm");
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = whole;
        c.damage(file, recordBody(file, 1));
        const Raised r = raised([&] { (void)CidImage::read(file, "dvm"); });
        EXPECT_EQ(r.code, 801) << c.what;
        // The message is the same for all these damages; the last information line is what tells
        // them apart.
        EXPECT_EQ(r.message, "Configuration error:  Cannot read ID file for device 'dvm'.") << c.what;
        const auto lines = errorInfoLines();
        EXPECT_FALSE(lines.empty()) << c.what;
        // The expectation above does not stop the test, and back() on an empty vector is
        // undefined.
        if (!lines.empty()) {
            EXPECT_EQ(lines.back(), std::string("This .cid file is damaged: ") + c.line + ".") << c.what;
        }
        errClear();
    }
}

TEST_F(CidImageTest, ArrayAreaTooSmallIsRefused) {
    std::vector<std::uint8_t> file = compileSource("slots", kSlotsSource);
    // The undamaged file is read first, both to learn WAVE's ordinal and to show that the file is
    // accepted before the change.
    const int wave = CidImage::read(file, "dev").findComponent("WAVE");
    // 3 x 5 reals need more than the 80 bytes of its area.
    cidPutU16(file.data() + recordBody(file, wave) + comp::kRows, 3);
    EXPECT_EQ(raisedCode([&] { (void)CidImage::read(file, "dev"); }), 801);
    EXPECT_EQ(errorInfoLines().back(), "This .cid file is damaged: component " + std::to_string(wave) + " has an array area too small for it.");
    errClear();
}

TEST_F(CidImageTest, EveryTruncationIsRefused) {
    const std::vector<std::uint8_t> whole = compiledExample("scope");
    // The whole file must be accepted first, so that the refusals below come from the cut. The
    // total is 3 + 2049 + 9 = 2061 bytes, the middle slot being one byte and 256 reals.
    ASSERT_EQ(CidImage::read(whole, "scope").savedSize(), 0u + 3 + (1 + 256 * 8) + 9);
    // Tries each length from 0 to one byte short of the whole. Losing the final byte must already
    // be refused, and no cut may raise a code other than 640 or 801.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        const int code = raisedCode([&] { (void)CidImage::read(part, "scope"); });
        EXPECT_TRUE(code == 640 || code == 801) << n;
        errClear();
    }
}

}  // namespace
}  // namespace qel
