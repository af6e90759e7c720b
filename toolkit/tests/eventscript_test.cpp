/*
 * The tests turn input events into text scripts and back again, comparing either the script bytes
 * or short strings made by describe(). Some drive a recorder and a player directly over anonymous
 * in-memory files, passing the time in as a plain number. Others go through Sensor's static
 * interface, with the fixture's pump as the clock and its log as the record of cursor moves. A
 * descriptor has a single file offset for writing and reading, so a script must be rewound before
 * it is played.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/testsupport/raised.h"
#include "toolkit/eventscript.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/tests/loopfixture.h"

namespace qel {
namespace {

using L = std::vector<std::string>;

// An anonymous file holding text, read from its start.
int scriptFile(const std::string& text) {
    const int fd = ::memfd_create("script", MFD_CLOEXEC);
    // This is EXPECT rather than ASSERT because ASSERT can only be used in functions that return
    // void.
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::lseek(fd, 0, SEEK_SET);
    // The caller owns the descriptor.
    return fd;
}

// Rewinds before reading and leaves the offset at the end of the file. The loop stops at end of
// file and also on a read error, so an error shows up as a shorter text.
std::string contents(int fd) {
    std::string s;
    char buf[256];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, n);
    return s;
}

// Builds the event a driver would deliver. The text must fit keyText with its terminator. Button
// flags follow from the kind alone, so a move built here shows no button held even after a press.
InputEvent event(int kind, PackedPoint p, int modifiers = 0, const char* text = "", int keyCode = 0) {
    InputEvent e;
    e.kind = kind;
    e.position = p;
    e.modifiers = static_cast<std::int16_t>(modifiers);
    std::strcpy(e.keyText, text);
    e.keyTextLength = static_cast<std::int16_t>(std::strlen(text));
    e.keyCode = static_cast<std::int16_t>(keyCode);
    e.leftDown = kind == leftButtonDown || kind == doubleClick;
    e.rightDown = kind == rightButtonDown;
    return e;
}

// What a played event carries, as one text.
std::string describe(const InputEvent& e) {
    std::string s = std::to_string(e.kind) + " " + std::to_string(e.position.x()) + "," +
                    std::to_string(e.position.y()) + " b" + std::to_string(e.leftDown) +
                    std::to_string(e.middleDown) + std::to_string(e.rightDown) + " m" + std::to_string(e.modifiers);
    // Key code and text appear only for the kinds that carry them; a difference in these fields on
    // another kind would go unnoticed.
    if (e.kind == keyboardEvent || e.kind == keyboardUp || e.kind == wheelEvent)
        s += " k" + std::to_string(e.keyCode) + " '" + std::string(e.keyText, e.keyTextLength) + "'";
    return s;
}

struct Timed {
    double at;
    InputEvent e;
};

// The gaps are chosen around the recorder's limit for writing a wait: 0.04 s yields none, 0.06 s
// does. The last two events share one time.
const std::vector<Timed> session = {
    {10.00, event(cursorMove, {5, 6})},
    {10.04, event(leftButtonDown, {5, 6})},
    {10.10, event(leftButtonUp, {5, 6})},
    {11.00, event(keyboardEvent, {5, 6}, modifierShift, "A", 0)},
    {11.01, event(keyboardEvent, {5, 6}, 0, "ab", 0)},
    {11.50, event(keyboardUp, {5, 6}, 0, "a", 0)},
    {11.51, event(rightButtonDown, {300, -2})},
    {11.52, event(rightButtonUp, {300, -2})},
    {11.53, event(wheelEvent, {300, -2}, 0, "", keyDown)},
    {12.00, event(doubleClick, {7, 8}, modifierControl)},
    {12.00, event(enterWindowEvent, {1, 1}, modifierControl)},
};

// A wait counts from the previous event, not from the last wait written: 11.50 follows 11.01,
// which gives 0.490, and the skipped 0.01 s is not added to it. A modifier line appears only when
// the value changes, and entering a window leaves just a move.
TEST(EventRecorder, WritesWaitsModifiersMovesAndKinds) {
    const int fd = scriptFile("");
    EventRecorder recorder(fd);
    for (const Timed& t : session) recorder.record(t.e, t.at);
    EXPECT_EQ(contents(fd),
              "move 5 6\r\n"
              "move 5 6\r\nbutton1 down\r\n"
              "wait  0.060\r\nmove 5 6\r\nbutton1 up\r\n"
              "wait  0.900\r\nmodifier 1\r\nmove 5 6\r\nkeydown 65 0 1\r\n"
              "modifier 0\r\nmove 5 6\r\nnkeysdown 2 0 0 97 98\r\n"
              "wait  0.490\r\nmove 5 6\r\nkeyup 97 0 0\r\n"
              "move 300 -2\r\nbutton3 down\r\n"
              "move 300 -2\r\nbutton3 up\r\n"
              "move 300 -2\r\nwheel 8\r\n"
              "wait  0.470\r\nmodifier 4\r\nmove 7 8\r\ndouble click\r\n"
              "move 1 1\r\n");
    ::close(fd);
}

// Plays a script, taking every event that is due and then advancing the clock by 10 ms;
// the events with their times.
std::vector<std::pair<double, std::string>> play(int fd, double start, int maxSteps = 2000) {
    // Times in the result are relative to start. With the default of 2000 steps the clock covers
    // 20 seconds, which bounds the loop if the player never reports the end.
    EventPlayer player(fd);
    std::vector<std::pair<double, std::string>> out;
    InputEvent e;
    for (int i = 0; i < maxSteps; ++i) {
        // Computed from the step number, so rounding errors do not add up over many steps.
        const double now = start + i * 0.01;
        EventPlayer::Result r;
        while ((r = player.read(e, now)) == EventPlayer::delivered) out.emplace_back(now - start, describe(e));
        if (r == EventPlayer::ended) break;
    }
    return out;
}

TEST(EventPlayer, RecordedSessionPlaysBackAsTheSameEvents) {
    const int fd = scriptFile("");
    EventRecorder recorder(fd);
    for (const Timed& t : session) recorder.record(t.e, t.at);
    ::lseek(fd, 0, SEEK_SET);
    const auto played = play(fd, 100.0);
    // A move line comes before every event; the recorded event follows at its place.
    std::vector<std::string> kinds;
    std::vector<double> times;
    // Index 0 is the recorded move and index 1 the move before the first press, so the recorded
    // events sit at 2, 4 and so on up to 18. Index 19 is the move left by the final window entry.
    for (std::size_t i = 2; i < played.size(); i += 2) {
        kinds.push_back(played[i].second);
        times.push_back(played[i].first);
    }
    std::vector<std::string> want;
    // The first and last session entries are left out because both come back as plain moves.
    for (std::size_t i = 1; i < session.size() - 1; ++i) want.push_back(describe(session[i].e));
    EXPECT_EQ(kinds, want);
    ASSERT_EQ(times.size(), 9u);
    EXPECT_NEAR(times[0], 0.0, 0.011);
    EXPECT_NEAR(times[1], 0.06, 0.011);
    // Two waits lie before this event, 0.060 and 0.900, so it gets two clock steps of slack
    // instead of one.
    EXPECT_NEAR(times[2], 0.96, 0.021);
    // The window entry returns as a move with the left button still down: the double click before
    // it pressed the button and nothing in the script released it.
    EXPECT_EQ(played.back().second, "7 1,1 b100 m4");
    ::close(fd);
}

// Speed multiplies waits, so 1.5 at speed 2 is due at 3.0. A relative move adds to the current
// place: 3,4 plus 10,-1 gives 13,3. Held buttons carry over into later events, and words such as
// downward and upper count as down and up. A key line uses its own modifier value in place of the
// one set earlier. The bytes 195 169 form a single UTF-8 letter.
TEST(EventPlayer, ScriptInstructions) {
    const struct {
        std::string script;
        std::vector<std::pair<double, std::string>> want;
    } cases[] = {
        {"# only comments\n\n   # more\n", {}},
        {"speed 2\nwait 1.5\nmove 3 4\n", {{3.0, "7 3,4 b000 m0"}}},
        {"wait time 0.5\r\nmove 3 4\nimove 10 -1\ndown\nimove 1 1\nup\n",
         {{0.5, "7 3,4 b000 m0"}, {0.5, "7 13,3 b000 m0"}, {0.5, "1 13,3 b100 m0"}, {0.5, "7 14,4 b100 m0"},
          {0.5, "2 14,4 b000 m0"}}},
        {"modifier 4\nbutton2 down\nbutton3 downward\nbutton2 upper\nkeydown 120 7 1\nnkeysdown 3 0 0 195 169 33\n",
         {{0, "3 0,0 b010 m4"}, {0, "5 0,0 b011 m4"}, {0, "4 0,0 b001 m4"}, {0, "8 0,0 b001 m1 k7 'x'"},
          {0, "8 0,0 b001 m0 k0 '\xC3\xA9!'"}}},
        {"doubleclick\n", {{0, "12 0,0 b100 m0"}}},
    };
    for (const auto& c : cases) {
        const int fd = scriptFile(c.script);
        const auto played = play(fd, 50.0);
        // Stops here on a mismatch, since the loop below indexes both lists by the same number.
        ASSERT_EQ(played.size(), c.want.size()) << c.script;
        for (std::size_t i = 0; i < played.size(); ++i) {
            EXPECT_NEAR(played[i].first, c.want[i].first, 0.011) << c.script;
            EXPECT_EQ(played[i].second, c.want[i].second) << c.script;
        }
        ::close(fd);
    }
}

// A third number on a move is its duration in seconds. The player fills that time with
// intermediate moves and ends exactly on the target before the next instruction runs.
TEST(EventPlayer, MotionTimeMovesThePointerAlongTheLine) {
    const int fd = scriptFile("move 0 0\nmove 100 50 1\ndown\n");
    const auto played = play(fd, 0.0);
    ASSERT_GT(played.size(), 10u);
    EXPECT_EQ(played[0].second, "7 0,0 b000 m0");
    const auto& mid = played[played.size() / 2];
    EXPECT_NE(mid.second, "7 0,0 b000 m0");
    EXPECT_EQ(played[played.size() - 2].second, "7 100,50 b000 m0");
    EXPECT_NEAR(played[played.size() - 2].first, 1.0, 0.011);
    EXPECT_EQ(played.back().second, "1 100,50 b100 m0");
    ::close(fd);
}

TEST(EventPlayer, BadLinesRaiseAndPlayingGoesOn) {
    const int fd = scriptFile("button2 sideways\njump 1 2\nmove 9 9\n");
    EventPlayer player(fd);
    InputEvent e;
    // The bad line is used up before the error is raised, so the next read starts at the following
    // line instead of failing on the same one again.
    const Raised bad = raised([&] { player.read(e, 1.0); });
    EXPECT_EQ(bad.code, 999);
    EXPECT_NE(bad.message.find("Event Playback parse error near:  button2"), std::string::npos) << bad.message;
    const Raised unknown = raised([&] { player.read(e, 1.0); });
    EXPECT_NE(unknown.message.find("Event Playback unknown event type:  jump"), std::string::npos);
    EXPECT_EQ(player.read(e, 1.0), EventPlayer::delivered);
    EXPECT_EQ(describe(e), "7 9,9 b000 m0");
    EXPECT_EQ(player.read(e, 1.0), EventPlayer::ended);
    ::close(fd);
}

class SensorScriptTest : public LoopTest {
protected:
    // Recording and playback are static state of Sensor and would otherwise carry over into the
    // next test.
    void TearDown() override {
        Sensor::stopRecordingAndPlayback();
        LoopTest::TearDown();
    }
};

TEST_F(SensorScriptTest, PlaybackReplacesInputUntilTheScriptEnds) {
    Sensor::playBackFrom(scriptFile("move 10 20\nwait 2\nbutton1 down\n"));
    // Real input that arrives during playback; it stays queued until the script has ended.
    send(InputMessage::rightButtonDown, {.point = {1, 1}});
    const double start = pump.now;
    Sensor::readEvent();
    EXPECT_EQ(currentEvent.kind, cursorMove);
    EXPECT_STREQ(currentEvent.dispatchSelector, "cursorMove");
    // The script is waiting for its 2 seconds, and the queued press does not count as ready
    // meanwhile.
    EXPECT_FALSE(Sensor::eventReady());
    Sensor::readEvent();
    EXPECT_EQ(currentEvent.kind, leftButtonDown);
    EXPECT_GE(pump.now - start, 2.0);
    // The press moves the cursor too, to the place where it already stands, so the same entry is
    // logged twice.
    EXPECT_EQ(takeLog(), (L{"moveCursor 10,20", "moveCursor 10,20"}));
    ::testing::internal::CaptureStderr();
    // This one call finds the end of the script, reports it and goes on to deliver the queued
    // press.
    Sensor::readEvent();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "playback complete\n");
    EXPECT_FALSE(Sensor::isPlayingBack());
    EXPECT_EQ(currentEvent.kind, rightButtonDown);
}

TEST_F(SensorScriptTest, RecordingWritesWhatTheDriverDelivers) {
    const int fd = scriptFile("");
    // The recorder gets a duplicate descriptor, so the test can still read the file after
    // recording has stopped.
    Sensor::recordTo(::dup(fd));
    send(InputMessage::leftButtonDown, {.point = {4, 5}});
    send(InputMessage::leftButtonUp, {.point = {4, 5}});
    Sensor::readEvent();
    pump.now += 0.5;
    Sensor::readEvent();
    // An event that is put back and read again must not be recorded a second time; the expected
    // text holds a single release.
    Sensor::putEventBack();
    Sensor::readEvent();
    Sensor::stopRecordingAndPlayback();
    EXPECT_EQ(contents(fd), "move 4 5\r\nbutton1 down\r\nwait  0.500\r\nmove 4 5\r\nbutton1 up\r\n");
    ::close(fd);
}

TEST(SensorFiles, OpeningReportsTheChoice) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Sensor::startPlayback("/nonexistent/script"));
    EXPECT_FALSE(Sensor::startRecording("/nonexistent/dir/record"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Can't open playback file /nonexistent/script\nCan't open record file /nonexistent/dir/record\n");
    EXPECT_FALSE(Sensor::isPlayingBack());
    EXPECT_FALSE(Sensor::isRecording());
}

}  // namespace
}  // namespace qel
