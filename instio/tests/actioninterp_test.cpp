// The action interpreter on compiled drivers against a recording bus: what it sends, what
// it reads into components, its control flow and arithmetic, and its messages.

#include "instio/actioninterp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>

#include "instio/drivermessage.h"
#include "instio/tests/driverfiles.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

// Answers each message it is sent from a table of queries and keeps what was sent.
class RecordingBus : public DriverBus {
public:
    // Live mode is a plain flag here, so a test can switch it directly through isLive as well as
    // through the interpreter.
    bool live() const override { return isLive; }
    void setLive(bool on) override { isLive = on; }
    // As a configured instrument: live exactly at an address above 0.
    void setAddress(long address) override {
        DriverBus::setAddress(address);
        isLive = address > 0;
    }
    void write(const std::string& bytes, bool end) override {
        // A reply is found by the whole message, line end included, as in "ERR?\n"; a message
        // without an entry gets no answer. The reply is appended to what is still unread and does
        // not replace it, so a test that reuses the bus after a failed read has to clear pending
        // itself.
        sent.push_back(bytes);
        if (auto it = replies.find(bytes); it != replies.end()) pending.insert(pending.end(), it->second.begin(), it->second.end());
        (void)end;
    }
    bool readByte(unsigned char& byte, bool& end) override {
        if (pending.empty()) return false;
        byte = static_cast<unsigned char>(pending.front());
        pending.pop_front();
        // END is reported with the byte that empties the queue. Two replies waiting together
        // therefore read as one message with a single END after the second.
        end = pending.empty();
        return true;
    }
    // Commands and polls go into the same list as the messages, so a test can check their order
    // against the data sent.
    void command(Command c) override { sent.push_back("command " + std::to_string(static_cast<int>(c))); }
    int serialPoll() override {
        sent.push_back("spoll");
        return status;
    }
    // Starts live although no address has been set, so most tests can send without calling
    // setAddress. The rule about addresses above 0 takes hold with the first setAddress.
    bool isLive = true;
    int status = 0;
    std::vector<std::string> sent;
    // The answer 0 lets the error check of kDriver pass, so tests of that driver need no reply of
    // their own for it. Drivers that declare no ERROR COMPONENT do not ask.
    std::map<std::string, std::string> replies = {{"ERR?\n", "0\n"}};
    std::deque<char> pending;
};

constexpr const char* kDriver =
    "REVISION 2.0;\nEOL 10;\n"
    "COMPONENT N; TYPE INTEGER; END COMPONENT;\n"
    "COMPONENT V; TYPE REAL;\n"
    "  SET ACTIONS; OUTPUT STRING \"V \"; OUTPUT V; END ACTIONS;\n"
    "  GET ACTIONS; OUTPUT STRING \"V?\"; ENTER V; END ACTIONS;\n"
    "END COMPONENT;\n"
    "COMPONENT LOOPED; TYPE INTEGER;\n"
    "  SET ACTIONS; FOR N = 1 TO LOOPED; OUTPUT N; FLUSH; NEXT N; END ACTIONS;\n"
    "END COMPONENT;\n"
    "COMPONENT S; TYPE STRING 5; GET ACTIONS; OUTPUT STRING \"S?\"; ENTER S; END ACTIONS; END COMPONENT;\n"
    "COMPONENT MODE; TYPE DISCRETE; VALUES A B C;\n"
    "  SET ACTIONS; OUTPUT MODE TABLE \"MA\" \"MB\" \"MC\"; END ACTIONS;\n"
    "END COMPONENT;\n"
    "COMPONENT CALC; TYPE REAL;\n"
    "  SET ACTIONS; IF CALC > 10 THEN; V = CALC * 2; ELSE; V = CALC - 1; END IF; END ACTIONS;\n"
    "END COMPONENT;\n"
    "COMPONENT PICKED; TYPE REAL;\n"
    "  SET ACTIONS;\n"
    "    SELECT PICKED; CASE 1; N = 10; CASE RANGE 2 5; N = 20; CASE ELSE; N = 30; END SELECT;\n"
    "  END ACTIONS;\n"
    "END COMPONENT;\n"
    "COMPONENT BIG; TYPE INTEGER; SET ACTIONS; N = 40000; END ACTIONS; END COMPONENT;\n"
    "COMPONENT ERR NOTSAVED; TYPE INTEGER;\n"
    "  GET ACTIONS; OUTPUT STRING \"ERR?\"; ENTER ERR; END ACTIONS;\n"
    "END COMPONENT;\n"
    "ERROR COMPONENT ERR;\n";

// Gives each test a freshly compiled kDriver, a bus and an interpreter joined to both under the
// device name "dvm", which then appears in the messages.
class ActionInterpreterTest : public DriverFileTest {
protected:
    void SetUp() override {
        DriverFileTest::SetUp();
        // Assigns into the img member that in was already built on, so the tests depend on the
        // interpreter working with that same object.
        img = CidImage::read(compileSource("test", kDriver), "dvm");
    }
    int ord(const char* name) const { return img.findComponent(name); }
    // Runs the body and answers the message it raised, "" when none.
    std::string messageOf(const std::function<void()>& body) {
        const Raised r = raised(body);
        // Clears the raised error so that one test can provoke several in a row, each starting
        // from a clean error state.
        errClear();
        return r.message;
    }

    CidImage img;
    RecordingBus bus;
    // Must stay declared after img and bus, because members are built in order of declaration and
    // this one takes both.
    ActionInterpreter in{img, bus, "dvm"};
};

TEST_F(ActionInterpreterTest, SetSendsItsCommandThenChecksForErrors) {
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("V"), 2.5); }), "");
    // The two OUTPUT statements of V's SET list collect into one message, "V " and "2.5", which
    // goes out with the line feed at the end of the list. The error component's GET list then
    // sends its own query.
    EXPECT_EQ(bus.sent, (std::vector<std::string>{"V 2.5\n", "ERR?\n"}));
    EXPECT_EQ(in.number(ord("V")), 2.5);
    EXPECT_EQ(in.validity(ord("V")), 1);
}

TEST_F(ActionInterpreterTest, TheInstrumentsErrorIsRaised) {
    bus.replies["ERR?\n"] = "-113\n";
    // A nonzero answer from the error component becomes message 1051 carrying the instrument's
    // number. The SET itself has already been sent by then, as the check follows the list.
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("V"), 1); }), "Instrument driver error 1051: Device dvm reported error -113,\n");
}

TEST_F(ActionInterpreterTest, GetReadsTheInstrumentsAnswer) {
    // A sign, an exponent, trailing zeros and a carriage return before the line feed must all be
    // accepted, giving 1.2345.
    bus.replies["V?\n"] = "+1.23450000E+00\r\n";
    bus.replies["S?\n"] = "hello world\n";
    EXPECT_EQ(messageOf([&] {
                  in.get(ord("V"));
                  in.get(ord("S"));
              }),
              "");
    EXPECT_EQ(in.number(ord("V")), 1.2345);
    EXPECT_EQ(in.text(ord("S")), "hello");  // read no further than the text's room
    // A GET is followed by the error check just as a SET is, so two GETs make four messages.
    EXPECT_EQ(bus.sent, (std::vector<std::string>{"V?\n", "ERR?\n", "S?\n", "ERR?\n"}));
}

