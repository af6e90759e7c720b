/*
 * Exercises a VXI device against a simulated mainframe, from register and memory descriptions
 * through data transfers to messages, interrupts and triggers. The transfer tests describe named
 * locations with addEntry, move values through the device, and read the simulator's transcript to
 * see which bus operations were really made. Expected errors are caught by refusal(), which keeps
 * code, message and information lines together. The fixture's device is pointed at another slot
 * with fullAddress (select code * 1000 + logical address), and its driver keeps the log and the
 * events that the later tests inspect.
 */
#include "instio/vxidevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "instio/vxidriver.h"
#include "instio/tests/instrumentsim.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strfifo.h"
#include "runtime/testsupport/raised.h"
#include "textio/iotranscodes.h"
#include "textio/testsupport/counts.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/cstring.h"

namespace qel {
namespace {

// What a body raised, with the information lines added before it.
struct Refusal {
    // Stays 0 when the body raised nothing, which is how the table tests express an accepted case.
    int code = 0;
    std::string message;
    std::vector<std::string> info;
};

template <class Body>
Refusal refusal(Body&& body) {
    Refusal r;
    // Message and information lines live in shared error state, so they are copied inside the
    // handler, ahead of the errClear() that follows.
    escGuard(body, [&](int code) { r = {code, errorState.errorMessageBuffer, errorInfoLines()}; });
    errClear();
    return r;
}

// Compares whole lines, so a changed word or number in an information line fails the test;
// messages are searched for a part only.
bool saysInfo(const Refusal& r, const std::string& line) {
    for (const std::string& l : r.info)
        if (l == line) return true;
    return false;
}

// Offsets in the tests count from the start of the instrument's own memory. With 0x200000 bytes of
// it, 0x1ffffc is the last place for a 32-bit value.
constexpr const char* vxiScript =
    "(instrument \"dvm\" (idn \"Sim,DVM,1,1.0\"))\n"
    "(instrument \"counter\" (idn \"Sim,Counter,2,1.0\"))\n"
    "(vximainframe \"vxi0\" (device 24 register (memory A24 0x200000 0x200000)) (device 25 message \"dvm\")"
    " (device 26 register (scpi \"counter\")))\n";

// A register-based instrument at 16024 with 2 MB of A24 memory, a message-based one at
// 16025, and a register-based one at 16026 that a SCPI driver speaks for, in the
// simulator's mainframe.
class VxiDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.sim().ready()) << sim.sim().readyLine();
        regs = VXIDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(regs, "regs", 16);
        regs->fullAddress(16024);
        regs->timeout(2.0);
    }
    // The simulator's transcript lines of slot la, from the slot on.
    std::vector<std::string> lines(int la) {
        std::vector<std::string> out;
        const std::string text = sim.sim().control("transcript");
        // The blanks on both sides keep slot 2 from matching the lines of slot 24. A match is cut
        // 5 characters in, just past " vxi ", so that results begin with "vxi0/24".
        const std::string who = " vxi vxi0/" + std::to_string(la) + " ";
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = text.substr(at, end - at);
            if (const std::size_t w = line.find(who); w != std::string::npos) out.push_back(line.substr(w + 5));
        }
        return out;
    }
    // The instrument's answer to "*IDN?", regs left active.
    std::string identity() {
        // Callers that go on to register access or to the log call deactivate() themselves.
        regs->activate();
        regs->writeStrBytes("*IDN?");
        regs->writeBufferContents(true);
        return regs->nextString(false);
    }
    // Builds a one-dimensional array by appending. A test that needs a scalar sets numDims(0) on
    // the result afterwards.
    static Owned<LongInt> integers(std::initializer_list<std::int32_t> values) {
        Owned<LongInt> v(LongInt::new_());
        v->numDims(1);
        for (std::int32_t x : values) v->appendScalarValue(&x);
        return v;
    }

    InstrumentSim sim{vxiScript, {}};
    VXIDevice* regs = nullptr;
};

