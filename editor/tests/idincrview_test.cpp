// The Component Driver's view, attached to objects of an instrument that is not live: a
// new object is named after the instrument and resets it unless another object already
// shares its driver; a loaded one resets nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/idincrview.h"
#include "editor/tests/workareatesting.h"
#include "editor/viewclasses.h"
#include "instio/cidformat.h"
#include "instio/driver.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/rsdevice.h"
#include "kinds/idnport.h"
#include "model/ipfiler.h"
#include "model/rootcontext.h"
#include "model/tests/sessionreset.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "textio/iopath.h"

namespace qel {

const char* xoidcPath();

namespace {

// INITIALIZE counts the resets in LEVEL.
const char* const driverSource =
    "REVISION 2.0;\nEOL 10;\n"
    "COMPONENT LEVEL; TYPE INTEGER; INITIAL 0; END COMPONENT;\n"
    "COMPONENT RESETTING NOTSAVED; TYPE INTEGER; INITIAL 0; SET ACTIONS; LEVEL = LEVEL + 1; END ACTIONS; "
    "END COMPONENT;\n"
    "INITIALIZE COMPONENT RESETTING;\n";

class IdIncrViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSessionState();
        IPFiler::bindClasses(viewClassNamed);
        savedInstall_ = installDir;
        installDir = sc_strdup(folder_.path().c_str());
        std::filesystem::create_symlink(xoidcPath(), folder_.file("xoidc"));
        RSDevice* device = RSDevice::new_();
        device->isLive(false);
        device->idFileName(folder_.write("counter.id", driverSource).c_str());
        IODevCreat::manager()->addDeviceNamedAt(device, "counter", 9);
    }
    void TearDown() override {
        for (View* v : views_) v->free();
        for (RootContext* p : programs_) p->free();
        Driver::freeAll();
        // Configured instruments outlive a test.
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
        sc_free(installDir);
        installDir = savedInstall_;
        IPFiler::unbindClasses();
        resetSessionState();
    }
    // One Component Driver object of the instrument, as a program holds it, or as the
    // Instrument Manager makes it.
    IdNPort* object(bool fromMenu) {
        const std::string text = std::string("(device 0 ROOTCONTEXT\n (deviceList\n  (device 1 XOIDINCR\n") +
                                 "   (properties (name \"cd\"))\n   (interface (driver \"counter\"))\n" +
                                 (fromMenu ? "   (implementation (component createFromMenu))\n" : "") + "  )\n )\n)\n";
        RootContext* program = readProgram(text);
        EXPECT_NE(program, nullptr);
        if (!program) return nullptr;
        programs_.push_back(program);
        return static_cast<IdNPort*>(program->deviceAt(0));
    }
    // Attaches a view; answers what the attaching raised.
    Raised viewOf(IdNPort* o) {
        auto* v = static_cast<IdIncrView*>(IdIncrView::new_());
        views_.push_back(v);
        const Raised r = raised([&] { v->model(o); });
        errClear();
        return r;
    }
    static double resets(IdNPort* o) {
        return o->driver()->interpreter().number(o->driver()->image().findComponent("LEVEL"));
    }

    TempFolder folder_;
    char* savedInstall_ = nullptr;
    std::vector<RootContext*> programs_;
    std::vector<View*> views_;
};

TEST_F(IdIncrViewTest, ANewObjectIsNamedAndResetsOnlyAnUnsharedInstrumentAndNeedsADriver) {
    IdNPort* first = object(true);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(viewOf(first).message, "");
    EXPECT_STREQ(first->name(), "counter ( @ (NOT LIVE))");
    EXPECT_EQ(resets(first), 1);
    IdNPort* second = object(true);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(viewOf(second).message, "");
    EXPECT_EQ(resets(second), 1);
    // Loaded from a program, an object resets nothing and keeps its name.
    IdNPort* loaded = object(false);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(viewOf(loaded).message, "");
    EXPECT_STREQ(loaded->name(), "cd");
    EXPECT_EQ(resets(loaded), 1);
    // An object without driver is refused.
    loaded->driver(nullptr);
    const Raised r = viewOf(loaded);
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("model: on an ID with nil driver"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace qel