TEST_F(ActionInterpreterTest, ControlFlow) {
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("LOOPED"), 3); }), "");
    // FLUSH inside the loop sends each counter value as a message of its own; the error check
    // comes once, after the whole list.
    EXPECT_EQ(bus.sent, (std::vector<std::string>{"1\n", "2\n", "3\n", "ERR?\n"}));
    // CALC at 20 takes the THEN branch, 20 * 2 = 40, and at 3 the ELSE branch, 3 - 1 = 2. PICKED
    // shows that CASE RANGE 2 5 includes its upper bound, since 5 gives 20, while 5.5 falls
    // through to CASE ELSE and gives 30. MODE must stay the last case, because the check after the
    // loop looks at what it sent.
    const struct {
        const char* component;
        double set;
        const char* result;
        double want;
    } cases[] = {
        {"CALC", 20, "V", 40}, {"CALC", 3, "V", 2},      {"PICKED", 1, "N", 10},
        {"PICKED", 5, "N", 20}, {"PICKED", 5.5, "N", 30}, {"MODE", 2, "MODE", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf([&] { in.setNumber(ord(c.component), c.set); }), "") << c.component << " " << c.set;
        EXPECT_EQ(in.number(ord(c.result)), c.want) << c.component << " " << c.set;
    }
    // The last message is the error query, so the one before it belongs to MODE. Index 2 selects
    // the third entry of the table, "MC", as indexes count from 0.
    EXPECT_EQ(bus.sent[bus.sent.size() - 2], "MC\n");
}

TEST_F(ActionInterpreterTest, MessagesNameTheDeviceComponentAndLine) {
    const std::string overflow = messageOf([&] { in.setNumber(ord("BIG"), 1); });
    // The line number is cut off after the last space, so this check covers the wording up to
    // "line " and not the number. N is an INTEGER, which 40000 does not fit.
    EXPECT_EQ(overflow.substr(0, overflow.rfind(' ') + 1),
              "Instrument driver error 1066: Numeric overflow in device dvm, component BIG, line ");
    // MODE has three values, so index 7 lies past the OUTPUT TABLE. The error arises inside a
    // running list and the message can therefore name component and line.
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("MODE"), 7); }),
              "Instrument driver error 1060: Value out of range in an OUTPUT TABLE statement in device dvm, component MODE, "
              "line 13");
    EXPECT_EQ(messageOf([&] { in.setText(ord("S"), "too long"); }),
              "Instrument driver error 1071: String overflow error in device dvm, component ???");
    // A failed run leaves no component behind for the next message.
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("N"), 1e6); }),
              "Instrument driver error 1066: Numeric overflow in device dvm, component ???");
}

TEST_F(ActionInterpreterTest, DebuggingTracesTheLinesRun) {
    const std::string trace = folder.file("debug.out");
    in.traceFile = trace.c_str();
    // Debugging is still off for these two runs, so the run of V's list leaves no trace either;
    // the file must not exist until the level is raised.
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("N"), 1); }), "");  // no list, no line
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("V"), 1); }), "");
    EXPECT_FALSE(std::filesystem::exists(trace));
    errorState.debugLevel = 1;
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("V"), 1); }), "");
    // errorState outlives the interpreter, so the level is put back to 0 lest later tests write
    // traces too.
    errorState.debugLevel = 0;
    // The SET list's line, then the error check's GET list's.
    const std::vector<std::uint8_t> got = bytesOf(trace);
    EXPECT_EQ(std::string(got.begin(), got.end()), "ID dvm, line 5\nID dvm, line 25\n");
}

TEST_F(ActionInterpreterTest, NotLiveSendsNothingAndReadsNothing) {
    bus.isLive = false;
    EXPECT_EQ(messageOf([&] {
                  in.setNumber(ord("V"), 4);
                  in.get(ord("V"));
              }),
              "");
    // The value 4 is still stored while nothing goes out, and the GET that follows neither asks
    // nor overwrites it.
    EXPECT_TRUE(bus.sent.empty());
    EXPECT_EQ(in.number(ord("V")), 4);
}

TEST_F(ActionInterpreterTest, RecallSendsWhatChanged) {
    bus.replies.clear();
    // Without the error check the list of sent messages holds just what recallState sends, which
    // keeps the comparisons below exact.
    in.errorChecking = false;
    std::vector<std::uint8_t> state;
    const Raised r = raised([&] {
        in.setNumber(ord("V"), 2.5);
        state = in.saveState();
        in.setNumber(ord("V"), 7);
        bus.sent.clear();
        in.recallState(state);
        // The state holds V = 2.5 and the component now holds 7, so V is sent. The components that
        // were never set add nothing.
        EXPECT_EQ(bus.sent, (std::vector<std::string>{"V 2.5\n"}));
        // Nothing differs now: an incremental recall sends nothing, a full one all that is valid.
        bus.sent.clear();
        in.recallState(state);
        EXPECT_TRUE(bus.sent.empty());
        in.incremental = false;
        in.recallState(state);
        // With incremental off, equal values are sent as well. V is still the only message, being
        // the only component with a SET list that has become valid.
        EXPECT_EQ(bus.sent, (std::vector<std::string>{"V 2.5\n"}));
    });
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(state.size(), img.savedSize());
    // The first byte of a component's slot in the saved state is its validity, and the value
    // follows it.
    EXPECT_EQ(state[img.savedOffset(ord("V"))], 1);
    EXPECT_EQ(in.number(ord("V")), 2.5);
    // A text slot filled to its end still reads as a text of the component's length.
    std::fill(state.begin() + img.savedOffset(ord("S")) + 1, state.begin() + img.savedOffset(ord("S")) + 7, 'x');
    EXPECT_EQ(raisedCode([&] { in.recallState(state); }), 0);
    // Six bytes were filled with 'x' from the slot's second byte on, leaving no terminating zero,
    // yet a STRING 5 gives back five characters.
    EXPECT_EQ(in.text(ord("S")), "xxxxx");
}

TEST_F(ActionInterpreterTest, PokeInitialRestoresValuesAndValidity) {
    // Not live, the two settings below change the components without sending, so the empty sent
    // list at the end covers the settings and pokeInitial alike.
    bus.isLive = false;
    const Raised r = raised([&] {
        in.setNumber(ord("MODE"), 2);
        in.setText(ord("S"), "abc");
    });
    EXPECT_EQ(r.code, 0) << r.message;
    in.pokeInitial();
    EXPECT_EQ(in.number(ord("MODE")), 0);
    EXPECT_EQ(in.text(ord("S")), "");
    EXPECT_EQ(in.validity(ord("MODE")), 1);  // a component's validity starts valid unless the source says
    EXPECT_TRUE(bus.sent.empty());
}