TEST_F(VxiDeviceTest, DescriptionsAreCheckedAsTheyAreAdded) {
    using K = VxiRegisterList::Kind;
    // A code of 0 means that the entry must be accepted; a null message or info is not checked.
    struct Case {
        K kind;
        std::int32_t byteAccess;
        const char* name;
        std::uint32_t offset;
        int encoding;
        int code;
        const char* message;
        const char* info;
    };
    // A D8(O) device has bytes at odd addresses only, so offset 4 is refused and 5 accepted. A16
    // registers span 64 bytes: 63 fails for being odd, 64 for lying outside. Memory offsets are
    // not held to that span, so 0x100000 passes; the memory's real end is tested when a transfer
    // is made.
    const Case cases[] = {
        {K::ReadRegisters, ByteOdd, "b", 4, ENCODING_BYTE, 801, "Illegal address",
         "Address 0x0004 for register, b,must be odd for D8(O) Device"},
        {K::ReadRegisters, ByteOdd, "b", 5, ENCODING_BYTE, 0, nullptr, nullptr},
        {K::WriteRegisters, NoByteAccess, "b", 5, ENCODING_BYTE, 801, "Illegal format",
         "Register, b, is not configured for byte access"},
        {K::ReadRegisters, NoByteAccess, "w", 63, ENCODING_WORD16, 801, "Illegal address",
         "Address 0x003f for register, w,must be even for Device"},
        {K::ReadRegisters, NoByteAccess, "w", 64, ENCODING_WORD16, 801, "Illegal address",
         "Address 0x0040 for register, w, is outside of A16 memory"},
        {K::ReadMemory, NoByteAccess, "m", 0x100000, ENCODING_WORD32, 0, nullptr, nullptr},
        {K::WriteMemory, NoByteAccess, "m", 3, ENCODING_REAL32, 801, "Illegal address",
         "Address 0x0003 for memory location, m, must be even for Device"},
        {K::ReadMemory, ByteOdd, "m", 2, ENCODING_BYTE, 801, "Illegal address",
         "Address 0x0002 for memory location, m, be odd for D8(O) Device"},
        {K::ReadRegisters, NoByteAccess, "2x", 0, ENCODING_WORD16, 630, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A new device for each case keeps repeated names such as "b" from clashing as duplicates,
        // and makes the list count at the end exactly 0 or 1.
        Owned<VXIDevice> d(VXIDevice::new_());
        d->a16Access(c.byteAccess, true, false)->memAccess(c.byteAccess, true, false);
        const Refusal r = refusal([&] { d->addEntry(c.kind, c.name, c.offset, c.encoding); });
        EXPECT_EQ(r.code, c.code) << c.name << " " << c.offset;
        if (c.message) {
            EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        }
        if (c.info) {
            EXPECT_TRUE(saysInfo(r, c.info)) << c.info;
        }
        // A refused entry must not stay in the list.
        EXPECT_EQ(d->list(c.kind).count(), c.code ? 0 : 1);
    }
}

TEST_F(VxiDeviceTest, ListsKeepOffsetOrderNewestFirstAndRefuseDuplicatesInAnyCase) {
    using K = VxiRegisterList::Kind;
    // "alias" is added after "status" at the same offset 4 and must come out ahead of it, while
    // "id" at 0 goes to the front although it was added second.
    regs->addEntry(K::ReadRegisters, "status", 4, ENCODING_WORD16)
        ->addEntry(K::ReadRegisters, "id", 0, ENCODING_WORD16)
        ->addEntry(K::ReadRegisters, "alias", 4, ENCODING_WORD16);
    const VxiRegisterList& list = regs->list(K::ReadRegisters);
    ASSERT_EQ(list.count(), 3);
    EXPECT_STREQ(list.atPosition(0)->entryName(), "id");
    EXPECT_STREQ(list.atPosition(1)->entryName(), "alias");
    EXPECT_STREQ(list.atPosition(2)->entryName(), "status");
    EXPECT_EQ(list.atPosition(3), nullptr);
    const Refusal twice = refusal([&] { regs->addEntry(K::ReadRegisters, "STATUS", 8, ENCODING_WORD16); });
    EXPECT_EQ(twice.code, 801);
    EXPECT_TRUE(saysInfo(twice, "Redundant read register name: STATUS"));
    EXPECT_EQ(list.count(), 3);
    // Lookup ignores case just as the duplicate check does, and finds the first "status" entry,
    // which the refused "STATUS" has not replaced.
    EXPECT_EQ(regs->readRegisterAt("Status"), list.atPosition(2));
    const Refusal unknown = refusal([&] { regs->readMemoryAt("nothing"); });
    EXPECT_EQ(unknown.code, 801);
    EXPECT_NE(unknown.message.find("Unknown memory location symbolic name: nothing"), std::string::npos);
    EXPECT_TRUE(saysInfo(unknown, "Use the Instrument menu choice to add memory location"));
}

TEST_F(VxiDeviceTest, TheSavedFormReadsBackThroughTheSameChecks) {
    using K = VxiRegisterList::Kind;
    // Bytes at even and odd addresses, 16-bit words and 32-bit long words for A16. The extended
    // memory is left as a new device has it, which the saved text shows as D16 alone.
    regs->a16Access(ByteEvenOdd, true, true)
        ->addEntry(K::ReadRegisters, "status", 4, ENCODING_WORD16)
        ->addEntry(K::ReadRegisters, "id", 0, ENCODING_WORD16)
        ->addEntry(K::WriteRegisters, "ctl", 7, ENCODING_BYTE)
        ->addEntry(K::ReadMemory, "samples", 0x10000, ENCODING_REAL32);
    Owned<MemStream> out(MemStream::new_());
    regs->saveToLevel(out.get(), 0);
    const std::string text = out->readBuffer();
    // Only the part from "(blockSize" on is compared; the logical address lies outside it and is
    // checked on its own below.
    const std::string access = text.substr(text.find("(blockSize"));
    // Entries come out in offset order with their count in front, offsets in decimal (0x10000
    // becomes 65536). The memory write list is empty and leaves no line at all.
    EXPECT_EQ(access,
              "(blockSize 1048576)\n(vxiAccess\n (A16\n  (byte D8EO)\n  (word D16)\n  (longword D32)\n"
              "  (readRegisters 2\n   (id 0 word)\n   (status 4 word)\n  )\n"
              "  (writeRegisters 1\n   (ctl 7 byte)\n  )\n )\n"
              " (extended\n  (word D16)\n  (readMemory 1\n   (samples 65536 real32)\n  )\n )\n)\n")
        << text;
    Owned<VXIDevice> twin(VXIDevice::new_());
    // The saved text is a row of settings without a list around it, so one named "regs" is put
    // round it, and nextKey() steps onto that name before getFrom() reads the contents.
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(("(regs\n" + text + ")").c_str())));
    in->nextKey();
    twin->getFrom(in.get());
    Owned<MemStream> again(MemStream::new_());
    twin->saveToLevel(again.get(), 0);
    // Saving the twin must give the same text again, which shows that nothing was lost or
    // reordered on the way in.
    EXPECT_EQ(std::string(again->readBuffer()).substr(std::string(again->readBuffer()).find("(blockSize")), access);
    EXPECT_EQ(twin->logicalAddress(), 24);
    // An unknown encoding word keeps the one before it; a refused entry raises as typed.
    Owned<MemStream> odd(MemStream::new_()->readFromMemory(sc_strdup(
        "(vxiAccess (A16 (word D16) (readRegisters 2 (a 0 word) (b 2 nibble))))")));
    odd->nextKey();
    Owned<VXIDevice> third(VXIDevice::new_());
    third->getFrom("vxiAccess", odd.get());
    ASSERT_EQ(third->list(K::ReadRegisters).count(), 2);
    // "nibble" is no known encoding, so "b" takes the word encoding read for "a" and is still
    // added, at the even offset 2 that a word needs.
    EXPECT_EQ(third->list(K::ReadRegisters).atPosition(1)->encoding(), ENCODING_WORD16);
    errClear();
}

