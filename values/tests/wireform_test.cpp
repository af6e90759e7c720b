/*
 * Pins down the byte layout of values in a message, writing and reading. Expected payloads are put
 * together by hand from small byte builders, padding included, and compared with what NetMsg and
 * the serialize functions write; the same bytes are then passed to received, which makes an
 * incoming message of them. A value travels as a leading 1, its type tree and then its data. The
 * later tests change or cut such payloads and check that reading stops with the right error.
 */
#include "values/conutilswire.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/qdccheck.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcenum.h"
#include "runtime/qdchandle.h"
#include "runtime/qdcrecord.h"
#include "runtime/tests/qdc/qdcfixture.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/netmsg.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Bytes = std::vector<unsigned char>;
using Msg = Owned<NetMsg>;

// Low byte first, with negative numbers in two's complement: -2 becomes 254, 255.
Bytes le16(int v) { return {static_cast<unsigned char>(v & 255), static_cast<unsigned char>((v >> 8) & 255)}; }
// Takes a long so that sizes and counts pass without a cast; only the low 32 bits are written.
// 70000 becomes 112, 17, 1, 0.
Bytes le32(long v) {
    Bytes b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 255));
    return b;
}
// Copies the double as it lies in memory, unlike the integers above, which are built low byte
// first. The two agree only on a little-endian machine, which the expected payloads therefore
// need.
Bytes realBytes(double v) {
    Bytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}
// The closing zero byte belongs to a text in a message, so "hi" takes three bytes.
Bytes textBytes(const char* t) { return Bytes(t, t + std::strlen(t) + 1); }
Bytes zeros(int n) { return Bytes(static_cast<std::size_t>(n), 0); }
// Joins the parts as they are and adds no padding; whoever writes an expected payload has to count
// offsets and put in the zeros.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The first 32 bytes of a message are its header; the payload starts after them, at offset 32,
// itself a multiple of 8, so alignment comes out the same counted from either start.
Bytes payloadOf(const NetMsg* msg) { return Bytes(msg->rawBits() + 32, msg->rawBits() + 32 + msg->payloadLength()); }

// A message as a peer of this byte order sent it, holding the payload given.
NetMsg* received(const Bytes& payload, unsigned char byteOrder = 0, unsigned char floatFormat = 0,
                 std::int32_t version = 10002) {
    // Sets the first three bytes, the payload length at offset 4 and the version at 20, and leaves
    // the rest 0. For a peer of the other byte order only the version is turned round; the length
    // reaches takeReceived as an argument of its own.
    unsigned char header[32] = {1, floatFormat, byteOrder};
    std::memcpy(header + 4, le32(static_cast<long>(payload.size())).data(), 4);
    std::memcpy(header + 20, le32(version).data(), 4);
    if (byteOrder != 0) std::reverse(header + 20, header + 24);
    return NetMsg::new_()->takeReceived(header, payload.data(), static_cast<std::int32_t>(payload.size()));
}

// The payload of one value written through the plain functions, as serialize: does.
Bytes wireOf(const QDC* qdc) {
    // The leading 1 marks what follows as a value, and readWireValue reads on only if it finds it.
    // The type has to go before the data, since a reader cannot tell the size of the data without
    // it.
    Msg msg(NetMsg::new_());
    msg->appendInt32(1);
    conSerializeType(msg.get(), qdc->vs);
    conSerializeData(msg.get(), qdc->data, qdc->vs);
    return payloadOf(msg.get());
}

// As deserialize reads a value, for kinds without a value class too.
QDC* readWireValue(NetMsg* in) { return in->nextInt32() == 1 ? conDeserializeHandle(in) : nullptr; }

// Also checks that reading used up the whole payload, so a reader that stops early is noticed. The
// caller has to free the result.
QDC* readBack(const Bytes& payload) {
    Msg msg(received(payload));
    QDC* qdc = readWireValue(msg.get());
    EXPECT_EQ(msg->remaining(), 0);
    return qdc;
}

class WireForm : public QdcTest {
protected:
    // The base class goes first, so that the error state is cleared last, after whatever its own
    // clean-up does.
    void TearDown() override {
        QdcTest::TearDown();
        errClear();
    }
};

