/*
 * Builds the objects and frames that frame tests work on, sharing one host whose view stands in
 * for the work area. Whatever is built is also listed in made, so that one loop can free it.
 */
#include "editor/tests/frametesting.h"

#include "model/inputterm.h"
#include "model/outputterm.h"

namespace qel {

void FrameTest::SetUp() {
    WidgetTest::SetUp();
    host.view = View::new_();
    host.view->outsideExtent({400, 300});
}

void FrameTest::TearDown() {
    // Newest first, so a frame goes before the object it shows.
    for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->free();
    host.view->free();
    WidgetTest::TearDown();
}

NPortDevice* FrameTest::object(int inputs, int outputs) {
    NPortDevice* m = NPortDevice::new_();
    for (int i = 0; i < inputs; ++i) m->addInput()->name(m->nextInputName());
    for (int i = 0; i < outputs; ++i) m->addOutput()->name(m->nextOutputName());
    made.push_back(m);
    return m;
}

DevCarrier* FrameTest::frame(NPortDevice* m, PackedPoint o, PackedPoint e) {
    DevCarrier* f = DevCarrier::new_();
    f->model(m);
    f->context(&host);
    f->outsideOrigin(o);
    f->outsideExtent(e);
    made.push_back(f);
    return f;
}

}  // namespace qel
