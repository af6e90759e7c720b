#pragma once

// The gateway through which the event loop and every interaction loop read input: it
// keeps currentEvent filled from the current display driver, sets its dispatch
// selector, and lets a reader look at an event and put it back. Each button question
// consumes at most one pending event, so a loop that runs while anyButtonDown answers
// true sees every motion in turn and ends with the release in currentEvent. Input can
// be recorded to an event script, or read from one in place of the driver.

#include "runtime/object.h"
#include "toolkit/packedpoint.h"

namespace qel {

class Sensor : public Object {
    QEL_CLASS(Sensor, Object)
public:
    // Whether a new event is now in currentEvent.
    static bool readNextEvent();
    // Waits for an event, unless one was put back.
    static void readEvent();
    // Whether an event waits; a waiting event is read and put back.
    static bool eventReady();
    static void putEventBack();
    // Drops every waiting event.
    static void flush();

    static PackedPoint origin();
    // Moves the event position and the pointer.
    static void origin(PackedPoint p);

    static bool anyButtonDown();
    static bool leftButtonDown();
    static bool middleButtonDown();
    static bool rightButtonDown();
    static bool anyButtonChanged();
    static void waitButton();
    static void waitNoButton();

    // Recording and playback, chosen at start-up; at most one runs. The file is opened
    // (a record file created or emptied) and the choice reported on the standard error
    // stream; false, with the mode off, when it cannot be opened.
    static bool startRecording(const char* path);
    static bool startPlayback(const char* path);
    // The same on a descriptor that the sensor then owns.
    static void recordTo(int descriptor);
    static void playBackFrom(int descriptor);
    static void stopRecordingAndPlayback();
    static bool isRecording();
    static bool isPlayingBack();
};

}  // namespace qel