TEST_F(WireForm, ItemsAreAlignedFromTheMessageStartAndPaddedWithZeros) {
    Msg msg(NetMsg::new_());
    const std::int16_t none[1] = {};
    // Traced by offset: the byte 7 at 0, a zero at 1, -2 at 2, the byte 1 at 4, three zeros, 0.5
    // at 8, "ab" with its end at 16 to 18, a zero, 3 at 20.
    msg->appendByte(7)->appendInt16(-2)->appendByte(1)->appendReal(0.5)->appendText("ab")->appendInt32(3);
    // After 9 at offset 24 the list of no int16 still aligns, which leaves a zero at 25. A nil
    // text is written as one zero byte, just like an empty text.
    msg->appendByte(9)->appendInt16Count(none, 0)->appendText(nullptr);
    EXPECT_EQ(payloadOf(msg.get()), cat({{7, 0}, le16(-2), {1}, zeros(3), realBytes(0.5), textBytes("ab"), {0},
                                          le32(3), {9, 0}, {0}}));
    const char* texts[] = {"x", nullptr, "yz"};
    // Texts follow each other without padding, and the nil one in the middle shrinks to its
    // closing zero.
    msg->clear()->appendTextCount(texts, 3);
    EXPECT_EQ(payloadOf(msg.get()), cat({textBytes("x"), {0}, textBytes("yz")}));
}

TEST_F(WireForm, AHeaderWrittenForSendingIsReadBackByTheReceiver) {
    Msg out(NetMsg::new_());
    out->msgCode(-27)->msgStatus(257)->appendInt16(3)->appendText("name")->appendReal(-0.5)->writeHeader();
    const unsigned char* header = out->rawBits();
    // Compares the first 24 of the 32 header bytes. The payload is 16 bytes long: 2 for the
    // integer, 5 for "name" with its end, 1 of padding and 8 for the real.
    EXPECT_EQ(Bytes(header, header + 24),
              cat({{1, 0, 0, 0}, le32(out->payloadLength()), le32(-27), le32(257), le32(0), le32(10002)}));
    // Header and payload lie together in the outgoing buffer, so the payload is passed as header +
    // 32.
    Msg in(NetMsg::new_()->takeReceived(header, header + 32, out->payloadLength()));
    EXPECT_EQ(in->msgCode(), -27);
    EXPECT_EQ(in->msgStatus(), 257);
    EXPECT_FALSE(in->requiresSwap());
    EXPECT_EQ(in->nextInt16(), 3);
    OwnedBlock<char> name(in->nextText());
    EXPECT_STREQ(name.get(), "name");
    EXPECT_EQ(in->nextReal(), -0.5);
    EXPECT_EQ(in->remaining(), 0);
    // Reading beyond the last item raises an error instead of giving back stray bytes.
    EXPECT_THAT(raised([&] { in->nextByte(); }).message, HasSubstr("out of buffer space"));
}

TEST_F(WireForm, ScalarsAndArraysAreByteExact) {
    const double wave[4] = {1, 2, 3, 4};
    const std::int32_t sizes[1] = {3};
    // An Int16 array is built from its descriptor and then sized. Only the last element is set, so
    // the zeros expected for the other two also show that sizing clears the new elements.
    QDC* shorts = own(qdcNewValue(qdcNewArrayDesc(QEL_ARRAY, 1, qdcInt16Desc())).release());
    qdcSetDimSizes(shorts, sizes);
    static_cast<std::int16_t*>(shorts->data)[2] = -1;
    struct Case {
        const char* name;
        QDC* value;
        Bytes expected;
    } cases[] = {
        {"Real 2.5", own(qdcCreateDoubleScalar(2.5)), cat({le32(1), {4, 0}, le16(0), realBytes(2.5)})},
        {"Int16 x 3", shorts, cat({le32(1), {13, 0}, le16(1), le32(3), {0}, {1}, le16(0), le16(0), le16(0), le16(-1)})},
        {"Waveform", own(qdcCreateWaveform(4, 0, 1e-3, QDC_LINEAR, wave)),
         cat({le32(1), {14, 0}, le16(1), le32(4), {1}, {1}, zeros(2), realBytes(0), realBytes(1e-3), {4, 0}, le16(0), zeros(4),
              realBytes(1), realBytes(2), realBytes(3), realBytes(4)})},
        {"empty Int32", own(qdcCreateLong1DArray(0, nullptr)),
         cat({le32(1), {13, 0}, le16(1), le32(0), {0}, {2}, le16(0)})},
        {"empty Coord", own(qdcCreateCoord1DArray(0, 2, nullptr)),
         cat({le32(1), {13, 0}, le16(1), le32(0), {0}, {10}, le16(0), le16(2), zeros(6)})},
        {"Text", own(qdcCreateStringScalar("hi")), cat({le32(1), {7, 0}, le16(0), textBytes("hi")})},
        {"Coord", own(qdcCreate3DCoordScalar(1, 2, 3)),
         cat({le32(1), {10, 0}, le16(0), le16(3), zeros(6), realBytes(1), realBytes(2), realBytes(3)})},
    };
    // In an array the type code and dimension count are followed by each size and a byte that says
    // whether mappings follow, then the element type and the data. In the Waveform case the data
    // would start at offset 36, so four zeros move it to 40, a multiple of 8. Arrays without
    // elements end after their type.
    for (const Case& c : cases) EXPECT_EQ(wireOf(c.value), c.expected) << c.name;
}