// A loaded driver's components hold their INITIAL values but were never set: the first
// recall sends even a state equal to them. POKEINITIAL tells the views only of changes.
TEST_F(DriverFileTest, ComponentsStartAtTheirInitialValuesNeverSet) {
    CidImage img = CidImage::read(compileSource("initial",
                                                "REVISION 2.0;\nEOL 10;\n"
                                                "COMPONENT MODE; TYPE DISCRETE; VALUES A B C; INITIAL B;\n"
                                                "  SET ACTIONS; OUTPUT MODE TABLE \"MA\" \"MB\" \"MC\"; END ACTIONS;\n"
                                                "END COMPONENT;\n"
                                                "COMPONENT LEVEL NOPOKEINITIAL; TYPE CONTINUOUS; INITIAL 0.5;\n"
                                                "  SET ACTIONS; OUTPUT STRING \"L \"; OUTPUT LEVEL; END ACTIONS;\n"
                                                "END COMPONENT;\n"
                                                "COMPONENT N; TYPE INTEGER; INITIAL 7; END COMPONENT;\n"
                                                "COMPONENT LABEL; TYPE STRING 4; INITIAL \"ab\"; END COMPONENT;\n"),
                                  "dev");
    RecordingBus bus;
    ActionInterpreter in{img, bus, "dev"};
    std::vector<int> posted;
    // Collects the component numbers the interpreter announces, in order, so that the later check
    // shows which ones pokeInitial changed.
    in.posted = [&](int c) { posted.push_back(c); };
    const auto ord = [&](const char* name) { return img.findComponent(name); };
    EXPECT_EQ(in.number(ord("MODE")), 1);
    EXPECT_EQ(in.number(ord("LEVEL")), 0.5);  // one POKEINITIAL skips starts at its INITIAL too
    EXPECT_EQ(in.number(ord("N")), 7);
    EXPECT_EQ(in.text(ord("LABEL")), "ab");
    for (int c : img.componentChain()) EXPECT_EQ(in.validity(c), 0) << img.componentName(c);
    const Raised r = raised([&] {
        std::vector<std::uint8_t> state = in.saveState();
        // Marks every slot of the saved state valid while leaving the values alone. The state now
        // equals the components in value and differs in validity alone, which is enough for an
        // incremental recall to send it.
        for (int c : img.savedChain()) state[img.savedOffset(c)] = cid::kValid;
        in.recallState(state);
        // MODE at index 1 sends "MB" and LEVEL sends ".5" without a leading zero. N and LABEL have
        // no SET list and so send nothing.
        EXPECT_EQ(bus.sent, (std::vector<std::string>{"MB\n", "L .5\n"}));
        in.setNumber(ord("N"), 9);
        in.setNumber(ord("LEVEL"), 2);
        // Drops the announcements made by the recall and the two settings, leaving those of
        // pokeInitial.
        posted.clear();
        in.pokeInitial();
    });
    EXPECT_EQ(r.code, 0) << r.message;
    // N goes from 9 back to 7 and is announced. MODE and LABEL already hold their INITIAL values,
    // and LEVEL is exempt through NOPOKEINITIAL, so it keeps the 2 set above.
    EXPECT_EQ(posted, std::vector<int>{ord("N")});
    EXPECT_EQ(in.number(ord("LEVEL")), 2);
}

// Each case one statement in a SET list; the result in R (a number) or T (a text), or
// the driver message it raises.
TEST_F(DriverFileTest, ArithmeticAndTextFunctions) {
    // IDIV cuts toward zero, so 7 by -2 gives -3, and MOD takes the sign of the dividend, so -7 by
    // 2 gives -1. Angles are in degrees: SIN(30) is 0.5, and a true comparison yields 1. BINAND of
    // 12 and 10 is 8 and BINIOR is 14, together 8 + 1400 = 1408. BIT counts from 0: in 5, bit 2 is
    // set and bit 1 is not. Factors of 10 and 100 let one result check several functions at once.
    const struct {
        const char* statement;
        double number;
        // When null, the number in R is checked instead.
        const char* text;
        // The driver message expected, or 0 when the statement must succeed; after an expected
        // message neither R nor T is looked at.
        int message;
    } cases[] = {
        {"R = 7 IDIV (0 - 2);", -3, nullptr, 0},
        {"R = (0 - 7) MOD 2;", -1, nullptr, 0},
        {"R = EXPON(2 (0 - 2));", 0.25, nullptr, 0},
        {"R = EXPON(0 0);", 1, nullptr, 0},
        {"R = EXPON((0 - 8) (1 / 3));", 0, nullptr, 1063},
        {"R = ABS(SIN(30) - 0.5) < 0.000000001;", 1, nullptr, 0},
        {"R = ARCSIN(2);", 0, nullptr, 1073},
        {"R = SQRT(0 - 1);", 0, nullptr, 1072},
        {"R = LN(0);", 0, nullptr, 1064},
        {"R = 'a' < 'b';", 1, nullptr, 0},
        {"R = 'b' = 2;", 0, nullptr, 1065},
        {"R = BINAND(12 10) + BINIOR(12 10) * 100;", 8 + 1400, nullptr, 0},
        {"R = BIT(5 2) + BIT(5 1) * 10;", 1, nullptr, 0},
        {"R = LENGTH('abc') + POS('abcabc' 'ca') * 10 + NUM('A') * 100;", 3 + 30 + 6500, nullptr, 0},
        {"R = VAL('12.5xyz');", 12.5, nullptr, 0},
        {"T = SUBSTR('abcdef' 3 10);", 0, "cdef", 0},
        {"T = SUBSTR('abc' 5 1);", 0, "", 0},
        {"T = TRIMSTR('  a b  ');", 0, "a b", 0},
        {"T = CATSTR(VALSTR(1.5) CHRSTR(65));", 0, "1.5A", 0},
        {"T = 'much longer than twenty characters';", 0, nullptr, 1071},
        {"I = 40000;", 0, nullptr, 1066},
    };
    // The text cases count positions from 1: SUBSTR('abcdef' 3 10) starts at "c" and stops at the
    // end of the text, and a start past the end gives an empty text. POS finds 'ca' in 'abcabc' at
    // 3. TRIMSTR removes outer blanks and keeps the inner one. T holds 20 characters, so the long
    // assignment raises 1071 and is not cut.
    std::string source = "REVISION 2.0;\nCOMPONENT R; TYPE REAL; END COMPONENT;\n"
                         "COMPONENT I; TYPE INTEGER; END COMPONENT;\n"
                         "COMPONENT T; TYPE STRING 20; END COMPONENT;\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        source += "COMPONENT C" + std::to_string(i) + "; TYPE INTEGER; SET ACTIONS; " + cases[i].statement +
                  " END ACTIONS; END COMPONENT;\n";
    CidImage img = CidImage::read(compileSource("maths", source), "dvm");
    RecordingBus bus;
    ActionInterpreter in(img, bus, "dvm");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Setting Ci runs its SET list; the value 1 is just a trigger and no statement uses it.
        const Raised r = raised([&] { in.setNumber(img.findComponent("C" + std::to_string(i)), 1); });
        errClear();
        EXPECT_EQ(messageCode(r), c.message)
            << c.statement << " " << r.message;
        if (r.code != 0) continue;
        if (c.text) EXPECT_EQ(in.text(img.findComponent("T")), c.text) << c.statement;
        else EXPECT_NEAR(in.number(img.findComponent("R")), c.number, 1e-12) << c.statement;
    }
}

