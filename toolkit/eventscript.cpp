/*
 * Writes input events as lines of text and turns such lines back into timed events. The recorder
 * puts the time gap, a change of modifiers and the pointer position ahead of the line for the
 * event's kind, so one event can take up to four lines. The player reads lines until one gives an
 * event, keeps it in its fields while its wait and motion run, and then hands it over. Both take
 * the time from the caller, so successive calls on one object need readings of the same clock.
 */
#include "toolkit/eventscript.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "toolkit/inputevent.h"

namespace qel {

namespace {

constexpr std::size_t maxLine = 1000;

// A run of separators makes no empty word, and commas count as separators: "move 10,20" gives
// move, 10 and 20.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string w;
    for (char c : line) {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

double number(const std::vector<std::string>& w, std::size_t i) {
    return i < w.size() ? std::strtod(w[i].c_str(), nullptr) : 0.0;
}

// Truncated toward zero and kept to 16 bits; a number out of any range counts as 0.
std::int16_t toInt16(double d) {
    // The range test comes before the cast, since converting a double the integer type cannot hold
    // is undefined; written as a negation it also turns NaN into 0. Inside the range the low 16
    // bits remain: 40000 becomes -25536.
    if (!(d > -2147483648.0 && d < 2147483648.0)) return 0;
    return static_cast<std::int16_t>(static_cast<long>(d));
}

std::int16_t int16(const std::vector<std::string>& w, std::size_t i) { return toInt16(number(w, i)); }

std::int32_t toMilliseconds(double seconds) {
    const double ms = seconds * 1000;
    return ms > -2147483648.0 && ms < 2147483648.0 ? static_cast<std::int32_t>(ms) : 0;
}

}  // namespace

void EventRecorder::line(const char* text) {
    const std::string out = std::string(text) + "\r\n";
    // A record that cannot be written is given up quietly.
    [[maybe_unused]] const ssize_t n = ::write(fd_, out.data(), out.size());
}

void EventRecorder::record(const InputEvent& e, double now) {
    char buf[64];
    // lastTime_ is negative until the first event, which therefore gets no wait line. Gaps of 0.05
    // seconds or less are left out, and since lastTime_ moves on regardless they do not add up:
    // events 0.04 apart write no wait at all.
    if (lastTime_ >= 0 && now - lastTime_ > 0.05) {
        std::snprintf(buf, sizeof buf, "wait  %4.3f", now - lastTime_);
        line(buf);
    }
    lastTime_ = now;
    if (e.modifiers != lastModifiers_) {
        std::snprintf(buf, sizeof buf, "modifier %hd", e.modifiers);
        line(buf);
        lastModifiers_ = e.modifiers;
    }
    // Button, wheel and key lines carry no position; on playback such an event takes the point of
    // the latest move.
    std::snprintf(buf, sizeof buf, "move %hd %hd", e.position.x(), e.position.y());
    line(buf);
    switch (e.kind) {
    case leftButtonDown: line("button1 down"); break;
    case leftButtonUp: line("button1 up"); break;
    case middleButtonDown: line("button2 down"); break;
    case middleButtonUp: line("button2 up"); break;
    case rightButtonDown: line("button3 down"); break;
    case rightButtonUp: line("button3 up"); break;
    case doubleClick: line("double click"); break;
    case wheelEvent:
        std::snprintf(buf, sizeof buf, "wheel %hd", e.keyCode);
        line(buf);
        break;
    case keyboardEvent:
    case keyboardUp: {
        // Bytes are written signed, so byte 200 appears as -56; the player's cast back to char
        // restores the same byte.
        const auto first = static_cast<std::int16_t>(static_cast<signed char>(e.keyText[0]));
        if (e.kind == keyboardEvent && e.keyTextLength > 1) {
            std::string text;
            std::snprintf(buf, sizeof buf, "nkeysdown %ld %hd %hd", static_cast<long>(e.keyTextLength), e.keyCode,
                          e.modifiers);
            text = buf;
            for (int i = 0; i < e.keyTextLength; ++i) {
                std::snprintf(buf, sizeof buf, " %hd",
                              static_cast<std::int16_t>(static_cast<signed char>(e.keyText[i])));
                text += buf;
            }
            line(text.c_str());
        } else {
            std::snprintf(buf, sizeof buf, "%s %hd %hd %hd", e.kind == keyboardEvent ? "keydown" : "keyup", first,
                          e.keyCode, e.modifiers);
            line(buf);
        }
        break;
    }
    default: break;
    }
}

// One line up to its line feed, a CR before it dropped and anything past the line limit
// dropped too; false at the end of the file before the first byte of a line.
bool EventPlayer::readLine(std::string& line) {
    line.clear();
    char c;
    bool any = false;
    while (::read(fd_, &c, 1) == 1) {
        any = true;
        if (c == '\n') break;
        if (line.size() < maxLine) line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

EventPlayer::LineResult EventPlayer::parseLine(const std::string& line) {
    const std::vector<std::string> w = words(line);
    if (w.empty() || w[0][0] == '#') return skipped;
    const std::string& op = w[0];
    auto keyEvent = [&](int kind, std::string text) {
        parsedKind_ = kind;
        keyText_ = std::move(text);
        keyCode_ = int16(w, 2);
        modifiers_ = int16(w, 3);
        return event;
    };
    // state is the player's own flag for the button and stays as set for the events that follow.
    // The argument is matched by its start, and a missing one raises like an unknown one.
    auto button = [&](bool& state, int down, int up) {
        const std::string arg = w.size() > 1 ? w[1] : "";
        if (arg.compare(0, 4, "down") == 0) {
            state = true;
            parsedKind_ = down;
        } else if (arg.compare(0, 2, "up") == 0) {
            state = false;
            parsedKind_ = up;
        } else {
            errNamed(NamedError::eventPlaybackParseError, op);
        }
        return event;
    };
    if (op == "wait") {
        // "wait time 0.5" and "wait 0.5" mean the same. speed_ is a factor on the seconds: after
        // "speed 2" either waits 1 second, so a larger value plays slower.
        const std::size_t i = w.size() > 1 && w[1].compare(0, 4, "time") == 0 ? 2 : 1;
        wait_ = number(w, i) * speed_;
        return instruction;
    }
    if (op == "move" || op == "imove") {
        const PackedPoint p{int16(w, 1), int16(w, 2)};
        // imove counts from the last target, so after "move 10 20" the line "imove 5 -5" aims at
        // 15, 15. A third number is the time the pointer takes to glide there.
        target_ = op == "move" ? p : PackedPoint(target_.x() + p.x(), target_.y() + p.y());
        motion_ = number(w, 3) * speed_;
        parsedKind_ = cursorMove;
        return event;
    }
    if (op == "down" || op == "up") {
        left_ = op == "down";
        parsedKind_ = left_ ? leftButtonDown : leftButtonUp;
        return event;
    }
    if (op == "button1") return button(left_, leftButtonDown, leftButtonUp);
    if (op == "button2") return button(middle_, middleButtonDown, middleButtonUp);
    if (op == "button3") return button(right_, rightButtonDown, rightButtonUp);
    if (op.compare(0, 6, "double") == 0) {
        left_ = true;
        parsedKind_ = doubleClick;
        return event;
    }
    if (op == "wheel") {
        parsedKind_ = wheelEvent;
        keyCode_ = int16(w, 1);
        return event;
    }
    if (op == "keydown" || op == "keyup")
        return keyEvent(op == "keydown" ? keyboardEvent : keyboardUp, std::string(1, static_cast<char>(int16(w, 1))));
    if (op == "nkeysdown") {
        const int n = std::max(0, static_cast<int>(int16(w, 1)));
        std::string text;
        // The bytes follow count, key code and modifiers, hence word 4 on: "nkeysdown 2 0 0 97 98"
        // gives the text ab.
        for (int i = 0; i < n; ++i) text += static_cast<char>(int16(w, 4 + i));
        parsedKind_ = keyboardEvent;
        keyText_ = text;
        keyCode_ = int16(w, 2);
        modifiers_ = int16(w, 3);
        return event;
    }
    if (op == "modifier") {
        modifiers_ = int16(w, 1);
        return instruction;
    }
    if (op == "speed") {
        speed_ = number(w, 1);
        return instruction;
    }
    errNamed(NamedError::eventPlaybackUnknownType, op);
}

double EventPlayer::dueIn(double now) const {
    if (parsedKind_ < 0 || !deliveredAny_) return 0;
    return std::max(0.0, lastDelivery_ + wait_ + motion_ - now);
}

EventPlayer::Result EventPlayer::read(InputEvent& e, double now) {
    std::string line;
    // Instructions and skipped lines leave parsedKind_ at -1 and the loop goes on; an event not
    // yet due stays parsed, and later calls come straight past here.
    while (parsedKind_ < 0) {
        if (!readLine(line)) return ended;
        parseLine(line);
    }
    // The first event has none before it to be timed from, so a wait ahead of it runs from this
    // call.
    if (!deliveredAny_) {
        lastDelivery_ = now;
        deliveredAny_ = true;
    }
    if (lastDelivery_ + wait_ > now) return notDue;
    e.extent = PackedPoint(1, 1);
    // Seconds into the glide, which starts when the wait is over. With a motion of 1 second from
    // 0, 0 to 100, 50, a call 0.25 seconds in gives f 0.25 and the point 25, 12.
    const double moving = now - lastDelivery_ - wait_;
    if (motion_ > 0 && moving < motion_) {
        const double f = moving / motion_;
        const PackedPoint p(toInt16(start_.x() + (target_.x() - start_.x()) * f),
                            toInt16(start_.y() + (target_.y() - start_.y()) * f));
        // The pointer has not moved a pixel since the last motion event.
        if (p.word == moved_.word) return notDue;
        moved_ = p;
        e.kind = cursorMove;
        e.position = p;
        e.time = toMilliseconds(now - lastDelivery_);
        e.keyText[0] = '\0';
        e.keyTextLength = 0;
        e.keyCode = 0;
        return delivered;
    }
    e.position = target_;
    e.kind = parsedKind_;
    e.time = toMilliseconds(motion_ + wait_);
    e.leftDown = left_;
    e.middleDown = middle_;
    e.rightDown = right_;
    const std::size_t n = std::min(keyText_.size(), sizeof e.keyText - 1);
    std::memcpy(e.keyText, keyText_.data(), n);
    e.keyText[n] = '\0';
    e.keyTextLength = static_cast<std::int16_t>(n);
    e.keyCode = keyCode_;
    e.modifiers = modifiers_;
    // Text, key code, wait and motion belong to this event alone and are cleared; modifiers,
    // button states, target and speed carry over. The next glide starts from this target, and the
    // kind of -1 makes the next call parse again.
    keyText_.clear();
    keyCode_ = 0;
    wait_ = motion_ = 0;
    start_ = moved_ = target_;
    parsedKind_ = -1;
    lastDelivery_ = now;
    return delivered;
}

}  // namespace qel
