/*
 * Draws object frames on a flat panel and compares each with a stored picture, once closed to an
 * icon and once open with pin strips. object() makes a model with named pins and frame() puts a
 * carrier for it on the panel; both record what they make so that TearDown can free it. The panel
 * does no layout of its own, so the frames stay where the tests put them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editor/devcarrier.h"
#include "editor/iconview.h"
#include "editor/ptabvg.h"
#include "editor/tests/qt/goldenpicture.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/viewgroup.h"

namespace qel {
namespace {

// Object frames placed by hand on a work-area coloured panel: an object closed to its
// icon, and an open one with many pins shown in strips beside its detail view.
class FramePictures : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        panel = ViewGroup::vertical()->doLayout(false);
        panel->makeFlat();
        panel->backgroundColorIndex(driver->allocColorByName("Detail View"));
        panel->outsideExtent({360, 240});
    }
    void TearDown() override {
        // Frames go before the objects they show, and leave the panel first so that freeing the
        // panel does not meet them again.
        for (DevCarrier* f : frames) f->removeFromSuperView(), f->free();
        for (NPortDevice* m : objects) m->free();
        panel->free();
        ScreenDriverTest::TearDown();
    }
    NPortDevice* object(const char* name, int inputs, int outputs) {
        NPortDevice* m = NPortDevice::new_();
        m->name(name);
        // Since C++17 addInput() runs before the argument is worked out, so the name is chosen
        // with the new pin already in place.
        for (int i = 0; i < inputs; ++i) m->addInput()->name(m->nextInputName());
        for (int i = 0; i < outputs; ++i) m->addOutput()->name(m->nextOutputName());
        objects.push_back(m);
        return m;
    }
    DevCarrier* frame(NPortDevice* m, PackedPoint origin) {
        DevCarrier* f = DevCarrier::new_();
        f->model(m);
        f->outsideOrigin(origin);
        f->attachTo(panel);
        frames.push_back(f);
        return f;
    }

    ViewGroup* panel = nullptr;
    std::vector<NPortDevice*> objects;
    std::vector<DevCarrier*> frames;
};

TEST_F(FramePictures, AnIconMatchesItsGoldenPicture) {
    DevCarrier* f = frame(object("Counter", 1, 1), {40, 40});
    IconView* icon = IconView::new_();
    f->iconView(icon);
    icon->attachImage("info_intBmp");
    f->setClientView(clientIcon);
    // Asked for after the switch to the icon, so that the frame is sized for the icon view.
    f->setDefaultExtent();
    f->snapToGrid();
    expectGoldenPictureOf(driver, panel, "iconview.png");
}

TEST_F(FramePictures, AFrameWithManyPinsInStripsMatchesItsGoldenPicture) {
    NPortDevice* m = object("Routing", 5, 4);
    // Pins are counted from 1, so these are the last of the five inputs and, below, the last of
    // the four outputs.
    m->inputAt(5)->pinType(PIN_CONTROL);
    m->outputAt(4)->unlock()->pinType(PIN_EXCEPTION);
    DevCarrier* f = frame(m, {40, 30});
    f->openView(PTabVGnf::new_());
    f->setClientView(clientOpen);
    f->clientViewExtent({60, 120});
    f->showTerminals();
    f->showSelectHighlight();
    expectGoldenPictureOf(driver, panel, "framepins.png");
}

}  // namespace
}  // namespace qel
