/*
 * Checks an icon view's label, its size, the height left to its picture, and the entries it saves
 * and reads. Each test makes a device with object() and wraps it with icon(). The helpers saved()
 * and read() pass entries through memory streams, so text written by one view can be fed to
 * another.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/iconview.h"
#include "editor/tests/frametesting.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/pixmapview.h"

namespace qel {
namespace {

class IconTest : public FrameTest {
protected:
    IconView* icon(NPortDevice* m) {
        IconView* v = IconView::new_();
        made.push_back(v);
        if (m) v->model(m);
        return v;
    }
    // A null read buffer becomes an empty string, because a std::string must not be built from
    // null.
    std::string saved(IconView* v) {
        Owned<MemStream> out(MemStream::new_());
        v->saveToLevel(out.get(), 1);
        return out->readBuffer() ? out->readBuffer() : "";
    }
    void read(IconView* v, const char* text) {
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text)));
        v->getFrom(in.get());
    }
};

TEST_F(IconTest, TheLabelShowsTheNameOnceTheModelIsSet) {
    NPortDevice* m = object(0, 0);
    m->name("Counter");
    IconView* v = icon(nullptr);
    EXPECT_STREQ(v->labelText(), "<nil>");
    v->model(m);
    EXPECT_STREQ(v->labelText(), "Counter");
}

// The recording driver's text is 8 pixels a byte and 13 high.
TEST_F(IconTest, ALongerNameWidensTheIconAndKeepsItsHeight) {
    NPortDevice* m = object(0, 0);
    m->name("Ab");
    IconView* v = icon(m);
    EXPECT_EQ(v->defaultExtent(), PackedPoint(16 + 4, 13));
    v->setDefaultExtent();
    // A height of 40 differs from the default 13, so a rename that fell back to the default extent
    // would show.
    v->outsideExtent({v->outsideWidth(), 40});
    m->name("A much longer name");
    m->changed(Change::title);
    // The 18 bytes take 144 pixels and the integer tenth adds 14, making 158. For "Ab" above the
    // margin is 4, more than a tenth of 16.
    const int t = 18 * 8;
    EXPECT_EQ(v->outsideExtent(), PackedPoint(t + t / 10, 40));
}

TEST_F(IconTest, AHiddenLabelGivesThePictureTheWholeHeightAndIsSaved) {
    IconView* v = icon(object(0, 0));
    v->attachImage("info_intBmp");
    v->outsideExtent({40, 50});
    EXPECT_EQ(v->pixmapView()->outsideHeight(), 50 - 13);
    v->labelVisible(false);
    v->outsideExtent({40, 50});
    EXPECT_EQ(v->pixmapView()->outsideHeight(), 50);
    const std::string text = saved(v);
    EXPECT_NE(text.find("(label off)"), std::string::npos) << text;
    // The picture mode was left alone, and an untouched mode writes no entry.
    EXPECT_EQ(text.find("pictureMode"), std::string::npos) << text;
}

TEST_F(IconTest, ItsEntriesReadBack) {
    IconView* v = icon(object(0, 0));
    read(v, "(iconImage \"info_intBmp\")\n(pictureMode scaled)\n(label off)\n(image 3)\n");
    ASSERT_NE(v->pixmapView(), nullptr);
    EXPECT_EQ(v->pictureMode(), IconView::modeScaled);
    EXPECT_FALSE(v->labelVisible());
    IconView* w = icon(object(0, 0));
    read(w, saved(v).c_str());
    // Comparing saved texts covers the entries that have no check of their own here.
    EXPECT_EQ(saved(w), saved(v));
    const Raised r = raised([&] { read(w, "(pictureMode tiled)\n"); });
    EXPECT_EQ(r.code, 999);
    EXPECT_EQ(r.message, "Internal Error:  unknown display mode specification");
}

}  // namespace
}  // namespace qel