TEST_F(WireForm, AnEnumCarriesItsPairsInTheTreeAndThePairIndexAsData) {
    QDC* choice = own(qdcCreateEnumScalar(2));
    qdcEnumAddEnumPair(choice, "Low", 5);
    qdcEnumAddEnumPair(choice, "High", 9);
    // The value is set by the number 9, yet the payload ends in 1, the position of the pair
    // "High". The reader finds the 9 again through the pairs in the type tree.
    qdcSetEnumScalar(choice, 9);
    const Bytes expected =
        cat({le32(1), {11, 0}, le16(0), le16(2), zeros(2), le32(5), textBytes("Low"), le32(9), textBytes("High"), {0}, le16(1)});
    ASSERT_EQ(wireOf(choice), expected);
    Msg in(received(expected));
    Value back(in->nextValue());
    ASSERT_TRUE(back->isEnum());
    EXPECT_STREQ(back->str(), "High");
    EXPECT_EQ(back->longValue(), 9);
    Msg again(NetMsg::new_());
    again->appendValue(back.get());
    EXPECT_EQ(payloadOf(again.get()), expected);
}

TEST_F(WireForm, ARecordSendsItsSchemaThenEachFieldsData) {
    QDC* parts[2] = {own(qdcCreateDoubleScalar(0.25)), own(qdcCreateStringScalar("hi"))};
    const char* names[2] = {"a", "b"};
    QDC* record = own(qdcCreateRecord(2, parts, names));
    // The types of both fields come before the data of either. The tree ends at offset 22, so two
    // zeros bring the real to 24; the text after it needs no alignment.
    const Bytes expected = cat({le32(1), {12, 0}, le16(0), le16(2), textBytes("a"), {4, 0}, le16(0), textBytes("b"), {7, 0},
                                le16(0), zeros(2), realBytes(0.25), textBytes("hi")});
    ASSERT_EQ(wireOf(record), expected);
    QDC* back = own(readBack(expected));
    EXPECT_EQ(qdcCheck(back), 0);
    EXPECT_EQ(wireOf(back), expected);
}

TEST_F(WireForm, NilAndLibraryTravelWithoutDataAndReadBackAsNil) {
    Msg msg(NetMsg::new_());
    msg->appendValue(nullptr);
    EXPECT_EQ(payloadOf(msg.get()), cat({le32(1), {8}}));
    QDC* library = own(qdcNewValue(qdcLibraryDesc()).release());
    EXPECT_EQ(wireOf(library), cat({le32(1), {17, 0}, le16(0)}));
    // An array whose elements are Nil is written as a bare Nil: its dimension is lost, and it
    // cannot be told from nullptr on the other side.
    QDC* nilArray = own(qdcNewValue(qdcNewArrayDesc(QEL_ARRAY, 1, qdcNilDesc())).release());
    EXPECT_EQ(wireOf(nilArray), cat({le32(1), {8}}));
    for (const Bytes& payload : {cat({le32(1), {8}}), cat({le32(1), {17, 0}, le16(0)})}) {
        Msg in(received(payload));
        EXPECT_EQ(Container::deserialize(in.get()), nullptr);
    }
    // Without a message there is no value either, so the answer is nullptr; conDeserializeType
    // raises an error for the same argument.
    EXPECT_EQ(Container::deserialize(nullptr), nullptr);
}

