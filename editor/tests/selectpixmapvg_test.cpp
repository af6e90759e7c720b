/*
 * Drives a picture chooser over a temporary install folder and checks that its list, name field,
 * preview and mode buttons agree with the chosen file. The fixture points the global installDir at
 * that folder before a chooser is built, because the listed pictures come from its bitmaps folder.
 * Tests then choose through the list, a browsed path or a mode button, and read the result back
 * from the other parts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/genfield.h"
#include "editor/listview.h"
#include "editor/radiovg.h"
#include "editor/selectpixmapvg.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/pixmapview.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

// The bitmaps folder holds two pictures and a folder, which the list leaves out.
class PictureChooser : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        std::filesystem::create_directories(install.file("bitmaps/sub"));
        // Each picture is 8 by 1 pixels, which is where the preview width of 8 comes from. The
        // third lies outside bitmaps, so it can be chosen by path but has no line in the list.
        for (const char* name : {"bitmaps/Mark.xbm", "bitmaps/dot.xbm", "elsewhere.xbm"})
            install.write(name, "#define m_width 8\n#define m_height 1\nstatic unsigned char m_bits[] = {\n 0x01 };\n");
        savedInstall = installDir;
        installDir = sc_strdup(install.path().c_str());
    }
    void TearDown() override {
        // The copy made in SetUp must be freed before the saved pointer is put back; the other
        // order would free the saved string and leak the copy.
        sc_free(installDir);
        installDir = savedInstall;
        made.clear();  // their images go back to the driver, which the base frees
        WidgetTest::TearDown();
    }
    // The settings go in before layoutVG. The caller gets a borrowed pointer, which stays usable
    // until TearDown empties made.
    SelectPixmapVG* chooser(const std::string& file, int modes = 0, bool none = true) {
        Owned<SelectPixmapVG>& c = made.emplace_back(SelectPixmapVG::new_());
        c->allowChoiceNone(none)->displayModesAvailable(modes)->fileName(file.c_str());
        c->layoutVG();
        return c.get();
    }
    static std::vector<std::string> lines(SelectPixmapVG* c) {
        std::vector<std::string> list;
        StrArray* texts = c->fileList()->lines();
        for (int i = 0; texts && i < texts->size(); ++i) list.emplace_back(texts->strAt(i));
        return list;
    }
    static std::string highlighted(SelectPixmapVG* c) {
        const int n = c->fileList()->highlightedLine();
        return n < 0 ? "" : c->fileList()->lines()->strAt(n);
    }

    TempFolder install;
    char* savedInstall = nullptr;
    std::vector<Owned<SelectPixmapVG>> made;
};

TEST_F(PictureChooser, ListsThePicturesAndShowsTheChosenOne) {
    struct Case {
        const char* what;
        std::string file;
        bool none;
        std::string line, name;
    };
    const std::string folder = install.path() + "/bitmaps/";
    // A name is shown relative to the bitmaps folder when the file lies under it: folder plus
    // "sub/x.xbm" gives "sub/x.xbm". Matching a line ignores case, yet the name field keeps the
    // spelling it was given, so MARK.XBM highlights Mark.xbm and still reads MARK.XBM.
    for (const Case& c : std::vector<Case>{
             {"none chosen", "", true, "(None)", "(None)"},
             {"none chosen, none not offered", "", false, "", ""},
             {"a listed picture", folder + "dot.xbm", true, "dot.xbm", "dot.xbm"},
             {"named in other case", folder + "MARK.XBM", true, "Mark.xbm", "MARK.XBM"},
             {"in the folder, not listed", folder + "sub/x.xbm", true, "", "sub/x.xbm"},
             {"elsewhere: the whole path", install.file("elsewhere.xbm"), true, "", install.file("elsewhere.xbm")},
         }) {
        SelectPixmapVG* p = chooser(c.file, 0, c.none);
        // The order ignores case as well: by character code "Mark.xbm" would come before
        // "dot.xbm".
        EXPECT_EQ(lines(p), c.none ? (std::vector<std::string>{"(None)", "dot.xbm", "Mark.xbm"})
                                   : (std::vector<std::string>{"dot.xbm", "Mark.xbm"}))
            << c.what;
        EXPECT_EQ(highlighted(p), c.line) << c.what;
        EXPECT_STREQ(p->nameField()->str(), c.name.c_str()) << c.what;
    }
}

TEST_F(PictureChooser, ALineOrBrowseChoosesTheFileAndThePreviewFollows) {
    SelectPixmapVG* p = chooser(install.file("bitmaps/dot.xbm"), SelectPixmapVG::modeActual | SelectPixmapVG::modeTiled);
    EXPECT_EQ(p->preview()->width(), 8);
    ListView* list = p->fileList();
    list->highlight(2);
    list->performChangeAction();
    EXPECT_EQ(p->fileName(), install.file("bitmaps/Mark.xbm"));
    EXPECT_STREQ(p->nameField()->str(), "Mark.xbm");
    EXPECT_EQ(p->preview()->fileName(), install.file("bitmaps/Mark.xbm"));
    list->highlight(0);
    list->performChangeAction();
    // "(None)" is only display text; the stored file name becomes empty.
    EXPECT_EQ(p->fileName(), "");
    EXPECT_STREQ(p->nameField()->str(), "(None)");
    EXPECT_EQ(p->preview()->image(), nullptr);

    p->fileSelectedFromBrowse(install.file("elsewhere.xbm").c_str());
    EXPECT_EQ(p->fileName(), install.file("elsewhere.xbm"));
    EXPECT_EQ(list->highlightedLine(), -1);
    // The modes offered, in their order; a choice reaches the preview.
    RadioVG* modes = p->modeButtons();
    ASSERT_NE(modes->boxFor(pictureActual), nullptr);
    ASSERT_NE(modes->boxFor(pictureTiled), nullptr);
    EXPECT_EQ(modes->boxFor(pictureCentered), nullptr);
    // Centered is the mode a chooser without offered modes keeps, but it is not offered here, so
    // the selection starts at actual.
    EXPECT_EQ(modes->value(), pictureActual);
    modes->value(pictureTiled);
    p->displayModeChanged();
    EXPECT_EQ(p->displayMode(), pictureTiled);
    EXPECT_EQ(p->preview()->pictureMode(), pictureTiled);
}

// Laid out and moved as a page places it, the preview still fills its square frame: a
// preview the frame lays out shrinks to nothing and shows no picture.
TEST_F(PictureChooser, ThePreviewFillsItsFrameWhereverThePagePutsIt) {
    SelectPixmapVG* p = chooser(install.file("bitmaps/dot.xbm"));
    p->setDefaultExtent();
    // Unequal, nonzero offsets make a preview left at its old place, or one with x and y swapped,
    // visible to the checks below.
    p->outsideOrigin({37, 53});
    View* frame = p->preview()->superView();
    ASSERT_NE(frame, nullptr);
    // A frame of zero size would pass the square and equal-extent checks, so a minimum size is
    // required first.
    EXPECT_GT(frame->extent().x(), 20);
    EXPECT_EQ(frame->extent().x(), frame->extent().y());
    EXPECT_EQ(p->preview()->outsideOrigin(), frame->origin());
    EXPECT_EQ(p->preview()->outsideExtent(), frame->extent());
}

TEST_F(PictureChooser, WithoutModesTheChooserOffersNoneAndKeepsCentered) {
    SelectPixmapVG* p = chooser(install.file("bitmaps/dot.xbm"));
    EXPECT_EQ(p->modeButtons()->boxFor(pictureCentered), nullptr);
    EXPECT_EQ(p->displayMode(), pictureCentered);
    EXPECT_EQ(p->preview()->pictureMode(), pictureCentered);
    // A chooser cannot be copied; the attempt raises error 999.
    EXPECT_EQ(raisedCode([&] { p->copy(); }), 999);
}

}  // namespace
}  // namespace qel
