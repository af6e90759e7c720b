// The action interpreter on compiled drivers against a recording bus: what it sends, what
// it reads into components, its control flow and arithmetic, and its messages.

#include "instio/actioninterp.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "instio/drivermessage.h"
#include "instio/tests/driverfiles.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

// Answers each message it is sent from a table of queries and keeps what was sent.
class RecordingBus : public DriverBus {
public:
    bool live() const override { return isLive; }
    void write(const std::string& bytes, bool end) override {
        sent.push_back(bytes);
        if (auto it = replies.find(bytes); it != replies.end()) pending.insert(pending.end(), it->second.begin(), it->second.end());
        (void)end;
    }
    bool readByte(unsigned char& byte, bool& end) override {
        if (pending.empty()) return false;
        byte = static_cast<unsigned char>(pending.front());
        pending.pop_front();
        end = pending.empty();
        return true;
    }
    bool isLive = true;
    std::vector<std::string> sent;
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

class ActionInterpreterTest : public DriverFileTest {
protected:
    void SetUp() override {
        DriverFileTest::SetUp();
        img = CidImage::read(compileSource("test", kDriver), "dvm");
    }
    int ord(const char* name) const { return img.findComponent(name); }
    // Runs the body and answers the message it raised, "" when none.
    std::string messageOf(const std::function<void()>& body) {
        const Raised r = raised(body);
        errClear();
        return r.message;
    }

    CidImage img;
    RecordingBus bus;
    ActionInterpreter in{img, bus, "dvm"};
};

TEST_F(ActionInterpreterTest, SetSendsItsCommandThenChecksForErrors) {
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("V"), 2.5); }), "");
    EXPECT_EQ(bus.sent, (std::vector<std::string>{"V 2.5\n", "ERR?\n"}));
    EXPECT_EQ(in.number(ord("V")), 2.5);
    EXPECT_EQ(in.validity(ord("V")), 1);
}

TEST_F(ActionInterpreterTest, TheInstrumentsErrorIsRaised) {
    bus.replies["ERR?\n"] = "-113\n";
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("V"), 1); }), "Instrument driver error 1051: Device dvm reported error -113,\n");
}

TEST_F(ActionInterpreterTest, GetReadsTheInstrumentsAnswer) {
    bus.replies["V?\n"] = "+1.23450000E+00\r\n";
    bus.replies["S?\n"] = "hello world\n";
    EXPECT_EQ(messageOf([&] {
                  in.get(ord("V"));
                  in.get(ord("S"));
              }),
              "");
    EXPECT_EQ(in.number(ord("V")), 1.2345);
    EXPECT_EQ(in.text(ord("S")), "hello");  // read no further than the text's room
    EXPECT_EQ(bus.sent, (std::vector<std::string>{"V?\n", "ERR?\n", "S?\n", "ERR?\n"}));
}

TEST_F(ActionInterpreterTest, ControlFlow) {
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("LOOPED"), 3); }), "");
    EXPECT_EQ(bus.sent, (std::vector<std::string>{"1\n", "2\n", "3\n", "ERR?\n"}));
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
    EXPECT_EQ(bus.sent[bus.sent.size() - 2], "MC\n");
}

TEST_F(ActionInterpreterTest, MessagesNameTheDeviceComponentAndLine) {
    const std::string overflow = messageOf([&] { in.setNumber(ord("BIG"), 1); });
    EXPECT_EQ(overflow.substr(0, overflow.rfind(' ') + 1),
              "Instrument driver error 1066: Numeric overflow in device dvm, component BIG, line ");
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("MODE"), 7); }),
              "Instrument driver error 1060: Value out of range in an OUTPUT TABLE statement in device dvm, component MODE, "
              "line 13");
    EXPECT_EQ(messageOf([&] { in.setText(ord("S"), "too long"); }),
              "Instrument driver error 1071: String overflow error in device dvm, component ???");
    // A failed run leaves no component behind for the next message.
    EXPECT_EQ(messageOf([&] { in.setNumber(ord("N"), 1e6); }),
              "Instrument driver error 1066: Numeric overflow in device dvm, component ???");
}

TEST_F(ActionInterpreterTest, NotLiveSendsNothingAndReadsNothing) {
    bus.isLive = false;
    EXPECT_EQ(messageOf([&] {
                  in.setNumber(ord("V"), 4);
                  in.get(ord("V"));
              }),
              "");
    EXPECT_TRUE(bus.sent.empty());
    EXPECT_EQ(in.number(ord("V")), 4);
}

TEST_F(ActionInterpreterTest, RecallSendsWhatChanged) {
    bus.replies.clear();
    in.errorChecking = false;
    std::vector<std::uint8_t> state;
    const Raised r = raised([&] {
        in.setNumber(ord("V"), 2.5);
        state = in.saveState();
        in.setNumber(ord("V"), 7);
        bus.sent.clear();
        in.recallState(state);
        EXPECT_EQ(bus.sent, (std::vector<std::string>{"V 2.5\n"}));
        // Nothing differs now: an incremental recall sends nothing, a full one all that is valid.
        bus.sent.clear();
        in.recallState(state);
        EXPECT_TRUE(bus.sent.empty());
        in.incremental = false;
        in.recallState(state);
        EXPECT_EQ(bus.sent, (std::vector<std::string>{"V 2.5\n"}));
    });
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(state.size(), img.savedSize());
    EXPECT_EQ(state[img.savedOffset(ord("V"))], 1);
    EXPECT_EQ(in.number(ord("V")), 2.5);
}

TEST_F(ActionInterpreterTest, PokeInitialRestoresValuesAndValidity) {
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

TEST(DriverMessage, UnknownCodesShowTheirNumber) {
    const Raised r = raised([] { raiseDriverMessage(9999, "dvm", "X", 0); });
    EXPECT_EQ(r.message, "Instrument driver error 9999: System Error 9999");
    errClear();
}

TEST(ActionCompact, Forms) {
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
    EXPECT_EQ(actionCompact(0, 12, '.', true), " 0");
}

}  // namespace
}  // namespace qel