TEST_F(VxiDeviceTest, FullAddressesAreCheckedBeforeTheyChangeAnything) {
    struct Case {
        int address;
        int code;
        const char* message;
        int selectCode, logicalAddress;
    };
    // The rows run in order on one device, so the refused ones expect the 16 and 24 that the first
    // row set. 16256 asks for logical address 256, one too many; 999 has no select code (999 /
    // 1000 = 0), and 100001 would have 100.
    const Case cases[] = {{16024, 0, nullptr, 16, 24},
                          {16256, 801, "Invalid VXI Device Address", 16, 24},
                          {999, 801, "Invalid Address", 16, 24},
                          {100001, 801, "Invalid Address", 16, 24},
                          {16025, 0, nullptr, 16, 25}};
    for (const Case& c : cases) {
        const Refusal r = refusal([&] { regs->fullAddress(c.address); });
        EXPECT_EQ(r.code, c.code) << c.address;
        if (c.message) {
            EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        }
        EXPECT_EQ(regs->selectCode(), c.selectCode) << c.address;
        EXPECT_EQ(regs->logicalAddress(), c.logicalAddress) << c.address;
    }
    EXPECT_TRUE(saysInfo(refusal([&] { regs->fullAddress(16256); }), "0 <= device address <= 255"));
    EXPECT_STREQ(regs->fullAddrStr(), "16025");
    regs->fullAddress(16024);
    EXPECT_STREQ(regs->vxiDriver()->name(), "vxi16");
}

