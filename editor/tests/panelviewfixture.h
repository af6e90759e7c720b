#pragma once

// Panel Driver objects and their views on an instrument "counter" that is not live, its
// driver compiled from a source each test class gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/compfield.h"
#include "editor/idpanel.h"
#include "editor/idstatevw.h"
#include "editor/tests/frametesting.h"
#include "editor/tests/workareatesting.h"
#include "editor/viewclasses.h"
#include "instio/driver.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/rsdevice.h"
#include "kinds/statevec.h"
#include "model/ipfiler.h"
#include "model/rootcontext.h"
#include "model/tests/sessionreset.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "textio/iopath.h"
#include "toolkit/dispdriver.h"
#include "toolkit/sensor.h"

namespace qel {

const char* xoidcPath();

class PanelViewTest : public CautionFrameTest {
protected:
    // The source of the driver the instrument is configured with.
    virtual const char* driverText() const = 0;
    void SetUp() override {
        resetSessionState();
        CautionFrameTest::SetUp();
        IPFiler::bindClasses(viewClassNamed);
        savedInstall_ = installDir;
        installDir = sc_strdup(folder_.path().c_str());
        std::filesystem::create_symlink(xoidcPath(), folder_.file("xoidc"));
        // Configured instruments outlive a test: TearDown takes this one out again.
        device_ = RSDevice::new_();
        IODevCreat::manager()->addDeviceNamedAt(device_, "counter", 9);
        device_->isLive(false);
        device_->idFileName(folder_.write("panel.id", driverText()).c_str());
    }
    void TearDown() override {
        // A release put back for the event loop is not the next test's.
        Sensor::flush();
        for (View* v : views_) v->free();
        for (RootContext* p : programs_) p->free();
        Driver::freeAll();
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
        sc_free(installDir);
        installDir = savedInstall_;
        IPFiler::unbindClasses();
        CautionFrameTest::TearDown();
        resetSessionState();
    }
    // A Panel Driver object as the Instrument Manager makes it.
    StateVec* object() {
        const std::string text =
            "(device 0 ROOTCONTEXT\n (deviceList\n  (device 1 XOIDSTATE\n   (properties (name \"pd\"))\n"
            "   (implementation (driver \"counter\") (component createFromMenu))\n  )\n )\n)\n";
        RootContext* program = readProgram(text);
        EXPECT_NE(program, nullptr);
        if (!program) return nullptr;
        programs_.push_back(program);
        return static_cast<StateVec*>(program->deviceAt(0));
    }
    // A view at the outside origin (100, 50) attached to o; answers what attaching raised.
    Raised viewOf(StateVec* o, IdStateVw** made = nullptr) {
        IdStateVw* v = IdStateVw::new_();
        views_.push_back(v);
        v->outsideOrigin({100, 50});
        const Raised r = raised([&] { v->model(o); });
        errClear();
        if (made) *made = v;
        return r;
    }
    IdStateVw* view() {
        IdStateVw* v = nullptr;
        StateVec* o = object();
        if (!o) return nullptr;
        const Raised r = viewOf(o, &v);
        EXPECT_EQ(r.message, "");
        if (r.code) return nullptr;
        // Shown, as on the work area, as large as its panel.
        v->outsideExtent({300, 200});
        v->attachTo(driver);
        return v;
    }
    static int ordOf(const StateVec* o, const char* component) { return o->driver()->image().findComponent(component); }
    // The field whose outside rectangle holds the point.
    static CompField* fieldAt(IdStateVw* v, PackedPoint p) { return dynamic_cast<CompField*>(v->mainPanel()->findWidgetAt(p)); }
    static FontIndex fontNamed(const char* name) { return currentDispDriver->allocFontByPropertyName(name); }

    TempFolder folder_;
    RSDevice* device_ = nullptr;
    char* savedInstall_ = nullptr;
    std::vector<RootContext*> programs_;
    std::vector<View*> views_;
};

}  // namespace qel