TEST_F(DriverFileTest, ArrayElementsAndInstrumentSettings) {
    const char* source =
        "REVISION 2.0;\n"
        "COMPONENT A; TYPE RARRAY 2 3; END COMPONENT;\n"
        "COMPONENT L; TYPE IARRAY 4; END COMPONENT;\n"
        "COMPONENT R; TYPE REAL; END COMPONENT;\n"
        "COMPONENT M; TYPE DISCRETE; VALUES OFF ON; END COMPONENT;\n"
        "COMPONENT FILL; TYPE INTEGER; SET ACTIONS;\n"
        "  A[2 3] = 7.5; L[4] = 9; R = A[2 3] + L[4] * 10; ENABLE M ON; DISABLE M OFF;\n"
        "END ACTIONS; END COMPONENT;\n"
        "COMPONENT OUTSIDE; TYPE INTEGER; SET ACTIONS; A[3 1] = 1; END ACTIONS; END COMPONENT;\n"
        "COMPONENT ONEINDEX; TYPE INTEGER; SET ACTIONS; R = A[1]; END ACTIONS; END COMPONENT;\n"
        "COMPONENT SPECIAL; TYPE INTEGER; SET ACTIONS; R = AUTO; END ACTIONS; END COMPONENT;\n"
        "COMPONENT QUIET; TYPE INTEGER; SET ACTIONS;\n"
        "  TIMEOUT = 4.5; R = TIMEOUT; LIVEMODE = 0; OUTPUT STRING \"X\";\n"
        "END ACTIONS; END COMPONENT;\n";
    CidImage img = CidImage::read(compileSource("arrays", source), "dvm");
    RecordingBus bus;
    ActionInterpreter in(img, bus, "dvm");
    const auto messageOf = [&](const char* component) {
        const Raised r = raised([&] { in.setNumber(img.findComponent(component), 1); });
        errClear();
        return messageCode(r);
    };
    EXPECT_EQ(messageOf("FILL"), 0);
    // The two elements give 7.5 + 9 * 10 = 97.5, so a wrong subscript in either array would show.
    EXPECT_EQ(in.number(img.findComponent("R")), 97.5);
    // ENABLE and DISABLE set the value entries' flag byte.
    const int m = img.findComponent("M");
    const std::uint8_t* r = img.record(m).data();
    // The value entries form a chain inside the component's record: kValueNames holds the offset
    // of the first, OFF, and the first two bytes of an entry hold the offset of the next, ON. The
    // flag is the byte after those two.
    const std::uint16_t off = cidU16(r + cid::component::kValueNames);
    const std::uint16_t on = cidU16(r + off);
    EXPECT_EQ(r[off + 2], 0);
    EXPECT_EQ(r[on + 2], 1);
    // A has two rows, so row 3 is out of range. The next check uses one index on this
    // two-dimensional array, which is a different message.
    EXPECT_EQ(messageOf("OUTSIDE"), 1067);
    EXPECT_EQ(messageOf("ONEINDEX"), 1059);
    EXPECT_EQ(messageOf("SPECIAL"), 0);
    EXPECT_EQ(in.number(img.findComponent("R")), 3.141592653589793e17);
    EXPECT_EQ(messageOf("QUIET"), 0);
    // TIMEOUT can be read back within the same list that set it.
    EXPECT_EQ(in.number(img.findComponent("R")), 4.5);
    EXPECT_FALSE(bus.isLive);
    EXPECT_TRUE(bus.sent.empty());  // LIVEMODE = 0 dropped the output
}

TEST_F(DriverFileTest, BusStatementsFlushFirst) {
    const char* source =
        "REVISION 2.0;\nEOL 10;\n"
        "COMPONENT S; TYPE INTEGER; END COMPONENT;\n"
        "COMPONENT GO; TYPE INTEGER; SET ACTIONS;\n"
        "  OUTPUT STRING \"A\"; TRIGGER; CLEAR; S = SPOLL; WAIT SPOLL BIT 3;\n"
        "END ACTIONS; END COMPONENT;\n"
        "COMPONENT STUCK; TYPE INTEGER; SET ACTIONS; WAIT SPOLL BIT 2 TIMEOUT 0.05; END ACTIONS; END COMPONENT;\n";
    CidImage img = CidImage::read(compileSource("bus", source), "dvm");
    RecordingBus bus;
    // Status 8 has bit 3 set and bit 2 clear, counting from 0. WAIT SPOLL BIT 3 is therefore
    // satisfied by its first poll, while the wait for bit 2 in STUCK cannot be and runs into its
    // limit of 0.05 seconds.
    bus.status = 8;
    ActionInterpreter in(img, bus, "dvm");
    Raised r = raised([&] { in.setNumber(img.findComponent("GO"), 1); });
    EXPECT_EQ(r.code, 0) << r.message;
    // The "A" waiting in the output goes out, with its line end, before the trigger, although the
    // driver has no FLUSH statement. The first poll belongs to S = SPOLL and the second to the
    // WAIT.
    EXPECT_EQ(bus.sent, (std::vector<std::string>{"A\n", "command 0", "command 1", "spoll", "spoll"}));
    EXPECT_EQ(in.number(img.findComponent("S")), 8);
    r = raised([&] { in.setNumber(img.findComponent("STUCK"), 1); });
    // Compares the first 75 characters, which end with the comma and blank after "disabled".
    EXPECT_EQ(r.message.substr(0, 75), "Instrument driver error 1116: Timeout of device dvm -- Live mode disabled, ");
    errClear();
}