TEST_F(VxiDeviceTest, RegistersMoveInTheirWidthsAndWordOrder) {
    using K = VxiRegisterList::Kind;
    // With no 32-bit access, a 32-bit value has to travel as two 16-bit words, and it is the order
    // of these that the "count" entry tests.
    regs->a16Access(ByteEvenOdd, true, false)
        ->addEntry(K::WriteRegisters, "ctl", 6, ENCODING_WORD16)
        ->addEntry(K::WriteRegisters, "count", 8, ENCODING_WORD32)
        ->addEntry(K::WriteRegisters, "level", 12, ENCODING_REAL32)
        ->addEntry(K::WriteRegisters, "fifo", 60, ENCODING_WORD16);
    auto ctl = integers({0x8000});
    // 0x8000 has only the top bit of the word set, so it reads back as -32768. The byte at the
    // same offset is 0x80 and reads as -128.
    regs->writeRegisterCountIncrementName(ctl.get(), 1, true, "ctl");
    Owned<LongInt> back(LongInt::new_());
    regs->readRegisterCountIncrementEncodingOffsetName(back.get(), nullptr, true, ENCODING_WORD16, 6, "ctl");
    EXPECT_EQ(back->longValue(), -32768);  // sign-extended
    regs->readRegisterCountIncrementEncodingOffsetName(back.get(), nullptr, true, ENCODING_BYTE, 6, "ctl");
    EXPECT_EQ(back->longValue(), -128);
    // 32-bit values as two 16-bit words: with the swap the more significant one first.
    auto count = integers({0x11223344});
    // For 0x11223344 the first write puts 11 22 33 44 on the bus and the second, after the change
    // of order, 33 44 11 22. In the transcript 33 44 appears as "3D" and 22 as a quote mark. The
    // read uses the same order as the last write and so gets the value back.
    regs->littleEndianDevice(false);
    regs->writeRegisterCountIncrementName(count.get(), 1, true, "count");
    regs->littleEndianDevice(true);
    regs->writeRegisterCountIncrementName(count.get(), 1, true, "count");
    regs->readRegisterCountIncrementEncodingOffsetName(back.get(), nullptr, true, ENCODING_WORD32, 8, "count");
    EXPECT_EQ(back->longValue(), 0x11223344);
    Owned<Real> level(Real::new_());
    level->realValue(3.5);
    regs->writeRegisterCountIncrementName(level.get(), 1, true, "level");
    // The caller's value must survive the write, whatever conversion to 32 bits and word order the
    // transfer needs.
    EXPECT_EQ(level->realValue(), 3.5);
    Owned<Real> levelBack(Real::new_());
    regs->readRegisterCountIncrementEncodingOffsetName(levelBack.get(), nullptr, true, ENCODING_REAL32, 12, "level");
    EXPECT_EQ(levelBack->realValue(), 3.5);
    // Three words to one place without the increment; with it they would pass the end.
    auto three = integers({1, 2, 3});
    // Offset 60 leaves room for two words. Three of them with the increment take 6 bytes from 0x3c
    // and would end at 66, past the 64 bytes of A16.
    regs->writeRegisterCountIncrementName(three.get(), 3, false, "fifo");
    const Refusal past = refusal([&] { regs->writeRegisterCountIncrementName(three.get(), 3, true, "fifo"); });
    EXPECT_EQ(past.code, 811);
    EXPECT_TRUE(saysInfo(past, "Address 0x003c + 6 bytes is outside of A16 memory"));
    const std::vector<std::string> seen = lines(24);
    // "in" is data going into the instrument and "out" data coming from it. Only the first six
    // transfers are listed; those of "level" follow them and are checked by value alone.
    const std::vector<std::string> expected = {
        "vxi0/24 in A16+6,D16,INCR \"\\x80\\x00\"",     "vxi0/24 out A16+6,D16,INCR \"\\x80\\x00\"",
        "vxi0/24 out A16+6,D8,INCR \"\\x80\"",          "vxi0/24 in A16+8,D16,INCR \"\\x11\\\"3D\"",
        "vxi0/24 in A16+8,D16,INCR \"3D\\x11\\\"\"",    "vxi0/24 out A16+8,D16,INCR \"3D\\x11\\\"\"",
    };
    ASSERT_GE(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen[i], expected[i]) << i;
    // The transfer without the increment is still the last line, so the refused one never reached
    // the bus.
    EXPECT_EQ(seen.back(), "vxi0/24 in A16+60,D16 \"\\x00\\x01\\x00\\x02\\x00\\x03\"");
}

