#include "toolkit/tests/widgetfixture.h"

#include "runtime/classrecord.h"
#include "toolkit/sensor.h"

namespace qel {

QEL_DEFINE_CLASS(WidgetDriver, nullptr);

void WidgetTest::SetUp() {
    LoopTest::SetUp();
    driver->free();
    driver = static_cast<LoopDriver*>(WidgetDriver::new_()->install({640, 480}));
    driver->owner(owner);
    driver->initializeScreenDriver();
}

void WidgetTest::pressDragRelease(PackedPoint p, const std::vector<PackedPoint>& path) {
    send(InputMessage::leftButtonDown, {.point = p});
    PackedPoint last = p;
    for (PackedPoint q : path) {
        send(InputMessage::mouseMove, {.point = q, .keyState = 0});
        last = q;
    }
    send(InputMessage::leftButtonUp, {.point = last});
    dispatchNext();
}

void WidgetTest::dispatchNext() {
    Sensor::readEvent();
    driver->processEvent();
}

ColorIndex WidgetTest::color(const char* name) { return driver->allocColorByName(name); }

}  // namespace qel
