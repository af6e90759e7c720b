/*
 * Checks readScript(), which turns a text into either a Script or a ScriptError with a line and a
 * message. One test reads each kind of instrument entry back from its specification, one goes
 * through a table of faulty scripts, and one reads a VXI mainframe. No simulator runs here; the
 * result variant alone is examined.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "tools/qelsim/script.h"

namespace qel::qelsim {
namespace {

// The first instrument uses every entry an instrument can have here, and the second has none, to
// show what is left at its default.
TEST(QelsimScript, ReadsEveryKindOfEntry) {
    const auto read = readScript(R"((instrument "dvm"
  (idn "Maker,Model,1,2")
  (serial) (tcp) (vxi11 "inst0") (gpib 5) (gpib 6 2)
  (setting "VOLT:RANG" "10" (allowed "1" "10"))
  (command "INIT")
  (query "CONF?" "VOLT {VOLT:RANG}")
  (block "CURV?" real64 little indefinite 16)
  (block "WAV?" int16 big definite "{volt:rang}")
  (delay answer 0.5 byte 0.001 command 0.25))
(instrument "psu"))");
    // The streamed text is evaluated only when the assertion fails, which is when the variant does
    // hold a ScriptError.
    ASSERT_TRUE(std::holds_alternative<Script>(read)) << std::get<ScriptError>(read).text;
    const Script& script = std::get<Script>(read);
    ASSERT_EQ(script.instruments.size(), 2u);
    const InstrumentSpec& dvm = script.instruments[0];
    EXPECT_EQ(dvm.idn, "Maker,Model,1,2");
    EXPECT_TRUE(dvm.serial && dvm.tcp);
    EXPECT_EQ(dvm.vxi11Devices, std::vector<std::string>{"inst0"});
    // An address without a secondary is stored with -1, so it differs from secondary address 0.
    EXPECT_EQ(dvm.gpibAddresses, (std::vector<GpibPlace>{{5, -1}, {6, 2}}));
    ASSERT_EQ(dvm.settings.size(), 1u);
    EXPECT_EQ(dvm.settings[0].allowed, (std::vector<std::string>{"1", "10"}));
    EXPECT_EQ(dvm.queries[0].answer, "VOLT {VOLT:RANG}");
    ASSERT_EQ(dvm.blocks.size(), 2u);
    EXPECT_EQ(dvm.blocks[0].format, SampleFormat::Real64);
    EXPECT_FALSE(dvm.blocks[0].bigEndian);
    EXPECT_FALSE(dvm.blocks[0].definite);
    EXPECT_EQ(dvm.blocks[0].points, 16);
    // The braces that mark a setting are stripped, but the name keeps the case it was written in.
    EXPECT_EQ(dvm.blocks[1].pointsSetting, "volt:rang");
    EXPECT_DOUBLE_EQ(dvm.delays.answer, 0.5);
    EXPECT_DOUBLE_EQ(dvm.delays.perByte, 0.001);
    EXPECT_DOUBLE_EQ(dvm.delays.perCommand, 0.25);
    // A transport that the script does not name stays off.
    EXPECT_FALSE(script.instruments[1].serial);
}

// Each row gives a text, the line the error must carry and a part of its message. When two entries
// clash, the line is that of the second.
TEST(QelsimScript, RefusesBadScriptsWithTheirLine) {
    // Some rows sit just past a limit. A24 addresses have 24 bits, so a base of 0xFF0000 with a
    // size of 0x20000 ends at 0x1010000, past 0x1000000. The bus address 31 is one more than the
    // highest allowed, for primary and secondary alike. An instrument fills one VXI slot only,
    // whether a message device names it or a register device does through scpi. The two unfinished
    // texts leave their message open with an empty string.
    struct Case {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"(instrument \"a\")\n(device \"b\")", 2, "unknown block \"device\""},
        {"(instrument \"a\"\n (colour red))", 2, "unknown block \"colour\""},
        {"(instrument)", 1, "missing the instrument's name"},
        {"(instrument \"a b\")", 1, "is not a name"},
        {"(instrument \"a\" (gpib 31))", 1, "primary address from 0 to 30"},
        {"(instrument \"a\" (gpib x))", 1, "primary address"},
        {"(instrument \"a\" (setting \"S\" \"3\" (allowed \"1\" \"2\")))", 1, "not among its allowed values"},
        {"(instrument \"a\" (block \"C?\" int8 big definite 4))", 1, "is not a format"},
        {"(instrument \"a\" (block \"C?\" int16 big definite 0))", 1, "number of points"},
        {"(instrument \"a\" (block \"C?\" int16 big definite \"{N}\"))", 1, "no setting \"N\" counts the points of \"C?\""},
        {"(instrument \"a\" (setting \"N\" \"all\")\n (block \"C?\" int16 big definite \"{n}\"))", 2,
         "\"all\" of \"N\" is not a number of points"},
        {"(instrument \"a\" (delay answer -1))", 1, "not a time"},
        {"(instrument \"a\" (delay soon 1))", 1, "unknown delay"},
        {"(instrument \"a\")\n(instrument \"a\")", 2, "two instruments are named"},
        {"(instrument \"a\" (gpib 3))\n(instrument \"b\" (gpib 3))", 2, "two instruments at GPIB address 3"},
        {"(instrument \"a\" (gpib 3 1))\n(instrument \"b\" (gpib 3 1))", 2, "two instruments at GPIB address 3,1"},
        {"(instrument \"a\" (gpib 3 31))", 1, "secondary address from 0 to 30"},
        {"(instrument \"a\" (vxi11 \"gpib0\"))", 1, "is taken"},
        {"(instrument \"a\" (idn \"open", 1, ""},
        {"(instrument \"a\"", 1, ""},
        {"(instrument \"a\")) x", 1, "text outside"},
        {"(vximainframe \"v\" (device 0 register))", 1, "logical address from 1 to 255"},
        {"(vximainframe \"v\" (device 3 register)\n (device 3 register))", 2, "two VXI devices at logical address 3"},
        {"(vximainframe \"v\" (device 3 memory))", 1, "is not a device class"},
        {"(vximainframe \"v\" (device 3 message \"none\"))", 1, "no instrument is named \"none\""},
        {"(vximainframe \"v\" (device 3 register (memory A16 0 256)))", 1, "is not an address space"},
        {"(vximainframe \"v\" (device 3 register (memory A24 100 256)))", 1, "is not the memory's base"},
        {"(vximainframe \"v\" (device 3 register (memory A24 0 0x2000000)))", 1, "is not the memory's size"},
        {"(vximainframe \"v\" (device 3 register (memory A24 0xFF0000 0x20000)))", 1, "ends past its address space"},
        {"(vximainframe \"v\" (device 3 register (memory A32 65536 -65536)))", 1, "is not the memory's size"},
        {"(vximainframe \"v\" (slot 3))", 1, "unknown block \"slot\" in a VXI mainframe"},
        {"(instrument \"a\")\n(vximainframe \"v\" (device 3 message \"a\") (device 4 message \"a\"))", 2,
         "is in two VXI slots"},
        {"(gpioport \"v\")\n(vximainframe \"v\")", 2, "the name \"v\" is taken"},
        {"(instrument \"a\")\n(vximainframe \"v\" (device 3 message \"a\" (scpi \"a\")))", 2,
         "unknown block \"scpi\" in a VXI device"},
        {"(vximainframe \"v\" (device 3 register (scpi \"none\")))", 1, "no instrument is named \"none\""},
        {"(instrument \"a\")\n(vximainframe \"v\" (device 3 message \"a\") (device 4 register (scpi \"a\")))", 2,
         "is in two VXI slots"},
    };
    for (const Case& c : cases) {
        const auto read = readScript(c.text);
        ASSERT_TRUE(std::holds_alternative<ScriptError>(read)) << c.text;
        const ScriptError& error = std::get<ScriptError>(read);
        EXPECT_EQ(error.line, c.line) << c.text;
        // An empty expectation is found in any text, so the check after this one makes sure that
        // those rows have a message too.
        EXPECT_NE(error.text.find(c.says), std::string::npos) << c.text << " -> " << error.text;
        EXPECT_FALSE(error.text.empty()) << c.text;
    }
    // The text holds a zero byte inside the name. The length of 17 is given because a plain C
    // string would end there and test a different fault.
    EXPECT_TRUE(std::holds_alternative<ScriptError>(readScript(std::string("(instrument \"a\0\")", 17))));
}

// The register device owns memory and no instrument; the message device names the instrument
// declared before the mainframe and has no memory.
TEST(QelsimScript, ReadsAVxiMainframe) {
    const auto read = readScript("(instrument \"dvm\")\n(vximainframe \"vxi0\" (device 24 register (memory A32 0x10000 0x20000))\n"
                                 " (device 25 message \"dvm\"))");
    ASSERT_TRUE(std::holds_alternative<Script>(read)) << std::get<ScriptError>(read).text;
    // Refers into read, which must therefore outlive it.
    const auto& frames = std::get<Script>(read).vxiMainframes;
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].devices.size(), 2u);
    const VxiDeviceSpec& registers = frames[0].devices[0];
    EXPECT_EQ(registers.logicalAddress, 24);
    EXPECT_FALSE(registers.messageBased);
    // The letter goes and the width stays: A32 is stored as 32, and 0 further down means no
    // memory.
    EXPECT_EQ(registers.addressSpace, 32);
    EXPECT_EQ(registers.memoryBase, 0x10000u);
    EXPECT_EQ(registers.memorySize, 0x20000u);
    EXPECT_TRUE(frames[0].devices[1].messageBased);
    EXPECT_EQ(frames[0].devices[1].instrument, "dvm");
    EXPECT_EQ(frames[0].devices[1].addressSpace, 0);
}

}  // namespace
}  // namespace qel::qelsim
