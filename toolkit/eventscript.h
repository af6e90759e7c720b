#pragma once

// Event scripts: input written as text lines ("move 10 20", "button1 down", "wait  0.060",
// "keydown 97 0 0"), recorded from the events the driver delivers and played back in
// place of real input, paced by the waits between events. Recorded lines end in CR LF;
// on reading, CR LF and LF both end a line.

#include <cstdint>
#include <string>

#include "toolkit/packedpoint.h"

namespace qel {

struct InputEvent;

class EventRecorder {
public:
    // Writes to the descriptor, which stays the caller's.
    explicit EventRecorder(int descriptor) : fd_(descriptor) {}
    // Appends the lines of one event delivered at now (seconds).
    void record(const InputEvent& e, double now);

private:
    void line(const char* text);

    int fd_;
    double lastTime_ = -1;
    std::int16_t lastModifiers_ = 0;
};

class EventPlayer {
public:
    enum Result { ended = -1, notDue = 0, delivered = 1 };

    // Reads from the descriptor, which stays the caller's.
    explicit EventPlayer(int descriptor) : fd_(descriptor) {}
    // Fills e with the next event when it is due at now (seconds). A bad line raises 999;
    // the line is consumed and the next call goes on after it.
    Result read(InputEvent& e, double now);
    // Seconds until the parsed event is due, 0 when none is parsed or it is due.
    double dueIn(double now) const;

private:
    enum LineResult { endOfFile, skipped, instruction, event };
    bool readLine(std::string& line);
    LineResult parseLine(const std::string& line);

    int fd_;
    int parsedKind_ = -1;
    PackedPoint target_, start_, moved_;
    double wait_ = 0, motion_ = 0, speed_ = 1.0;
    bool left_ = false, middle_ = false, right_ = false;
    std::int16_t modifiers_ = 0, keyCode_ = 0;
    std::string keyText_;
    bool deliveredAny_ = false;
    double lastDelivery_ = 0;
};

}  // namespace qel
