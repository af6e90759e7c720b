#pragma once

// Pictures of views placed by hand on one panel of the screen driver, so that a picture
// changes only when one of them draws differently; dialogs get the editor's title bars.

#include "toolkit/dlgbox.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/viewgroup.h"
#include "toolkit/window.h"

namespace qel {

class PanelPictures : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        panel = ViewGroup::vertical()->doLayout(false);
        panel->makeWindow();
        face = driver->allocColorByName("Light Gray");
        panel->backgroundColorIndex(face);
    }
    void TearDown() override {
        if (panel) panel->free();
        ScreenDriverTest::TearDown();
    }
    template <class V>
    V* put(V* v, PackedPoint origin) {
        v->outsideOrigin(origin);
        v->attachTo(panel);
        return v;
    }

    ViewGroup* panel = nullptr;
    ColorIndex face = 0;
};

}  // namespace qel
