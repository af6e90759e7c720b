#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/devcarrier.h"
#include "editor/iopanel.h"
#include "editor/ptabvg.h"
#include "editor/tests/frametesting.h"
#include "toolkit/tests/tablewatcher.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"

namespace qel {
namespace {

// A frame's keys as the work area brackets them; views that were read and not shown
// stay as their text. The writer indents one space a level and a tab for four.
class FrameSaveTest : public CautionFrameTest {
protected:
    static std::string saved(DevCarrier* f) {
        Owned<MemStream> out(MemStream::new_());
        f->saveToLevel(out.get(), 2);
        return out->readBuffer() ? out->readBuffer() : "";
    }
    DevCarrier* read(const std::string& text) {
        DevCarrier* f = frame(object(2, 1), {0, 0}, {60, 40});
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text.c_str())));
        f->getFrom(in.get());
        return f;
    }

    std::vector<std::string>& cautions() { return recording->cautions; }
};

TEST_F(FrameSaveTest, ViewsReadAsTextAreWrittenBackUnchanged) {
    const std::string block = "  (active open)\n"
                              "  (icon\n"
                              "   (extent 44 36)\n"
                              "   (label off)\n"
                              "  )\n"
                              "  (open\n"
                              "   (extent 120 60)\n"
                              "   (fields\n"
                              "\t(field \"a) b\" 2)\n"
                              "\t(group\n"
                              "\t (x 1)\n"
                              "\t)\n"
                              "   )\n"
                              "  )\n"
                              "  (terminals on)\n"
                              "  (title off)\n"
                              "  (pinCenter 150 90)\n";
    DevCarrier* f = read(block);
    EXPECT_EQ(f->clientType(), clientOpen);
    EXPECT_TRUE(f->iconViewAvailable());
    EXPECT_EQ(f->iconViewIfExists(), nullptr);
    EXPECT_TRUE(f->terminalsDisplayed());
    EXPECT_FALSE(f->showTitle());
    // Without a client the centre is the frame's own.
    f->outsideCenter({150, 90});
    EXPECT_EQ(saved(f), block);
    EXPECT_TRUE(cautions().empty());
}

// A view block kept as text that starts with a word is written apart from its key, so
// that it reads back as itself and leaves the blocks after it alone.
TEST_F(FrameSaveTest, KeptViewTextsStayApartFromTheirKeyAndTheNextBlock) {
    for (const char* block : {"(icon p)\n(title off)\n", "(icon p \"q\" (r))\n(title off)\n"}) {
        SCOPED_TRACE(block);
        const std::string once = saved(read(block));
        DevCarrier* again = read(once);
        EXPECT_FALSE(again->showTitle());
        EXPECT_EQ(saved(again), once);
    }
}

// A frame without a client view is placed by its own centre, as it is written.
TEST_F(FrameSaveTest, AFrameWithoutAClientViewReadsBackWhereItWas) {
    const std::string once = saved(read("(extent 44 36)\n"));
    EXPECT_NE(once.find("(pinCenter 22 18)"), std::string::npos) << once;
    EXPECT_EQ(saved(read(once)), once);
}

TEST_F(FrameSaveTest, ActiveValuesMapToTheViewShown) {
    struct Case {
        const char* value;
        std::int32_t type;
        bool caution;
    } cases[] = {
        {"icon", clientIcon, false}, {"open", clientOpen, false}, {"panel", clientOpen, false},
        {"detail", clientOpen, false}, {"sideways", clientUnknown, true},
    };
    for (const Case& c : cases) {
        cautions().clear();
        DevCarrier* f = read(std::string("(active ") + c.value + ")\n");
        EXPECT_EQ(f->clientType(), c.type) << c.value;
        EXPECT_EQ(!cautions().empty(), c.caution) << c.value;
    }
}

// After reading, the frame shows the view its file named, at the place the view had.
TEST_F(FrameSaveTest, AwakeShowsTheActiveViewOrCautionsWhenItIsMissing) {
    DevCarrier* f = read("(active open)\n(terminals on)\n");
    f->openView(PTabVGnf::new_());
    f->openViewIfExists()->outsideOrigin({200, 100});
    f->openViewIfExists()->outsideExtent({80, 60});
    f->awake();
    EXPECT_EQ(f->clientView(), f->openViewIfExists());
    EXPECT_EQ(f->openViewIfExists()->outsideOrigin(), PackedPoint(200, 100));
    EXPECT_EQ(f->openViewIfExists()->outsideHeight(), 60);
    ASSERT_NE(f->inputPanel(), nullptr);
    EXPECT_EQ(f->inputPanel()->superView(), f);
    EXPECT_TRUE(cautions().empty());
    read("(active icon)\n")->awake();
    ASSERT_EQ(cautions().size(), 1U);
    EXPECT_NE(cautions()[0].find("(icon)"), std::string::npos) << cautions()[0];
}

TEST_F(FrameSaveTest, ATitleValueOtherThanOnOrOffChangesNothing) {
    EXPECT_FALSE(read("(title off)\n(title maybe)\n")->showTitle());
    EXPECT_TRUE(read("(title maybe)\n")->showTitle());
}

// Positions from a file are clamped with a caution, never wrapped into the 16-bit plane.
TEST_F(FrameSaveTest, AFarPinCentreIsClampedWithACaution) {
    DevCarrier* f = frame(object(1, 1), {0, 0}, {60, 40});
    f->openView(PTabVGnf::new_());
    f->setClientView(clientOpen);
    f->clientViewExtent({40, 30});
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup("(pinCenter 70000 -5)\n")));
    f->getFrom(in.get());
    ASSERT_EQ(cautions().size(), 1U);
    EXPECT_EQ(f->openViewIfExists()->outsideCenter(), PackedPoint(16000, -5));
}

// A frame grown past the limit after its centre was read is written where the reader
// would put it, so the first save already reads back to itself.
TEST_F(FrameSaveTest, AFrameGrownPastTheLimitIsWrittenAsItReadsBack) {
    struct Case {
        const char* block;
        const char* centre;
    } cases[] = {
        {"(pinCenter 70000 -99999)\n(extent 44 36)\n", "(pinCenter 15992 -16000)"},
        {"(geometry 20000 -30000 10 10)\n", "(pinCenter 16000 -16000)"},
        {"(pinCenter 15990 -15990)\n(extent 100 100)\n", "(pinCenter 16000 -15960)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const std::string once = saved(read(c.block));
        EXPECT_NE(once.find(c.centre), std::string::npos) << once;
        EXPECT_EQ(saved(read(once)), once);
    }
}

TEST_F(FrameSaveTest, DescriptionsSkipTheirIndentAndABadCountIsDropped) {
    DevCarrier* f = read("(description 2 3\n   First line\n  x\n)\n");
    StrArray* lines = f->device()->description();
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->size(), 2);
    EXPECT_STREQ(lines->strAt(0), "First line");
    EXPECT_STREQ(lines->strAt(1), "");
    EXPECT_TRUE(cautions().empty());
    DevCarrier* g = read("(description -4 0\n)\n(title off)\n");
    EXPECT_EQ(g->device()->description(), nullptr);
    EXPECT_EQ(cautions().size(), 1U);
    EXPECT_FALSE(g->showTitle());
    // A count beyond the lines there stops at the block's end.
    DevCarrier* h = read("(description 9 1\n Only\n )\n(title off)\n");
    ASSERT_NE(h->device()->description(), nullptr);
    EXPECT_EQ(h->device()->description()->size(), 1);
    EXPECT_FALSE(h->showTitle());
}

}  // namespace
}  // namespace qel
