#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editor/devcarrier.h"
#include "editor/iconview.h"
#include "editor/pcomcontrol.h"
#include "editor/propdlg.h"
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
#include "runtime/collection.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "toolkit/rolodex.h"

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
    // A frame of the row's kind, opened, when the row's view opens here without more
    // set-up; else nil.
    DevCarrier* openedFrame(const Row& row) {
        const int index = IPFiler::indexOfDeviceName(row.keyword);
        const DeviceTypeEntry& entry = IPFiler::entryAt(index);
        if (!IPFiler::canMakeKind(index) || (!row.detail && !row.planned)) return nullptr;
        // Work areas open elsewhere; the old button forms show their icon column's view.
        if (std::string(entry.carrierClassName) != "DevCarrier" || (entry.optMask & 0x10)) return nullptr;
        NPortDevice* m = IPFiler::newDeviceOfKind(index);
        made.push_back(m);
        // A panel driver's object opens on its instrument's driver only (its own tests).
        if (m->isKindOf(IdNPort::classRecord())) return nullptr;
        // A Bus I/O Monitor opens on an interface only, which a new one asks for (its own tests).
        if (m->isKindOf(ChanLog::classRecord())) return nullptr;
        // A Comparator's view names its two inputs, which a new one lacks (its own tests).
        if (m->isKindOf(Comparator::classRecord())) return nullptr;
        DevCarrier* f = frame(m, {10, 10}, {150, 90});
        read(f, "(active open)\n(open)\n(icon)\n");
        f->awake();
        return f;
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
        DevCarrier* f = openedFrame(row);
        if (!f) continue;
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

// The Toggle's Properties dialog, at its own size and centred in a 640 by 480 main window,
// stays inside the window, and each of its pages lies whole inside the dialog: a view past
// the dialog's edge is cut off where the window ends. The two picture choosers of its
// Custom page side by side are wider than that.
TEST_F(OpenViewTable, TheTogglesPropertiesPagesFitA640By480Window) {
    ASSERT_EQ(driver->outsideExtent(), PackedPoint(640, 480));
    const auto outside = [](View* v, View* within) {
        const PackedPoint o = v->outsideOrigin(), e = v->outsideExtent(), wo = within->outsideOrigin();
        const PackedPoint wc = wo + within->outsideExtent();
        return o.x() < wo.x() || o.y() < wo.y() || o.x() + e.x() > wc.x() || o.y() + e.y() > wc.y();
    };
    const auto place = [](View* v) {
        const PackedPoint o = v->outsideOrigin(), e = v->outsideExtent();
        return "at " + std::to_string(o.x()) + "," + std::to_string(o.y()) + " size " + std::to_string(e.x()) + "x" +
               std::to_string(e.y());
    };
    // The first view of the tree under v that sticks out of the dialog, else nil.
    std::function<View*(View*, View*)> firstOutside = [&](View* v, View* dialog) -> View* {
        if (outside(v, dialog)) return v;
        Collection* views = v->subViews();
        for (int i = 0; views && i < views->size(); ++i)
            if (View* found = firstOutside(static_cast<View*>(views->at(i)), dialog)) return found;
        return nullptr;
    };
    DevCarrier* f = openedFrame(Row{"TOGGLE25", "PToggle", false});
    ASSERT_NE(f, nullptr);
    Owned<PropDlg> dialog(f->propertiesDialog());
    dialog->centerWithin(driver);
    EXPECT_FALSE(outside(dialog.get(), driver)) << "the dialog is " << place(dialog.get());
    RoloDex* tabs = dialog->roloDex();
    for (int i = 0; i < tabs->tabCount(); ++i) {
        tabs->activeOffset(i);
        View* out = firstOutside(tabs, dialog.get());
        EXPECT_EQ(out, nullptr) << "tab " << i << ": " << (out ? out->class_()->className() : "") << " "
                                << (out ? place(out) : "") << " in a dialog " << place(dialog.get());
    }
    static_cast<PTabVG*>(f->openViewIfExists())->cancelledPropertiesFrom(dialog.get());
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
// its whole menu, a Counter not its Clear; also when the file kept the open view as text
// only, or kept no open view at all.
TEST_F(OpenViewTable, AnIconOffersTheOpenViewsIconMenu) {
    const struct {
        const char* keyword;
        const char* item;
        bool onIcon;
    } cases[] = {{"CALL", "Edit &UserFunction", true}, {"COUNTER", "C&lear", false}};
    const struct {
        const char* what;
        const char* text;
    } files[] = {{"opened, then closed", "(active open)\n(open)\n(icon)\n"},
                 {"read as an icon", "(active icon)\n(icon)\n(open)\n"},
                 {"saved with only its icon", "(active icon)\n(icon)\n"}};
    for (const auto& c : cases) {
        for (const auto& file : files) {
            SCOPED_TRACE(std::string(c.keyword) + ", " + file.what);
            NPortDevice* m = IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName(c.keyword));
            made.push_back(m);
            DevCarrier* f = frame(m, {10, 10}, {150, 90});
            read(f, file.text);
            f->awake();
            const auto offers = [&] {
                Owned<MenuView> menu(f->defaultMenu());
                return menutesting::itemLabelled(menu.get(), c.item) != nullptr;
            };
            if (f->clientType() == clientOpen) {
                EXPECT_TRUE(offers()) << "open";
                f->close();
            }
            ASSERT_EQ(f->clientType(), clientIcon);
            EXPECT_EQ(offers(), c.onIcon) << "icon";
        }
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
