#include "instio/busdevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "runtime/errors.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "textio/iotranscodes.h"
#include "values/container.h"

namespace qel {

// A message-based interface with scripted answers: each answer ends with END, and a
// read also stops after ";" so that a message can arrive in pieces.
class LanTestDriver : public IODriver {
    QEL_CLASS(LanTestDriver, IODriver)
public:
    int busType() const override { return 4; }
    const char* typeStr() const override { return "VXI"; }
    const char* defaultName() const override { return "lan"; }
    using IODriver::channel;
    IODriver* channel(int code) override {
        channel_ = code;
        return this;
    }
    IODriver* capture(double) override {
        captured_ = true;
        return this;
    }
    IODriver* surrender() override {
        captured_ = false;
        return this;
    }
    void answer(const std::string& query, const std::string& reply) { answers_[query] = reply; }
    IODriver* writeDataLength(const void* bytes, int n) override {
        std::string message(static_cast<const char*>(bytes), static_cast<std::size_t>(n));
        if (!message.empty() && message.back() == '\n') message.pop_back();
        pending_ = answers_.count(message) ? answers_[message] : std::string();
        return this;
    }
    int readDataIntoCountTermReason(void* buffer, int n, int* reason) override {
        std::size_t take = std::min(pending_.size(), static_cast<std::size_t>(n));
        if (const std::size_t semi = pending_.find(';'); semi != std::string::npos && semi < take) take = semi + 1;
        std::memcpy(buffer, pending_.data(), take);
        pending_.erase(0, take);
        *reason = pending_.empty() ? 4 : take == static_cast<std::size_t>(n) ? 1 : 2;
        return static_cast<int>(take);
    }

private:
    std::map<std::string, std::string> answers_;
    std::string pending_;
};

class LanTestDevice : public BusDevice {
    QEL_CLASS(LanTestDevice, BusDevice)
public:
    int busType() const override { return 4; }
    const char* typeStr() const override { return "VXI"; }
    using BusDevice::channel;
    IOPath* channel(int code) override {
        auto* made = LanTestDriver::new_();
        made->channel(code);
        IODriver::atChannelPut(code, made);
        ioChannel(made);
        return this;
    }
};

QEL_DEFINE_CLASS(LanTestDriver, nullptr);
QEL_DEFINE_CLASS(LanTestDevice, nullptr);

namespace {

const std::string longData(8481, 'x');


class BusDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = LanTestDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(device, "dvm", 30);
        auto* lan = static_cast<LanTestDriver*>(device->driver());
        const std::string curve("#18\0\0\x3e\x80\0\0\xc1\x80", 11);
        for (const auto& [query, answer] : std::map<std::string, std::string>{
                 {"DEF?", "#15HELLO\n"}, {"IND?", "#0HELLO\n"}, {"INF?", "#IHELLO\n"},
                 {"AFORM?", "#A!!" + longData + "\n"}, {"TFORM?", "#T!!" + longData + "\n"},
                 {"JUNK?", "\x01junk" + curve + "\n"}, {"SHORT?", "#18\0\0\x3e\x80\n"},
                 {"HUGE?", "#9999999999\0\0\n"}, {"STR?", "\"A;\"\"B\"\n"}, {"OPEN?", "\"AB"}})
            lan->answer(query, answer);
        device->activate();
    }
    void TearDown() override {
        device->deactivate();
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
    }
    void ask(const char* message) {
        device->writeStrBytes(message);
        device->writeBufferContents(true);
    }
    LanTestDevice* device = nullptr;
};