TEST_F(WireForm, ValuesRoundTripThroughAMessage) {
    // Holds both ends of the 32-bit range. The lowest is written as a subtraction because
    // 2147483648 does not fit an int as a literal. The six elements are then reshaped to 2 by 3,
    // so that more than one dimension travels.
    Value matrix(longArray({1, -2, 3, 2147483647, -2147483647 - 1, 6}));
    matrix->numDims(2);
    const std::int32_t shape[2] = {2, 3};
    matrix->dimSizes(shape);
    // NaN, infinity and negative zero are why the check below compares bytes: NaN is not equal to
    // itself, and -0.0 is equal to 0.0 although its bits differ.
    Value mapped(realArray({0.5, NAN, INFINITY, -0.0}));
    mapped->atDimPutMapping(1, QDC_LOG)->atDimPutRange(1, 1, 1000);
    Value shorts(wrap(qdcNewValue(qdcNewArrayDesc(QEL_ARRAY, 1, qdcInt16Desc())).release()));
    Value scalar(realScalar(-1e300));
    Value texts(wrap(qdcCreateString1DArray(2, std::vector<const char*>{"two words", "\xc3\xa9"}.data())));
    Value textBytes(wrap(qdcCreateStringScalar("alone")));
    const double samples[3] = {1, -2, 0.5};
    Value wave(wrap(qdcCreateWaveform(3, 0, 2e-3, QDC_LINEAR, samples)));
    const double bins[4] = {1, 0.5, 2, -3};
    Value spectrum(wrap(qdcCreateSpectrum(2, 10, 20, QDC_LOG, bins)));
    for (Container* value : {matrix.get(), mapped.get(), shorts.get(), scalar.get(), texts.get(), textBytes.get(), wave.get(),
                             spectrum.get()}) {
        Msg out(NetMsg::new_());
        out->appendValue(value);
        const Bytes sent = payloadOf(out.get());
        Msg in(received(sent));
        Value back(in->nextValue());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->class_(), value->class_());
        EXPECT_EQ(qdcCheck(back->qdp()), 0);
        Msg again(NetMsg::new_());
        // Sending the value again and comparing the two payloads covers type, sizes, mapping and
        // elements at once, without a comparison for each class.
        again->appendValue(back.get());
        EXPECT_EQ(payloadOf(again.get()), sent);
    }
}

// The same payload as a big-endian peer writes it.
TEST_F(WireForm, ItemsFromAPeerOfTheOtherByteOrderAreSwapped) {
    Bytes be = cat({le32(1), {13, 0}, le16(1), le32(2), {1}, {1}, zeros(2), realBytes(1), realBytes(8), {2, 0}, le16(0),
                    le32(-5), le32(70000)});
    auto flip = [&](std::size_t at, std::size_t n) { std::reverse(be.begin() + at, be.begin() + at + n); };
    // Each number of more than one byte is turned round at its offset: the marker, the dimension
    // count, the size, the two limits, the count of the element type and the two integers. Single
    // bytes such as the type codes at 4 and 32 and the mapping bytes at 12 and 13 stay as they
    // are.
    flip(0, 4), flip(6, 2), flip(8, 4), flip(16, 8), flip(24, 8), flip(34, 2), flip(36, 4), flip(40, 4);
    Msg in(received(be, 1));
    EXPECT_TRUE(in->requiresSwap());
    EXPECT_EQ(in->version(), 10002);
    Value back(in->nextValue());
    ASSERT_NE(back, nullptr);
    EXPECT_THAT(qel::longs(back.get()), ElementsAre(-5, 70000));
    EXPECT_EQ(back->mappingAtDim(1), QDC_LINEAR);
    EXPECT_EQ(back->upperLimitAtDim(1), 8);
}

TEST_F(WireForm, MessageHeaderChecks) {
    const Bytes real25 = cat({le32(1), {4, 0}, le16(0), realBytes(2.5)});
    // The first two cases and the last send the same sound payload and change one header field;
    // the third keeps the header and changes the leading marker to 2. Each error can thus have one
    // cause only.
    struct Case {
        Bytes payload;
        unsigned char floatFormat;
        std::int32_t version;
        const char* message;
    } cases[] = {
        {real25, 0, 10001, "bad version number NEED TO FIX THIS"},
        {real25, 0, 10003, "Should have crashed in NetMsg"},
        {cat({le32(2), {4, 0}, le16(0), realBytes(2.5)}), 0, 10002, "unknown object type"},
        {real25, 1, 10002, "unknown floating-point format"},
    };
    for (const Case& c : cases) {
        Msg in(received(c.payload, 0, c.floatFormat, c.version));
        const Raised r = raised([&] { Container::deserialize(in.get()); });
        EXPECT_EQ(r.code, 999) << c.message;
        EXPECT_THAT(r.message, HasSubstr(c.message));
    }
    EXPECT_EQ(raisedCode([] { conDeserializeType(nullptr); }), 999);
    Value v(realScalar(1));
    EXPECT_THAT(raised([&] { v->serialize(nullptr); }).message, HasSubstr("undefined buffer"));
}

