#pragma once

// Frames under test: objects with a chosen number of pins, shown in a frame on the
// widget fixture's recording driver, and a work area that records what frames ask of it.

#include <cstdint>
#include <optional>
#include <vector>

#include "editor/devcarrier.h"
#include "editor/lineend.h"
#include "model/nportdev.h"
#include "toolkit/tests/tablewatcher.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {

class PolyLine;

struct RecordingHost : FrameHost {
    View* hostView() override { return view; }
    PackedPoint anchorPt() override { return anchor; }
    void detachDevice(DevCarrier* frame) override { detached.push_back(frame); }
    void removeLine(PolyLine* line) override { removed.push_back(line); }
    void paintNubPosHorizontalSource(ColorIndex, PackedPoint p, bool, bool) override { nubs.push_back(p); }

    View* view = nullptr;
    PackedPoint anchor;
    std::vector<DevCarrier*> detached;
    std::vector<PolyLine*> removed;
    std::vector<PackedPoint> nubs;
};

class FrameTest : public WidgetTest {
protected:
    // The work area is a plain view of 400 by 300 at (0,0).
    void SetUp() override;
    void TearDown() override;
    // An object with the sequence pins and the given data pins, named A, B ... and X, Y ...
    NPortDevice* object(int inputs, int outputs);
    // Its frame at the outside origin o with the outside extent e; freed with the test.
    DevCarrier* frame(NPortDevice* m, PackedPoint o, PackedPoint e);
    // An open view of kind V on m at (10, 10) with that outside extent, on the recording
    // driver; freed with the test.
    template <class V>
    V* openView(NPortDevice* m, PackedPoint extent) {
        auto* v = static_cast<V*>(V::new_());
        v->model(m);
        v->outsideOrigin({10, 10});
        v->outsideExtent(extent);
        v->attachTo(driver);
        made.push_back(v);
        return v;
    }

    RecordingHost host;
    std::vector<Object*> made;
};

// Frames whose cautions are recorded: the recorder is made after the fixture installs
// its own reporter and goes before the frames.
class CautionFrameTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        recording.emplace();
    }
    void TearDown() override {
        recording.reset();
        FrameTest::TearDown();
    }

    std::optional<ScopedCautionRecorder> recording;
};

}  // namespace qel