TEST_F(BusDeviceTest, EveryBlockFormReadsItsBytes) {
    struct Case {
        const char* query;
        int encoding;
        bool consumeEOL;
        int raised;
        std::vector<int> values;  // empty: only the count is checked
        int count;
        bool lineFeedNext;        // the line feed after the block is still to read
    } cases[] = {
        {"DEF?", ENCODING_BYTE, true, 0, {'H', 'E', 'L', 'L', 'O'}, 5, false},
        {"DEF?", ENCODING_BYTE, false, 0, {'H', 'E', 'L', 'L', 'O'}, 5, true},
        {"IND?", ENCODING_BYTE, false, 0, {'H', 'E', 'L', 'L', 'O'}, 5, false},
        {"INF?", ENCODING_BYTE, true, 0, {'H', 'E', 'L', 'L', 'O', '\n'}, 6, false},
        {"AFORM?", ENCODING_BYTE, true, 0, {}, 0x2121, true},
        {"TFORM?", ENCODING_BYTE, true, 0, {}, 0x2121, true},
        {"JUNK?", ENCODING_INT16, true, 0, {0, 16000, 0, -16000}, 4, false},
        {"SHORT?", ENCODING_INT16, true, 811, {}, 0, false},
        {"HUGE?", ENCODING_INT16, true, 403, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        ask(c.query);
        Owned<Container> value(Container::ofTypeStr("Int32"));
        const int code = raisedCode([&] {
            device->readBinBlockEncodingNumFieldsAngleUnitsCountConsumeEOL(value.get(), c.encoding, 1, 0, nullptr,
                                                                          c.consumeEOL);
        });
        errClear();
        EXPECT_EQ(code, c.raised);
        // A header announcing far more than a device may hold allocates nothing first.
        EXPECT_LT(device->capacity(), 1 << 20);
        if (code == 0) {
            ASSERT_EQ(value->rawBitsSize(), 4 * c.count);
            const auto* got = static_cast<const std::int32_t*>(value->rawBits());
            for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(got[i], c.values[i]) << i;
            if (c.lineFeedNext)
                EXPECT_EQ(device->nextChar(), '\n');
            else
                EXPECT_EQ(device->length() - device->position(), 0);
        }
        device->flushBuffers();
    }
}

TEST_F(BusDeviceTest, AQuotedStringCutByTheBufferReadsOn) {
    // The read stops at ";" inside the quotes: the rest of the string is read, not refused.
    ask("STR?");
    EXPECT_STREQ(device->nextString(true), "A;\"B");
    EXPECT_EQ(device->length() - device->position(), 0);
    ask("OPEN?");
    EXPECT_EQ(raisedCode([&] { device->nextString(true); }), 623);
}

TEST_F(BusDeviceTest, QuotedTextsDoubleTheirQuotes) {
    EXPECT_STREQ(BusDevice::convertToQStr("a\"b"), "\"a\"\"b\"");
    EXPECT_STREQ(BusDevice::convertToQStr(nullptr), "\"\"");
}

TEST_F(BusDeviceTest, WrittenBlockHeadersFollowTheStandard) {
    struct Case {
        std::int16_t standard;
        std::int16_t format;
        std::string header;
    } cases[] = {
        {BusDevice::Ieee4882, BusDevice::ABlock, "#240"},
        {BusDevice::Ieee488, BusDevice::ABlock, std::string("#A\0(", 4)},
        {BusDevice::Ieee488, BusDevice::TBlock, std::string("#A(\0", 4)},
    };
    Owned<Container> value(Container::ofTypeStr("Int32"));
    const std::int32_t ten = 10;
    value->numDims(1);
    value->dimSizes(&ten);
    for (const Case& c : cases) {
        device->standard(c.standard)->binblockFormat(c.format);
        device->rwMode(IOBuffer::WriteMode);
        device->writeBinBlockEncodingAngleUnitsCount(value.get(), ENCODING_INT32, 0, 10);
        const std::string written(device->bufferData(), static_cast<std::size_t>(device->position()));
        EXPECT_EQ(written.substr(0, c.header.size()), c.header);
        EXPECT_EQ(written.size(), c.header.size() + 40);
        device->rwMode(IOBuffer::NoMode);
    }
}

}  // namespace
}  // namespace qel