// Every cut of a valid message stops at its end: nothing past the bytes received is read.
TEST_F(WireForm, ATruncatedMessageIsRefusedAtEveryCut) {
    QDC* parts[2] = {own(qdcCreateDouble1DArray(2, nullptr)), own(qdcCreateStringScalar("text"))};
    const char* names[2] = {"a", "b"};
    QDC* choice = own(qdcCreateEnumScalar(2));
    qdcEnumAddEnumPair(choice, "Low", 5);
    // Three shapes with different tails: a record that ends in a text, an enumeration with one of
    // its two pairs left unset, and a mapped waveform.
    for (QDC* value : {own(qdcCreateRecord(2, parts, names)), choice, own(qdcCreateWaveform(3, 0, 1, 1, nullptr))}) {
        const Bytes whole = wireOf(value);
        // The cut runs from an empty payload to one byte short of the whole. Each must fail, so
        // the last byte of a message is needed as much as the first. Should a cut be read after
        // all, qdcFree frees the result and the test reports only the missing error.
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            Msg in(received(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut))));
            const Raised r = raised([&] { qdcFree(readWireValue(in.get())); });
            EXPECT_THAT(r.message, HasSubstr("out of buffer space")) << "cut at " << cut;
        }
    }
}

// Builds records that each hold one field "r", down to a scalar with type code 4, and leaves out
// the data. A level adds 8 bytes: code, padding, two counts and the name. The padding depends on
// the length so far, because counts must lie at even offsets.
Bytes nestedRecords(int depth) {
    Bytes b = le32(1);
    for (int i = 0; i < depth; ++i) {
        b.insert(b.end(), {12});
        if (b.size() % 2) b.push_back(0);
        Bytes more = cat({le16(0), le16(1), textBytes("r")});
        b.insert(b.end(), more.begin(), more.end());
    }
    b.insert(b.end(), {4});
    if (b.size() % 2) b.push_back(0);
    return cat({b, le16(0)});
}