TEST_F(DriverFileTest, ArraysGoOutWholeInTheirFormat) {
    const char* source =
        "REVISION 2.0;\nEOL 10;\n"
        "COMPONENT L; TYPE IARRAY 3; END COMPONENT;\n"
        "COMPONENT GO; TYPE INTEGER; SET ACTIONS;\n"
        "  L[1] = 1; L[2] = 2; L[3] = 300;\n"
        "  OUTPUT STRING \"D \"; OUTPUT L INT16 3 END; OUTPUT L ASCII 3;\n"
        "  MATSCALE 2 1 L; OUTPUT L ASCII 3; OUTPUT L ASCII 2 2;\n"
        "END ACTIONS; END COMPONENT;\n";
    CidImage img = CidImage::read(compileSource("arrays", source), "dvm");
    RecordingBus bus;
    ActionInterpreter in(img, bus, "dvm");
    const Raised r = raised([&] { in.setNumber(img.findComponent("GO"), 1); });
    errClear();
    // What waited goes first, without its line end; the last request does not fit the array.
    EXPECT_EQ(bus.sent, (std::vector<std::string>{"D ", std::string("\x01\x00\x02\x00\x2c\x01", 6), "1,2,300\n",
                                                   "3,5,601\n"}));
    EXPECT_EQ(messageCode(r), 1082);
}

// A component's value as text, every kind: an Enum's index of no value and an array are
// refused with their messages.
TEST_F(DriverFileTest, ComponentValuesReadAsText) {
    const char* source =
        "REVISION 2.0;\nEOL 10;\n"
        "COMPONENT MODE; TYPE DISCRETE; VALUES A B C; END COMPONENT;\n"
        "COMPONENT N; TYPE INTEGER; END COMPONENT;\n"
        "COMPONENT V; TYPE REAL; END COMPONENT;\n"
        "COMPONENT S; TYPE STRING 5; INITIAL \"ab\"; END COMPONENT;\n"
        "COMPONENT L; TYPE IARRAY 3; END COMPONENT;\n";
    CidImage img = CidImage::read(compileSource("texts", source), "dvm");
    RecordingBus bus;
    ActionInterpreter in(img, bus, "dvm");
    const struct {
        const char* component;
        double value;
        const char* text;
    } cases[] = {
        {"MODE", 2, "C"},           {"MODE", 0, "A"},       {"N", -1234, "-1234"},
        {"V", 0.1, "0.1"},          {"V", 1e300, "1E+300"}, {"V", -1.0 / 3, "-0.3333333333333333"},
        {"S", 0, "ab"},
    };
    for (const auto& c : cases) {
        // Stores the value without running any list. S is left out so that it shows its INITIAL
        // text.
        if (std::strcmp(c.component, "S") != 0) in.storeNumber(img.findComponent(c.component), c.value);
        std::string text;
        const Raised r = raised([&] { text = in.text(img.findComponent(c.component)); });
        errClear();
        EXPECT_EQ(r.code, 0) << c.component << " " << r.message;
        // Unlike the numbers sent by OUTPUT, this form keeps the zero before the point: 0.1 reads
        // "0.1" and not ".1".
        EXPECT_EQ(text, c.text) << c.component << " " << c.value;
    }
    // An index past the values, as only a damaged state could hold.
    cidPutU16(img.record(img.findComponent("MODE")).data() + cid::component::kMaxLength, 7);
    // A DISCRETE keeps its current index in the record field at kMaxLength, so the 7 written there
    // stands for a value that does not exist among the three. Reading it as text must raise and
    // not run past the value names.
    const Raised past = raised([&] { in.text(img.findComponent("MODE")); });
    errClear();
    EXPECT_EQ(past.message, "Instrument driver error 1006: Undefined discrete value 7 for component MODE in device dvm");
    const Raised array = raised([&] { in.text(img.findComponent("L")); });
    errClear();
    EXPECT_EQ(array.message, "Instrument driver error 1004: Improper type for component L in device dvm");
}

// ENTER ARRAY: ASCII items one after the other; binary elements up to the count asked for
// or, when asked to, up to END, after which the array holds the elements received.
TEST_F(DriverFileTest, ArraysComeInInTheirFormatUpToTheirCountOrEnd) {
    const char* source =
        "REVISION 2.0;\nEOL 10;\n"
        "COMPONENT W; TYPE RARRAY 8; GET ACTIONS; OUTPUT STRING \"W?\"; ENTER W REAL64 2 8 EOI; END ACTIONS; END COMPONENT;\n"
        "COMPONENT A; TYPE RARRAY 4; GET ACTIONS; OUTPUT STRING \"A?\"; ENTER A ASCII 0 4; END ACTIONS; END COMPONENT;\n"
        "COMPONENT S; TYPE RARRAY 4; GET ACTIONS; OUTPUT STRING \"S?\"; ENTER S REAL64 0 4; END ACTIONS; END COMPONENT;\n"
        "COMPONENT T; TYPE RARRAY 3 5; GET ACTIONS; OUTPUT STRING \"T?\"; ENTER T INT16 0 3 5 EOI; END ACTIONS; END COMPONENT;\n";
    CidImage img = CidImage::read(compileSource("enterarrays", source), "dvm");
    RecordingBus bus;
    const auto reals = [](std::initializer_list<double> values) {
        std::string bytes;
        // Appends the doubles exactly as they lie in memory, which matches REAL64 input on a
        // little-endian host.
        for (double v : values) bytes.append(reinterpret_cast<const char*>(&v), sizeof v);  // little-endian host
        return bytes;
    };
    // The 2 in "REAL64 2 8" is the number of bytes to skip, here "#8"; the 8 is the count of
    // elements wanted. Only 24 data bytes follow, three elements, and EOI in the statement lets
    // END finish the read there.
    bus.replies["W?\n"] = "#8" + reals({1.5, -2, 3});  // END comes with the last byte
    bus.replies["A?\n"] = "1.5,-2,3e2, 4\n";
    bus.replies["S?\n"] = reals({1, 2});
    std::string words;
    // Eleven 16-bit words for an array of three rows by five, so that END arrives in the middle of
    // the third row.
    for (std::int16_t v = 1; v <= 11; ++v) words.append(reinterpret_cast<const char*>(&v), sizeof v);
    bus.replies["T?\n"] = words;
    ActionInterpreter in(img, bus, "dvm");
    struct Case {
        const char* component;
        std::vector<double> values;
        std::uint32_t count;  // elements the array now holds
        int message;
    } cases[] = {
        {"W", {1.5, -2, 3}, 3, 0},
        {"A", {1.5, -2, 300, 4}, 4, 0},
        {"S", {}, 0, 1077},  // two of four elements, and no END asked for
        // Counted as whole rows of five: 11 elements make two.
        {"T", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 10, 0},
    };
    for (const Case& c : cases) {
        const int ord = img.findComponent(c.component);
        const Raised r = raised([&] { in.get(ord); });
        errClear();
        EXPECT_EQ(messageCode(r), c.message) << c.component << " " << r.message;
        if (c.message != 0) continue;
        const std::uint8_t* record = img.record(ord).data();
        // The elements are not in the component's own record: the field at kArrayArea gives the
        // number of the record that holds them, eight bytes each.
        const std::uint8_t* area = img.record(cidI16(record + cid::component::kArrayArea)).data();
        for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(cidF64(area + 8 * i), c.values[i]) << c.component << i;
        // For T this is 10 although eleven values were received and stored: 11 / 5 gives two whole
        // rows, and 2 * 5 = 10.
        EXPECT_EQ(cidU32(record + 44), c.count) << c.component;
        EXPECT_EQ(in.validity(ord), 1) << c.component;
        // Confirms that a read took the whole reply, so nothing is left to be mistaken for the
        // answer to the next case.
        EXPECT_TRUE(bus.pending.empty()) << c.component;
    }
    // Not live, nothing is read and the array holds what was asked for.
    bus.isLive = false;
    const int w = img.findComponent("W");
    bus.sent.clear();
    EXPECT_EQ(raisedCode([&] { in.get(w); }), 0);
    // The statement asks for 8 elements, so the count goes from the 3 received earlier back to 8.
    EXPECT_EQ(cidU32(img.record(w).data() + 44), 8u);
    EXPECT_TRUE(bus.sent.empty());
}