TEST_F(VxiDeviceTest, MemoryPiecesFollowTheWindows) {
    using K = VxiRegisterList::Kind;
    // 32-bit access; a big-endian instrument (the swap on): values lie as the bus has them.
    regs->memAccess(NoByteAccess, false, true)->addEntry(K::WriteMemory, "edge", 0x100000 - 4, ENCODING_WORD32);
    auto four = integers({1, 2, 3, -1});
    regs->writeMemoryCountIncrementName(four.get(), 4, true, "edge");
    Owned<LongInt> back(LongInt::new_());
    // The count of 4 makes the result an array of four elements; the register reads above pass
    // null and get a single value.
    regs->readMemoryCountIncrementEncodingOffsetName(back.get(), Counts({4}).get(), true, ENCODING_WORD32, 0x100000 - 4, "edge");
    ASSERT_EQ(back->curNumElements(), 4);
    EXPECT_EQ(*static_cast<const std::int32_t*>(back->scalarValueAtOffset(3)), -1);
    const std::vector<std::string> seen = lines(24);
    // Two pieces for the write and two for the read, as the four elements lie on both sides of the
    // 1 MB boundary.
    ASSERT_EQ(seen.size(), 4u);
    // One element in the first megabyte's window, three at the start of the next.
    EXPECT_EQ(seen[0], "vxi0/24 in A24+1048572,D32,INCR \"\\x00\\x00\\x00\\x01\"");
    EXPECT_EQ(seen[1], "vxi0/24 in A24+1048576,D32,INCR \"\\x00\\x00\\x00\\x02\\x00\\x00\\x00\\x03\\xFF\\xFF\\xFF\\xFF\"");
    // Past the memory's end, and an instrument without memory: refused before the bus.
    const Refusal past = refusal([&] {
        // 0x1ffffc + 8 = 0x200004, one element past the end of the 2 MB.
        regs->readMemoryCountIncrementEncodingOffsetName(back.get(), Counts({2}).get(), true, ENCODING_WORD32, 0x200000 - 4, "edge");
    });
    EXPECT_EQ(past.code, 811);
    EXPECT_TRUE(saysInfo(past, "Address 0x1ffffc + 8 bytes is outside memory"));
    // A string cannot take 32-bit integers, and the type is refused although the offset is good.
    Owned<CString> text(static_cast<CString*>(CString::new_()));
    EXPECT_EQ(refusal([&] {
                  regs->readMemoryCountIncrementEncodingOffsetName(text.get(), Counts({1}).get(), true, ENCODING_WORD32, 0, "edge");
              }).message.find("arg must be integer") != std::string::npos,
              true);
    // Slot 25 has no memory, so even offset 0 is outside it.
    regs->fullAddress(16025);
    const Refusal none = refusal([&] {
        regs->readMemoryCountIncrementEncodingOffsetName(back.get(), Counts({1}).get(), true, ENCODING_WORD32, 0, "edge");
    });
    EXPECT_EQ(none.code, 811);
    EXPECT_TRUE(saysInfo(none, "Address 0x0000 is outside of memory"));
    // Still the four lines from before: the refusals on slot 24 caused no bus access.
    EXPECT_EQ(lines(24).size(), 4u);
}