TEST_F(WireForm, MalformedTypeTreesAreRefusedAndFreed) {
    // Sizes and counts are checked against the message before memory is set aside for them:
    // 200,000,000 reals would need 1.6 GB, while that message has 17 bytes. In the last case 65536
    // * 65536 elements are 2 to the power of 32, more than a 32-bit count can hold, which gives
    // 403.
    struct Case {
        const char* name;
        Bytes payload;
        int code;
    } cases[] = {
        {"11 dimensions", cat({le32(1), {13, 0}, le16(11)}), 401},
        {"a Real with dimensions", cat({le32(1), {4, 0}, le16(1), le32(1), {0}}), 630},
        {"negative size", cat({le32(1), {13, 0}, le16(1), le32(-1), {0}, {4, 0}, le16(0)}), 401},
        {"mapping type 3", cat({le32(1), {13, 0}, le16(1), le32(1), {1}, {3}, zeros(2), realBytes(0), realBytes(1)}), 630},
        {"array of arrays", cat({le32(1), {13, 0}, le16(1), le32(1), {0}, {13}, le16(1), le32(1), {0}, {4, 0}, le16(0)}),
         630},
        {"array of Library", cat({le32(1), {13, 0}, le16(1), le32(1), {0}, {17}, le16(0)}), 630},
        {"Waveform of Int32", cat({le32(1), {14, 0}, le16(1), le32(1), {0}, {2}, le16(0)}), 630},
        {"Waveform from 0.5 s",
         cat({le32(1), {14, 0}, le16(1), le32(1), {1}, {1}, zeros(2), realBytes(0.5), realBytes(1), {4, 0}, le16(0), zeros(4),
              realBytes(7)}),
         630},
        {"2-D Coord array", cat({le32(1), {13, 0}, le16(2), le32(1), le32(1), {0}, {10}, le16(0), le16(2)}), 401},
        {"Coord of 1 field", cat({le32(1), {10, 0}, le16(0), le16(1)}), 401},
        {"Coord of 11 fields", cat({le32(1), {10, 0}, le16(0), le16(11)}), 401},
        {"negative pair count", cat({le32(1), {11, 0}, le16(0), le16(-1)}), 630},
        {"pair count past the message", cat({le32(1), {11, 0}, le16(0), le16(30000)}), 999},
        {"enumeration index 2 of 2",
         cat({le32(1), {11, 0}, le16(0), le16(2), zeros(2), le32(0), textBytes("a"), {0, 0, 0}, le32(1), textBytes("b"), le16(2)}),
         401},
        {"negative enumeration index",
         cat({le32(1), {11, 0}, le16(0), le16(1), zeros(2), le32(0), textBytes("a"), {0}, le16(-1)}), 401},
        {"negative field count", cat({le32(1), {12, 0}, le16(0), le16(-3)}), 630},
        {"field count past the message", cat({le32(1), {12, 0}, le16(0), le16(1000)}), 999},
        {"duplicate field names",
         cat({le32(1), {12, 0}, le16(0), le16(2), textBytes("a"), {4, 0}, le16(0), textBytes("A"), {4, 0}, le16(0)}), 626},
        {"Nil field", cat({le32(1), {12, 0}, le16(0), le16(1), textBytes("a"), {8}, zeros(4)}), 630},
        {"Object field", cat({le32(1), {12, 0}, le16(0), le16(1), textBytes("a"), {16, 0}, le16(0)}), 630},
        {"records nested too deep", nestedRecords(40), 630},
        {"an Object", cat({le32(1), {16, 0}, le16(0)}), 997},
        {"200,000,000 reals in a short message", cat({le32(1), {13, 0}, le16(1), le32(200000000), {0}, {4, 0}, le16(0)}),
         999},
        {"838,860,800 empty records",
         cat({le32(1), {13, 0}, le16(1), le32(838860800), {0}, {12}, le16(0), le16(0)}), 999},
        {"records holding 100,000 empty records each",
         cat({le32(1), {13, 0}, le16(1), le32(1000), {0}, {12}, le16(0), le16(1), textBytes("e"), {13, 0}, le16(1),
              le32(100000), {0}, {12}, le16(0), le16(0), le16(7)}),
         999},
        // What follows a value gives it no room: alone it could not be sent back.
        {"2,000,000 empty records before 1 MB of other items",
         cat({le32(1), {13, 0}, le16(1), le32(2000000), {0}, {12}, le16(0), le16(0), zeros(1 << 20)}), 999},
        {"an array too large to hold", cat({le32(1), {13, 0}, le16(2), le32(65536), le32(65536), {0}, {4, 0}, le16(0)}),
         403},
    };
    for (const Case& c : cases) {
        Msg in(received(c.payload));
        // Uses readWireValue and not Container::deserialize, so the errors come from reading the
        // type and data and not from a missing value class.
        const Raised r = raised([&] { qdcFree(readWireValue(in.get())); });
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.message;
    }
    // The deepest nesting allowed must still be read, which fixes the limit from the other side of
    // the 40 levels refused above. The comma skips the leading marker first; only the type is
    // read, as this payload has no data.
    Msg deep(received(nestedRecords(conMaxWireDepth)));
    EXPECT_EQ(raisedCode([&] { qdcReleaseDesc((deep->nextInt32(), conDeserializeType(deep.get()))); }), 0);
}

TEST_F(WireForm, AKindWithoutAValueClassIsRefusedAsUnderConstruction) {
    // The payload is complete, with four bytes of data after the type, so the refusal is due to
    // the kind and not to a short message.
    Msg in(received(cat({le32(1), {3, 0}, le16(0), zeros(4)})));
    const Raised r = raised([&] { Container::deserialize(in.get()); });
    EXPECT_EQ(r.code, 997);
    // The text may stand in the error buffer or in the message raised, so the two are joined
    // before the search.
    EXPECT_THAT(std::string(errorState.errorMessageBuffer) + r.message, HasSubstr("under construction"));
}

TEST_F(WireForm, ObjectsAreNotTransferable) {
    QDC* object = own(qdcNewValue(qdcObjectDesc()).release());
    Msg msg(NetMsg::new_());
    // This is the sending side, called directly on the data; the payload "an Object" in the table
    // above shows the same code 997 for receiving.
    const Raised r = raised([&] { conSerializeData(msg.get(), object->data, object->vs); });
    EXPECT_EQ(r.code, 997);
    EXPECT_THAT(r.message, HasSubstr("Sorry, feature is under construction"));
}

}  // namespace
}  // namespace qel