TEST_F(DriverFileTest, PanelStatementsReachThePanelsOnlyInPanelMode) {
    const char* source =
        "REVISION 2.0;\n"
        "COMPONENT GO; TYPE INTEGER; SET ACTIONS; SHOW P; HIDE Q; NOTIFY 'done'; NOTIFY 2.5; END ACTIONS; END COMPONENT;\n"
        "PANEL P; END PANEL; PANEL Q; END PANEL;\n";
    CidImage img = CidImage::read(compileSource("panels", source), "dvm");
    RecordingBus bus;
    ActionInterpreter in(img, bus, "dvm");
    std::vector<std::string> seen;
    // Both callbacks write into one list, so the order of panel actions and notices can be
    // compared as a whole.
    in.showPanel = [&](int panel, bool show) { seen.push_back((show ? "show " : "hide ") + std::to_string(panel)); };
    in.notify = [&](const std::string& text) { seen.push_back(text); };
    const int go = img.findComponent("GO");
    EXPECT_EQ(raisedCode([&] { in.setNumber(go, 1); }), 0);
    // The list ran without an error, but with panelMode off neither callback was called.
    EXPECT_TRUE(seen.empty());
    in.panelMode = true;
    EXPECT_EQ(raisedCode([&] { in.setNumber(go, 1); }), 0);
    // The statements arrive in the order written, panels by number, and the numeric NOTIFY as the
    // text "2.5".
    EXPECT_EQ(seen, (std::vector<std::string>{"show " + std::to_string(img.findPanel("P")),
                                              "hide " + std::to_string(img.findPanel("Q")), "done", "2.5"}));
}

TEST_F(DriverFileTest, FilesGoUpAndDown) {
    const std::string up = folder.file("up.bin");
    // 601 bytes, more than one block of 512, with a different last byte to show that the tail
    // arrives.
    const std::string down = folder.write("down.bin", std::string(600, 'd') + "e");
    const std::string source = "REVISION 2.0;\nEOL 10;\n"
                               "COMPONENT GO; TYPE INTEGER; SET ACTIONS; OUTPUT STRING \"LRN?\"; UPLOAD '" + up +
                               "'; DOWNLOAD '" + down + "'; END ACTIONS; END COMPONENT;\n"
                               "COMPONENT NOFILE; TYPE INTEGER; SET ACTIONS; DOWNLOAD '" + folder.file("none") +
                               "'; END ACTIONS; END COMPONENT;\n";
    CidImage img = CidImage::read(compileSource("files", source), "dvm");
    RecordingBus bus;
    // The length 11 is given because the reply has a zero byte in its middle; UPLOAD must store it
    // whole and not stop there.
    bus.replies["LRN?\n"] = std::string("state\0bytes", 11);
    ActionInterpreter in(img, bus, "dvm");
    const Raised r = raised([&] { in.setNumber(img.findComponent("GO"), 1); });
    EXPECT_EQ(r.code, 0) << r.message;
    const std::vector<std::uint8_t> got = bytesOf(up);
    EXPECT_EQ(std::string(got.begin(), got.end()), std::string("state\0bytes", 11));
    // "LRN?" has to go out before UPLOAD can read an answer to it. The download is split into 512
    // bytes and the remaining 89, which are 88 times 'd' and the 'e', and no line end is added to
    // either block.
    EXPECT_EQ(bus.sent, (std::vector<std::string>{"LRN?\n", std::string(512, 'd'), std::string(88, 'd') + "e"}));
    const Raised missing = raised([&] { in.setNumber(img.findComponent("NOFILE"), 1); });
    // A file to download that does not exist raises 1049.
    EXPECT_EQ(messageCode(missing), 1049);
    errClear();
}

// A driver of a Real R, a Text T of 20 characters and an INTEGER Ci per case whose SET
// list holds the case's statements.
std::string caseDriver(std::size_t count, const std::function<std::string(std::size_t)>& statements) {
    std::string source = "REVISION 2.0;\nEOL 10;\nCOMPONENT R; TYPE REAL; END COMPONENT;\n"
                         "COMPONENT T; TYPE STRING 20; END COMPONENT;\n";
    // All cases share one compiled driver; a test runs case i by setting component Ci, so the
    // numbering must match the order of its table.
    for (std::size_t i = 0; i < count; ++i)
        source += "COMPONENT C" + std::to_string(i) + "; TYPE INTEGER; SET ACTIONS; " + statements(i) +
                  " END ACTIONS; END COMPONENT;\n";
    return source;
}

// STORE into the instrument's address, sub-address and time-out: what waits goes out before
// the address changes, and the instrument is live at an address above 0.
TEST_F(DriverFileTest, StoreReachesTheInstrumentsSettings) {
    // FETCH supplies the value that STORE puts into the setting. An address is cut to a whole
    // number, 714.9 to 714. In the second case the waiting "A" is sent first, since address 0 ends
    // live mode. Seventeen characters are too many for the sub-address, a number there or a text
    // for TIMEOUT is a wrong type, and 1E30 overflows the address.
    const struct {
        const char* statements;
        long address;
        bool live;
        const char* subAddress;
        double timeout;
        std::vector<std::string> sent;
        int message;
    } cases[] = {
        {"FETCH 714.9; STORE ADDR;", 714, true, "", 30, {}, 0},
        {"OUTPUT STRING 'A'; FETCH 0; STORE ADDR;", 0, false, "", 30, {"A\n"}, 0},
        {"FETCH 'ab'; STORE SUBADDR;", 0, true, "ab", 30, {}, 0},
        {"FETCH 2.5; STORE TIMEOUT;", 0, true, "", 2.5, {}, 0},
        {"FETCH '12345678901234567'; STORE SUBADDR;", 0, true, "", 30, {}, 1071},
        {"FETCH 3; STORE SUBADDR;", 0, true, "", 30, {}, 1070},
        {"FETCH 'ab'; STORE TIMEOUT;", 0, true, "", 30, {}, 1070},
        {"FETCH 1E30; STORE ADDR;", 0, true, "", 30, {}, 1066},
    };
    const std::string source = caseDriver(std::size(cases), [&](std::size_t i) { return cases[i].statements; });
    CidImage img = CidImage::read(compileSource("settings", source), "dvm");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // A new bus for every case, so the failing ones can be checked against the starting
        // settings: address 0, live, no sub-address and a time-out of 30.
        RecordingBus bus;
        ActionInterpreter in(img, bus, "dvm");
        const Raised r = raised([&] { in.setNumber(img.findComponent("C" + std::to_string(i)), 1); });
        errClear();
        EXPECT_EQ(messageCode(r), c.message) << c.statements << " " << r.message;
        EXPECT_EQ(bus.address(), c.address) << c.statements;
        EXPECT_EQ(bus.live(), c.live) << c.statements;
        EXPECT_EQ(bus.subAddress(), c.subAddress) << c.statements;
        EXPECT_EQ(bus.timeout(), c.timeout) << c.statements;
        EXPECT_EQ(bus.sent, c.sent) << c.statements;
    }
}

