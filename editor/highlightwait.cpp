#include "editor/highlightwait.h"

#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/sensor.h"
#include "toolkit/view.h"

namespace qel {

// The outline goes with its owner should reading raise.
void outlineUntilNextEvent(View* v) {
    Owned<EchoBox> echo(EchoBox::new_());
    echo->backgroundColorIndex(v->backgroundColorIndex())->origin(v->outsideOrigin())->extent(v->outsideExtent());
    echo->show();
    // On the screen before the wait, not after it.
    if (DispDriver* d = currentDispDriver) d->flush();
    Sensor::readEvent();
    Sensor::putEventBack();
    echo->erase();
}

}  // namespace qel