// Arrays of each width across the first window's end: every element lands at its place
// and reads back as written, the written value left as it was.
TEST_F(VxiDeviceTest, LargeArraysCrossingAWindowReadBackWhole) {
    using K = VxiRegisterList::Kind;
    struct Case {
        const char* name;
        int encoding;
        std::int32_t byteAccess;
        bool word, longWord, bigEndian;
        std::uint32_t count;
    };
    // The two "Halves" cases move 32-bit values with 16-bit access only, once in each byte order.
    // The counts are odd, so the two sides of the boundary never hold equally many elements.
    const Case cases[] = {
        {"bytes", ENCODING_BYTE, ByteEvenOdd, true, false, false, 150001},
        {"words", ENCODING_WORD16, NoByteAccess, true, false, false, 150001},
        {"longWords", ENCODING_WORD32, NoByteAccess, false, true, true, 100001},
        {"longHalves", ENCODING_WORD32, NoByteAccess, true, false, true, 100001},
        {"realHalves", ENCODING_REAL32, NoByteAccess, true, false, false, 100001},
        {"reals", ENCODING_REAL32, NoByteAccess, false, true, true, 100001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t size = static_cast<std::uint32_t>(vxiEncodingSize(c.encoding));
        // Half the elements before the 1 MB window's end, half after.
        const std::uint32_t offset = 0x100000 - size * (c.count / 2);
        regs->memAccess(c.byteAccess, c.word, c.longWord);
        regs->littleEndianDevice(!c.bigEndian);
        regs->addEntry(K::WriteMemory, c.name, offset, c.encoding);
        const bool real = c.encoding == ENCODING_REAL32;
        Owned<Container> out(real ? static_cast<Container*>(Real::new_()) : LongInt::new_());
        out->numDims(1);
        for (std::uint32_t i = 0; i < c.count; ++i) {
            // The product wraps at 32 bits and the shift keeps its top bits, as many as the
            // element has. Neighbours therefore differ widely, and a shifted or swapped element
            // shows. For i = 1 and bytes, 0x9E3779B1 >> 24 is 0x9E, which the next line turns into
            // -98.
            const std::int32_t n = static_cast<std::int32_t>(i * 2654435761u >> (32 - 8 * std::min(size, 4u)));
            const std::int32_t v = size == 1 ? static_cast<std::int8_t>(n) : size == 2 ? static_cast<std::int16_t>(n) : n;
            // Thirds are mostly not exact in 32 bits, so the value read back is compared with the
            // written one rounded to float, not with the double itself.
            const double r = v / 3.0;
            real ? (void)out->appendScalarValue(&r) : (void)out->appendScalarValue(&v);
        }
        // Kept because a write that converted or swapped in place would spoil "out" and then agree
        // with itself.
        Owned<Container> before(static_cast<Container*>(out->copy()));
        regs->writeMemoryCountIncrementName(out.get(), static_cast<int>(c.count), true, c.name);
        Owned<Container> back(real ? static_cast<Container*>(Real::new_()) : LongInt::new_());
        regs->readMemoryCountIncrementEncodingOffsetName(back.get(), Counts({static_cast<std::int32_t>(c.count)}).get(), true,
                                                         c.encoding, static_cast<std::int32_t>(offset), c.name);
        ASSERT_EQ(back->curNumElements(), static_cast<std::int32_t>(c.count));
        std::uint32_t wrong = 0;
        for (std::uint32_t i = 0; i < c.count; ++i) {
            const auto at = static_cast<std::int32_t>(i);
            if (real) {
                const double written = *static_cast<const double*>(before->scalarValueAtOffset(at));
                // An element counts once if the source changed or the value read back is wrong.
                // The total is checked after the loop, so a broken transfer gives one failure and
                // not a hundred thousand.
                wrong += *static_cast<const double*>(out->scalarValueAtOffset(at)) != written ||
                         *static_cast<const double*>(back->scalarValueAtOffset(at)) != static_cast<float>(written);
            } else {
                const std::int32_t written = *static_cast<const std::int32_t*>(before->scalarValueAtOffset(at));
                wrong += *static_cast<const std::int32_t*>(out->scalarValueAtOffset(at)) != written ||
                         *static_cast<const std::int32_t*>(back->scalarValueAtOffset(at)) != written;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(VxiDeviceTest, MessagesGoWordSerialToAMessageBasedInstrumentOnly) {
    // Slot 24 is register-based and no SCPI driver speaks for it, so there is no message session
    // that could be polled.
    const Refusal noDriver = refusal([&] { regs->spoll(); });
    EXPECT_EQ(noDriver.code, 803);
    EXPECT_TRUE(saysInfo(noDriver, "No SCPI Driver present for device"));
    regs->fullAddress(16025);
    regs->vxiDriver()->enableLogging();
    EXPECT_EQ(identity(), "Sim,DVM,1,1.0");
    // 0x10 is the message-available bit of the status byte; with the answer already read it must
    // be clear.
    EXPECT_EQ(regs->spoll() & 0x10, 0);
    regs->deactivate();
    StrFifo* log = regs->vxiDriver()->logStream();
    bool sawStar = false;
    // 0x2a is the '*' that starts "*IDN?", logged as number 00000 because it is the first byte of
    // the message. Logging has to be on before identity() for it to be there.
    for (int i = 0; i < log->size(); ++i) sawStar = sawStar || std::string(log->strAt(i)) == "00000  >  0x2a   *  LA:25";
    EXPECT_TRUE(sawStar);
    bool sawReadStatus = false;
    for (int i = 0; i < log->size(); ++i)
        sawReadStatus = sawReadStatus || std::string(log->strAt(i)).find("0xcfff  LA:25 ! READ STATUS") != std::string::npos;
    EXPECT_TRUE(sawReadStatus);
}

// The SCPI driver unit of the interface gives a register-based instrument its own message
// session; its registers stay on the instrument's session.
TEST_F(VxiDeviceTest, ASCPIDriverGivesARegisterBasedInstrumentMessages) {
    regs->fullAddress(16026);
    EXPECT_EQ(identity(), "Sim,Counter,2,1.0");
    EXPECT_EQ(regs->spoll() & 0x10, 0);
    regs->clear();
    regs->deactivate();
    regs->addEntry(VxiRegisterList::ReadRegisters, "id", 0, ENCODING_WORD16);
    Owned<LongInt> id(LongInt::new_());
    // Made after deactivate(), to show that register access does not depend on the message
    // session.
    regs->readRegisterCountIncrementEncodingOffsetName(id.get(), nullptr, true, ENCODING_WORD16, 0, "id");
    // The word is sign-extended on reading, 0xCFFF becoming -12289, so the mask is needed before
    // the comparison.
    EXPECT_EQ(id->longValue() & 0xFFFF, 0xCFFF);  // register-based
    const std::vector<std::string> seen = lines(26);
    const std::vector<std::string> expected = {"vxi0/26 cmd SCPI \"\"", "vxi0/26 in - \"*IDN?\\n\"",
                                               "vxi0/26 out END \"Sim,Counter,2,1.0\\n\"",
                                               "vxi0/26 cmd READ STATUS \"\"", "vxi0/26 cmd CLEAR \"\"",
                                               "vxi0/26 out A16+0,D16,INCR \"\\xCF\\xFF\""};
    // The whole transcript of the slot is compared, so a second opening of the SCPI session or an
    // extra poll would fail here.
    EXPECT_EQ(seen, expected);
}

// The panel driver's state is the instrument's own, and known until a message session is
// open to lose it.
TEST_F(VxiDeviceTest, TheInstrumentStateCountsOnlyOnceAMessageSessionIsOpen) {
    regs->fullAddress(16025);
    IODevice* device = regs;
    // Marking the state unknown has no effect yet, as no message session is open. After eid() it
    // does read as unknown, and from then on a value that is set is the value read back.
    device->idStateKnown(false);
    EXPECT_TRUE(device->idStateKnown());
    regs->eid();
    EXPECT_FALSE(device->idStateKnown());
    device->idStateKnown(true);
    EXPECT_TRUE(device->idStateKnown());
}

TEST_F(VxiDeviceTest, ASignalInterruptReachesTheDeviceOnce) {
    regs->vxiDriver()->enableLogging();
    regs->enableInterrupt();
    std::int32_t value = 0;
    EXPECT_FALSE(regs->sentInterrupt(&value));
    EXPECT_EQ(sim.sim().control("vxi vxi0 24 16 3"), "OK\n");
    EXPECT_EQ(sim.sim().control("vxi vxi0 24 16 5"), "OK\n");
    // Taken as they come, one or both at a time, until the second is seen.
    for (int i = 0; i < 2000 && value != 5; ++i)
        if (!regs->sentInterrupt(&value)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(regs->sentInterrupt(&value));
    // Two before one test: the second's value, once.
    regs->sentInterruptASecVal(true, 7);
    regs->sentInterruptASecVal(true, 8);
    EXPECT_TRUE(regs->sentInterrupt(&value));
    EXPECT_EQ(value, 8);
    EXPECT_FALSE(regs->sentInterrupt(&value));
    StrFifo* log = regs->vxiDriver()->logStream();
    ASSERT_GE(log->size(), 1);
    // Both values recorded by hand are logged although only the 8 was handed out, so the 5 from
    // the simulator is third from the end. substr(5) cuts off the entry's running number.
    EXPECT_EQ(std::string(log->strAt(log->size() - 1)).substr(5), " Signal Interrupt:0x08 LA:24");
    EXPECT_EQ(std::string(log->strAt(log->size() - 3)).substr(5), " Signal Interrupt:0x05 LA:24");
    regs->disableInterrupt();
}

// A message-based instrument's own session, and a register-based one's SCPI driver session.
TEST_F(VxiDeviceTest, AnInstrumentsRequestIsTakenOnce) {
    const struct {
        int address;
        const char* instrument;
    } cases[] = {{16025, "dvm"}, {16026, "counter"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instrument);
        regs->fullAddress(c.address);
        regs->vxiDriver()->enableLogging();
        // Enabled before the simulator raises the request, and checked to be quiet first, so that
        // the request seen below is the one made here.
        regs->enableSRQ();
        EXPECT_FALSE(regs->requestService());
        EXPECT_EQ(sim.sim().control(std::string("srq ") + c.instrument), "OK\n");
        bool requested = false;
        // The condition stores the result and stops at the first true. requestService() also
        // consumes the request, so calling it again to test the outcome would find nothing.
        for (int i = 0; i < 2000 && !(requested = regs->requestService()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(requested);
        EXPECT_FALSE(regs->requestService());
        StrFifo* log = regs->vxiDriver()->logStream();
        EXPECT_EQ(std::string(log->strAt(log->size() - 1)).substr(5),
                  " Request True(SRQ) LA:" + std::to_string(c.address % 1000));
        regs->disableSRQ();
    }
}

TEST_F(VxiDeviceTest, TheInterfaceFiresTriggerLinesAndRecordsTheirInterrupts) {
    VXIDriver* vxi = regs->vxiDriver();
    vxi->enableLogging();
    Owned<LongInt> lines5 = integers({5}), none = integers({0}), tooMany = integers({256});
    // The line number is passed as a scalar, so the one-element arrays are reduced to that.
    lines5->numDims(0);
    none->numDims(0);
    tooMany->numDims(0);
    const int before = vxi->logStream()->size();
    // A value of 0 names no line: nothing is fired and nothing logged. 256 is out of range and
    // raises 401.
    vxi->triggerWhichWithMode(VXIDriver::Ttl, none.get(), VXIDriver::Pulse);
    EXPECT_EQ(vxi->logStream()->size(), before);
    EXPECT_EQ(refusal([&] { vxi->triggerWhichWithMode(VXIDriver::Ttl, tooMany.get(), VXIDriver::Pulse); }).code, 401);
    vxi->triggerWhichWithMode(VXIDriver::Ttl, lines5.get(), VXIDriver::Pulse);
    // The line number sits in the top four bits of a 16-bit word: 5 << 12 is 0x5000, which the
    // simulator's transcript shows in decimal as 20480.
    EXPECT_EQ(std::string(vxi->logStream()->strAt(before)), "00001 PULSE TTL Trig:0x5000 LA:0");
    EXPECT_EQ(lines(0).back(), "vxi0/0 cmd TRIG \"pulse 20480\"");
    vxi->enableTTLInterrupts();
    EXPECT_EQ(sim.sim().control("vxi vxi0 0 3 0x3000"), "OK\n");
    std::int32_t which = 0;
    for (int i = 0; i < 2000 && !vxi->takeEvent(VXIDriver::TtlTrigger, &which); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(which, 3);
    EXPECT_FALSE(vxi->takeEvent(VXIDriver::TtlTrigger, &which));
    // The handler cleared the latches and re-armed them before recording.
    const std::vector<std::string> seen = lines(0);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], "vxi0/0 cmd CMD \"1073741827 12288 0\"");
    EXPECT_EQ(seen.back(), "vxi0/0 cmd CMD \"1073741828 12288 0\"");
    EXPECT_EQ(refusal([&] { vxi->lockInterface(); }).code, 313);
}

TEST_F(VxiDeviceTest, LogLinesHaveTheirVxiForms) {
    VXIDriver* vxi = regs->vxiDriver();
    StrFifo* log = vxi->logStream();
    const int before = log->size();
    vxi->logWSCommandBytes(3, 0xEDFF);
    vxi->logBytesCountModeFromDevice("A\n", 2, IODriver::LogRead, 24);
    vxi->logSRQ(7);
    // One line for the command, one for each of the two bytes, and one for the request.
    ASSERT_EQ(log->size(), before + 4);
    // The blanks after TRIGGER belong to the form, as the command name is padded. The leading
    // numbers are not line positions: the command and the first byte both carry 00001.
    EXPECT_EQ(std::string(log->strAt(before)), "00001  *  0xedff  LA:3 ! TRIGGER       ");
    EXPECT_EQ(std::string(log->strAt(before + 1)), "00001  <  0x41   A  LA:24");
    EXPECT_EQ(std::string(log->strAt(before + 2)), "00002  <  0x0a  <LF>  LA:24");
    EXPECT_EQ(std::string(log->strAt(before + 3)), "00004 Request True(SRQ) LA:7");
    // 0x1234 as a command word, and 99 as the last argument of an interrupt, raise 999.
    EXPECT_EQ(refusal([&] { vxi->logWSCommandBytes(3, 0x1234); }).code, 999);
    EXPECT_EQ(refusal([&] { vxi->logInterrupt(3, 0, 99); }).code, 999);
}

}  // namespace
}  // namespace qel