// Values written under FORMAT images: numbers in numeric images, texts padded or cut,
// bytes and words, non-decimal digits; the faults of an image reported by number.
TEST_F(DriverFileTest, FormatImagesWrite) {
    // DDD.DD is six characters wide and rounds, 12.375 to " 12.38". Without S a minus sign uses up
    // a digit position, so -12.5 does not fit DD.DD and raises 1075, while SDDD.DD reserves one
    // for it. Z fills with zeros where D fills with blanks. 0.5 prints without a zero before the
    // point, but 0 itself prints as 0.00. K,K asks for two values where the statement has one,
    // hence 1086.
    const struct {
        const char* image;
        double number;
        const char* text;  // the value when not nil
        std::string sent;
        int message;
    } cases[] = {
        {"DDD.DD", 12.375, nullptr, " 12.38", 0},
        {"DDD.DD", 0.5, nullptr, "   .50", 0},
        {"DDD.DD", 0, nullptr, "  0.00", 0},
        {"DDD.DD", -12.375, nullptr, "-12.38", 0},
        {"SDDD.DD", -12.375, nullptr, " -12.38", 0},
        {"ZZZZ.D", 12.3, nullptr, "0012.3", 0},
        {"DD.D", 1234.5, nullptr, "", 1075},
        {"DD.DD", -12.5, nullptr, "", 1075},
        {"D.DDE", 12345, nullptr, "1.23E+04", 0},
        {"D.DDE", -12345, nullptr, "", 1076},
        {"4A", 0, "ab", "ab  ", 0},
        {"4A", 0, "abcdef", "abcd", 0},
        {"4A", 7, nullptr, "", 1085},
        {"DDD", 0, "ab", "", 1084},
        {"B", 300, nullptr, ",", 0},
        {"B", 40000, nullptr, "\xff", 0},
        {"B", -40000, nullptr, std::string(1, '\0'), 0},
        {"B", 65.4, nullptr, "A", 0},
        {"W", 258, nullptr, "\x01\x02", 0},
        {"8b", 5, nullptr, std::string(29, '0') + "101", 0},
        {"K", 0, "as it is", "as it is", 0},
        {"K,K", 1, nullptr, "", 1086},
    };
    // The byte images need care: B sends the low byte, so 300 gives 300 - 256 = 44, a comma. 40000
    // gives 0xFF and -40000 gives 0, the low bytes of 32767 and -32768, the bounds of a 16-bit
    // number. W sends the high byte first, 258 as 01 02, opposite to the INT16 arrays. 8b writes
    // 32 binary digits, here 29 zeros and "101".
    const std::string source = caseDriver(std::size(cases), [&](std::size_t i) {
        return std::string("OUTPUT ") + (cases[i].text ? "T" : "R") + " FORMAT '" + cases[i].image + "';";
    });
    CidImage img = CidImage::read(compileSource("images", source), "dvm");
    RecordingBus bus;
    ActionInterpreter in(img, bus, "dvm");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        bus.sent.clear();
        const Raised r = raised([&] {
            in.setNumber(img.findComponent("R"), c.number);
            // R and T are both set for every case, so no case depends on a value left by the one
            // before it.
            in.setText(img.findComponent("T"), c.text ? c.text : "");
            in.setNumber(img.findComponent("C" + std::to_string(i)), 1);
        });
        errClear();
        EXPECT_EQ(messageCode(r), c.message) << c.image << " " << r.message;
        if (c.message == 0) {
            // The image's output is followed by the driver's line end, which is why the table
            // leaves it out.
            EXPECT_EQ(bus.sent, (std::vector<std::string>{c.sent + "\n"})) << c.image << " " << c.number;
        }
    }
}

// Values read under FORMAT images, and where the reading stops: at the field's width, at
// the line feed that ends the statement, or before it with '#'.
TEST_F(DriverFileTest, FormatImagesRead) {
    // DDDDD takes five digits and leaves "678" and the line feed, four bytes. "12\r\n" under K is
    // read to its end, while "K,#" leaves the line feed, one byte. The text image 4A keeps "abcd"
    // and reads on through the line feed; "+" ends at the first line and leaves "rest\n", five
    // bytes. H takes the comma as decimal point. W joins 01 02 as 1 * 256 + 2 = 258.
    const struct {
        const char* image;
        bool text;
        const char* answer;
        double number;
        const char* got;
        // Bytes still unread afterwards; checked for the successful cases alone.
        std::size_t left;
        int message;
    } cases[] = {
        {"K", false, " -1.5E+3\n", -1500, nullptr, 0, 0},
        {"K", false, "abc\n", 0, nullptr, 0, 1079},
        {"DDDDD", false, "12345678\n", 12345, nullptr, 4, 0},
        {"K", false, "12\r\n", 12, nullptr, 0, 0},
        {"K,#", false, "12\r\n", 12, nullptr, 1, 0},
        {"H", false, "3,25\n", 3.25, nullptr, 0, 0},
        {"4A", true, "abcdefg\n", 0, "abcd", 0, 0},
        {"+", true, "line\r\nrest\n", 0, "line", 5, 0},
        {"K", true, "a text\r\n", 0, "a text", 0, 0},
        {"B,W", false, "\x01\x02\x03\n", 0, nullptr, 0, 1086},
        {"W", false, "\x01\x02\n", 258, nullptr, 0, 0},
        {"8h", false, "7fffffff\n", 2147483647, nullptr, 0, 0},
        {"A", false, "x\n", 0, nullptr, 0, 1085},
        {"D", true, "1\n", 0, nullptr, 0, 1084},
    };
    const std::string source = caseDriver(std::size(cases), [&](std::size_t i) {
        // Each case sends a query of its own, "Q0", "Q1" and so on, which makes the bus queue that
        // case's answer at the moment the ENTER needs it.
        return "OUTPUT STRING \"Q" + std::to_string(i) + "\"; ENTER " + (cases[i].text ? "T" : "R") + " FORMAT '" +
               cases[i].image + "';";
    });
    CidImage img = CidImage::read(compileSource("enters", source), "dvm");
    RecordingBus bus;
    ActionInterpreter in(img, bus, "dvm");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Removes what an earlier case left on purpose or after an error, since the bus appends
        // new replies to it.
        bus.pending.clear();
        bus.replies["Q" + std::to_string(i) + "\n"] = c.answer;
        const Raised r = raised([&] { in.setNumber(img.findComponent("C" + std::to_string(i)), 1); });
        errClear();
        EXPECT_EQ(messageCode(r), c.message) << c.image << " " << r.message;
        if (c.message != 0) continue;
        if (c.got) {
            EXPECT_EQ(in.text(img.findComponent("T")), c.got) << c.image;
        } else {
            EXPECT_EQ(in.number(img.findComponent("R")), c.number) << c.image;
        }
        EXPECT_EQ(bus.pending.size(), c.left) << c.image;
    }
}

