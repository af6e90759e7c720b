#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/devcarrier.h"
#include "editor/iconview.h"
#include "editor/pcomcontrol.h"
#include "editor/ptabvg.h"
#include "editor/tests/menulabels.h"
#include "editor/tests/frametesting.h"
#include "editor/viewclasses.h"
#include "kinds/chanlog.h"
#include "kinds/comcontrol.h"
#include "kinds/comparator.h"
#include "kinds/idnport.h"
#include "model/ipfiler.h"
#include "runtime/classrecord.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"

namespace qel {
namespace {

struct Row {
    const char* keyword;
    const char* detail;  // the class the row names when it is built, else nil
    bool planned;        // the row names a class not written yet
};

// The detail-view column of every row, as the table's own list gives it.
std::vector<Row> detailColumn() {
#define built(X) #X, false
#define planned(X) nullptr, true
#define noClass nullptr, false
#define QEL_KIND(keyword, menuName, helpName, model, carrier, icon, panel, detail, optMask, rangeLoop) \
    Row{keyword, detail},
    return {
#include "model/kinds.def"
    };
#undef QEL_KIND
#undef noClass
#undef planned
#undef built
}

class OpenViewTable : public CautionFrameTest {
protected:
    void SetUp() override {
        CautionFrameTest::SetUp();
        IPFiler::bindClasses(viewClassNamed);
    }
    void TearDown() override {
        IPFiler::unbindClasses();
        CautionFrameTest::TearDown();
    }
    static void read(DepObject* v, const char* text) {
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text)));
        v->getFrom(in.get());
    }
};

// Every built kind in a frame opens a view of its row's class (or the plain stand-in
// while the row's class is not written), which draws, closes to the icon and opens again.
TEST_F(OpenViewTable, EveryBuiltKindOpensDrawsAndCloses) {
    for (const Row& row : detailColumn()) {
        SCOPED_TRACE(row.keyword);
        if (row.detail) {
            EXPECT_NE(IPFiler::runtimeClassNamed(row.detail), nullptr) << row.detail;
        }
        const int index = IPFiler::indexOfDeviceName(row.keyword);
        const DeviceTypeEntry& entry = IPFiler::entryAt(index);
        if (!IPFiler::canMakeKind(index) || (!row.detail && !row.planned)) continue;
        // Work areas open elsewhere; the old button forms show their icon column's view.
        if (std::string(entry.carrierClassName) != "DevCarrier" || (entry.optMask & 0x10)) continue;
        NPortDevice* m = IPFiler::newDeviceOfKind(index);
        made.push_back(m);
        // A panel driver's object opens on its instrument's driver only (its own tests).
        if (m->isKindOf(IdNPort::classRecord())) continue;
        // A Bus I/O Monitor opens on an interface only, which a new one asks for (its own tests).
        if (m->isKindOf(ChanLog::classRecord())) continue;
        // A Comparator's view names its two inputs, which a new one lacks (its own tests).
        if (m->isKindOf(Comparator::classRecord())) continue;
        DevCarrier* f = frame(m, {10, 10}, {150, 90});
        read(f, "(active open)\n(open)\n(icon)\n");
        f->awake();
        View* open = f->clientView();
        ASSERT_NE(open, nullptr);
        ASSERT_EQ(open, f->openViewIfExists());
        EXPECT_STREQ(open->class_()->className(), row.detail ? row.detail : "PTabVGnf");
        EXPECT_TRUE(open->isKindOf(PTabVG::classRecord()));
        f->attachTo(driver);
        driver->takeLog();
        f->display();
        const std::vector<std::string> drawn = driver->takeLog();
        bool filled = false;
        for (const std::string& call : drawn) filled = filled || call.starts_with("fill");
        EXPECT_TRUE(filled);
        f->close();
        EXPECT_TRUE(f->clientView()->isKindOf(IconView::classRecord()));
        f->open();
        EXPECT_EQ(f->clientView(), open);
        f->removeFromSuperView();
    }
    EXPECT_TRUE(recording->cautions.empty()) << recording->cautions.front();
}

// With no control to host, an ActiveX Control's view shows where the control stands: a
// frame with its variable name and type, centred.
TEST_F(OpenViewTable, AnActiveXControlDrawsAPlaceholderWithItsName) {
    auto* m = dynamic_cast<ComControl*>(IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName("ACTIVEXCONTROL")));
    ASSERT_NE(m, nullptr);
    made.push_back(m);
    m->objectType("Dials.Dial")->variableNameText("Dial");
    DevCarrier* f = frame(m, {10, 10}, {150, 90});
    read(f, "(active open)\n(open)\n(icon)\n");
    f->awake();
    ASSERT_NE(dynamic_cast<PComControl*>(f->clientView()), nullptr);
    f->attachTo(driver);
    driver->takeLog();
    f->display();
    const std::vector<std::string> drawn = driver->takeLog();
    const auto wrote = [&](const std::string& text) {
        return std::any_of(drawn.begin(), drawn.end(),
                           [&](const std::string& call) { return call.starts_with("text '" + text + "' "); });
    };
    EXPECT_TRUE(wrote("Dial"));
    EXPECT_TRUE(wrote("Dials.Dial"));
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), [](const std::string& call) { return call.starts_with("line"); }),
              4);
    f->removeFromSuperView();
}

// Shown as an icon, an object offers what its open view keeps for the icon: Call Function
// its whole menu, a Counter not its Clear.
TEST_F(OpenViewTable, AnIconOffersTheOpenViewsIconMenu) {
    const struct {
        const char* keyword;
        const char* item;
        bool onIcon;
    } cases[] = {{"CALL", "Edit &UserFunction", true}, {"COUNTER", "C&lear", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        NPortDevice* m = IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName(c.keyword));
        made.push_back(m);
        DevCarrier* f = frame(m, {10, 10}, {150, 90});
        read(f, "(active open)\n(open)\n(icon)\n");
        f->awake();
        const auto offers = [&] {
            Owned<MenuView> menu(f->defaultMenu());
            return menutesting::itemLabelled(menu.get(), c.item) != nullptr;
        };
        EXPECT_TRUE(offers()) << "open";
        f->close();
        EXPECT_EQ(offers(), c.onIcon) << "icon";
    }
}

// A file's block for a view not built yet stays as it came; the stand-in would lose it.
TEST_F(OpenViewTable, ASavedBlockOfAViewNotBuiltIsKeptAsText) {
    // A kind that can be made but whose open view is not built yet.
    int index = -1;
    for (const Row& row : detailColumn()) {
        const int at = IPFiler::indexOfDeviceName(row.keyword);
        if (row.planned && IPFiler::canMakeKind(at)) index = at;
    }
    if (index < 0) GTEST_SKIP() << "every kind that can be made has its open view";
    ASSERT_EQ(IPFiler::entryAt(index).detailViewClass, nullptr);
    NPortDevice* m = IPFiler::newDeviceOfKind(index);
    made.push_back(m);
    DevCarrier* f = frame(m, {10, 10}, {150, 90});
    read(f, "(active icon)\n(icon)\n(open\n (extent 90 40)\n (format hex)\n)\n");
    f->awake();
    f->open();
    EXPECT_EQ(f->openViewIfExists(), nullptr);
    ASSERT_NE(f->openViewInfo(), nullptr);
    EXPECT_NE(std::string(f->openViewInfo()).find("(format hex)"), std::string::npos);
}

}  // namespace
}  // namespace qel