// The instrument's sub-address goes ahead of what a component's own SET or GET sends,
// under the driver's PREFIX image; not ahead of the lists these run, nor without one.
TEST_F(DriverFileTest, TheSubAddressPrefixesAComponentsOwnList) {
    const std::string source = "REVISION 2.0;\nEOL 10;\nPREFIX \"K,X\";\n"
                               "COMPONENT V; TYPE REAL; SET ACTIONS; OUTPUT STRING \"V\"; END ACTIONS;\n"
                               "  GET ACTIONS; OUTPUT STRING \"V?\"; ENTER V; END ACTIONS; END COMPONENT;\n"
                               "COMPONENT W; TYPE REAL; SET ACTIONS; OUTPUT STRING \"W\"; FLUSH; SET V; END ACTIONS; END COMPONENT;\n";
    CidImage img = CidImage::read(compileSource("prefix", source), "dvm");
    RecordingBus bus;
    // Replaces the whole table: the query is answered only in its prefixed form, so a GET without
    // the sub-address would read nothing.
    bus.replies = {{"12 V?\n", "3\n"}};
    ActionInterpreter in(img, bus, "dvm");
    bus.setSubAddress("12");
    const Raised r = raised([&] {
        in.setNumber(img.findComponent("V"), 1);
        in.setNumber(img.findComponent("W"), 1);
        bus.setSubAddress("");
        in.setNumber(img.findComponent("V"), 1);
        bus.setSubAddress("12");
        in.get(img.findComponent("V"));
    });
    ASSERT_EQ(r.code, 0) << r.message;
    // In the image "K,X" K gives the sub-address as it is and X a blank, so "12" becomes "12 ".
    // The third message comes from SET V inside W's list and has no prefix; the fourth is V set
    // directly while the sub-address was empty.
    EXPECT_EQ(bus.sent, (std::vector<std::string>{"12 V\n", "12 W\n", "V\n", "V\n", "12 V?\n"}));
    EXPECT_EQ(in.number(img.findComponent("V")), 3);
}

// A list that calls itself or loops without exit fails with a message instead of
// exhausting the stack or hanging, and leaves the interpreter fit for the next run.
TEST_F(DriverFileTest, RunawayListsAreStopped) {
    const std::string source =
        "REVISION 2.0;\n"
        "COMPONENT N; TYPE INTEGER; END COMPONENT;\n"
        "COMPONENT SELF; TYPE INTEGER; SET ACTIONS; SET SELF; END ACTIONS; END COMPONENT;\n"
        "ACTIONS AGAIN; GOSUB AGAIN; END ACTIONS;\n"
        "COMPONENT DEEP; TYPE INTEGER; SET ACTIONS; GOSUB AGAIN; END ACTIONS; END COMPONENT;\n"
        "COMPONENT SPIN; TYPE INTEGER; SET ACTIONS; LOOP; N = 1; END LOOP; END ACTIONS; END COMPONENT;\n"
        "COMPONENT COUNT; TYPE INTEGER; SET ACTIONS; FOR N = 1 TO 2000; NEXT N; END ACTIONS; END COMPONENT;\n";
    CidImage img = CidImage::read(compileSource("runaway", source), "dvm");
    RecordingBus bus;
    ActionInterpreter in(img, bus, "dvm");
    // Low enough to stop SPIN quickly, yet enough for the 2000 passes of COUNT.
    in.statementLimit = 10000;
    const struct {
        const char* component;
        int message;
    } cases[] = {{"SELF", 1058}, {"DEEP", 1058}, {"SPIN", 1068}, {"COUNT", 0}, {"SPIN", 1068}, {"COUNT", 0}};
    // SELF recurses through SET and DEEP through GOSUB, and both are stopped with 1058. SPIN never
    // nests but uses up the statement limit, 1068. COUNT succeeding after SPIN shows that the
    // statements are counted afresh for each run.
    for (const auto& c : cases) {
        const Raised r = raised([&] { in.setNumber(img.findComponent(c.component), 1); });
        errClear();
        EXPECT_EQ(messageCode(r), c.message) << c.component << " " << r.message;
    }
    // The counter is stepped past its end before the loop stops, so after FOR N = 1 TO 2000 it
    // holds 2001.
    EXPECT_EQ(in.number(img.findComponent("N")), 2001);
}

TEST(DriverMessage, UnknownCodesShowTheirNumber) {
    const Raised r = raised([] { raiseDriverMessage(9999, "dvm", "X", 0); });
    // For a code without a text of its own, the device and component passed in do not appear in
    // the message.
    EXPECT_EQ(r.message, "Instrument driver error 9999: System Error 9999");
    errClear();
}

TEST(ActionCompact, Forms) {
    // Plain digits are used from 0.0001 up to 999999; 1000000 and 0.00001 switch to an exponent,
    // whose mantissa keeps at least one decimal, as in "1.0E+6". A value below 1 has no zero
    // before the point. 9999999.9999999 checks the carry: its mantissa rounds up to 10 and must
    // come out as 1.0 with the exponent raised to 7.
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {12345678, "1.2345678E+7"}, {0.00001, "1.0E-5"}, {1000000, "1.0E+6"}, {1234.5, "1234.5"},
        {1234, "1234"},            {0.5, ".5"},         {0.00123, ".00123"}, {999999, "999999"},
        {-2.5, "-2.5"},            {100000, "100000"},  {0.0001, ".0001"},   {0, "0"},
        {9999999.9999999, "1.0E+7"}, {1.23450000, "1.2345"},
    };
    for (const auto& c : cases) EXPECT_EQ(actionCompact(c.x, 12), c.text) << c.x;
    // With the last argument true, zero gets a blank in front, where a minus sign would stand.
    EXPECT_EQ(actionCompact(0, 12, '.', true), " 0");
}

}  // namespace
}  // namespace qel
