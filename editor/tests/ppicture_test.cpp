#include "editor/ppicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/selectpixmapvg.h"
#include "editor/tests/frametesting.h"
#include "kinds/picture.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/pixmapview.h"
#include "values/cstring.h"

namespace qel {
namespace {

// The open view of a picture on the widget fixture's driver; picture.bmp is 24 by 16.
class PPictureTest : public CautionFrameTest {
protected:
    void TearDown() override {
        errorState.errorSource = nullptr;
        for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->free();
        made.clear();
        CautionFrameTest::TearDown();
    }
    Picture* picture(const std::string& file) {
        auto* m = static_cast<Picture*>(Picture::new_());
        m->pictureFilename(file.c_str());
        m->clearModified();
        made.push_back(m);
        return m;
    }
    PPicture* viewOf(Picture* m) {
        auto* v = static_cast<PPicture*>(PPicture::new_());
        made.push_back(v);
        v->outsideOrigin({10, 10});
        v->outsideExtent({100, 80});
        v->attachTo(driver);
        v->model(m);
        return v;
    }
    static std::string image() { return std::string(testDataDir()) + "/picture.bmp"; }
    static std::string saved(View* v) {
        Owned<MemStream> out(MemStream::new_());
        v->saveToLevel(out.get(), 1);
        return out->readBuffer() ? out->readBuffer() : "";
    }
    TempFolder folder;
};

// In mode actual a new picture gives the view its size; in the other modes the view
// keeps its own.
TEST_F(PPictureTest, ActualModeTakesThePicturesSize) {
    Picture* m = picture(image());
    PPicture* v = viewOf(m);
    EXPECT_EQ(v->pictureMode(), pictureActual);
    EXPECT_NE(v->imageView()->image(), nullptr);
    EXPECT_EQ(v->outsideExtent(), PackedPoint(100, 80)) << "a view given its object keeps its size";
    m->changed();
    EXPECT_EQ(v->outsideExtent(), PackedPoint(24, 16));
    EXPECT_EQ(v->imageView()->outsideExtent(), PackedPoint(24, 16));
    v->pictureMode(pictureScaled);
    v->extent({100, 80});
    m->changed();
    EXPECT_EQ(v->outsideExtent(), PackedPoint(100, 80));
    EXPECT_EQ(v->imageView()->outsideExtent(), PackedPoint(100, 80));
    EXPECT_EQ(v->imageView()->pictureMode(), pictureScaled);
}

// A picture fed through a "File Name" input during a run keeps the view's size in mode
// actual, so a program's panel does not change under it; stopped, or without the input,
// the view takes the picture's size.
TEST_F(PPictureTest, ActualModeKeepsItsSizeWhileARunFeedsItsFileName) {
    struct Case {
        bool running, fileNameInput;
        PackedPoint extent;
    };
    const Case cases[] = {{true, true, {100, 80}}, {false, true, {24, 16}}, {true, false, {24, 16}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.running ? "running" : "stopped") + (c.fileNameInput ? ", input" : ""));
        Picture* m = picture(c.fileNameInput ? "" : image());
        PPicture* v = viewOf(m);
        if (c.fileNameInput) m->addDataInputAt(Picture::fileNameInput, 1);
        // Puts the stopped state back whatever the checks do.
        struct RunState {
            explicit RunState(bool run) { modelSession().runState = run ? qel::RunState::Run : qel::RunState::Stop; }
            ~RunState() { modelSession().runState = qel::RunState::Stop; }
        } state(c.running);
        if (c.fileNameInput) {
            m->filenameComponent()->strValue(image().c_str());
            EXPECT_EQ(raisedCode([&] { m->execute(); }), 0);
        } else {
            m->changed();
        }
        EXPECT_NE(v->imageView()->image(), nullptr);
        EXPECT_EQ(v->outsideExtent(), c.extent);
    }
}

// The property's picture of the bitmaps folder is loaded at once, so a view opened on it
// later finds it in the shared cache; a name with no file loads nothing; the "File Name"
// input lets the loaded picture go.
TEST_F(PPictureTest, ThePropertysPictureIsLoadedBeforeAnyViewShowsIt) {
    TempFolder install;
    std::filesystem::create_directories(install.file("bitmaps"));
    std::filesystem::copy_file(image(), install.file("bitmaps/picture.bmp"));
    char* savedInstall = installDir;
    installDir = sc_strdup(install.path().c_str());
    Picture* m = picture("");
    m->setPictureFilename("picture.bmp");
    auto* loaded = dynamic_cast<PixmapView*>(m->preloadedImage());
    ASSERT_NE(loaded, nullptr);
    const std::string key = loaded->fileName();
    EXPECT_EQ(PixmapView::cachedReferences(key.c_str()), 1);
    PPicture* v = viewOf(m);
    EXPECT_EQ(v->imageView()->fileName(), key);
    EXPECT_EQ(PixmapView::cachedReferences(key.c_str()), 2);
    m->setPictureFilename("nothing.bmp");
    EXPECT_EQ(m->preloadedImage(), nullptr);
    m->setPictureFilename("picture.bmp");
    EXPECT_NE(m->preloadedImage(), nullptr);
    m->addDataInputAt(Picture::fileNameInput, 1);
    EXPECT_EQ(m->preloadedImage(), nullptr);
    EXPECT_EQ(PixmapView::cachedReferences(key.c_str()), 0);
    sc_free(installDir);
    installDir = savedInstall;
}

// A run step loads the file of the "File Name" input: a missing file raises 700 after
// the view tried it, an empty name clears the picture without an error, and showing a
// picture leaves the program unmodified.
TEST_F(PPictureTest, TheRunTimeFileName) {
    Picture* m = picture("");
    PPicture* v = viewOf(m);
    m->addDataInputAt(Picture::fileNameInput, 1);
    m->clearModified();
    struct Case {
        std::string file;
        int error;
        bool shown;
    };
    const Case cases[] = {{image(), 0, true}, {folder.path() + "/missing.bmp", 700, false}, {"", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m->filenameComponent()->strValue(c.file.c_str());
        const Raised r = raised([&] { m->execute(); });
        EXPECT_EQ(r.code, c.error) << r.message;
        if (c.error) {
            EXPECT_NE(r.message.find("missing.bmp"), std::string::npos) << r.message;
        }
        EXPECT_EQ(m->fileNotFoundErrorFlag(), c.error != 0);
        EXPECT_EQ(v->imageView()->image() != nullptr, c.shown);
        EXPECT_FALSE(m->isModified());
    }
}

// Files that are found but are no picture this reader takes pass the reader's error on.
TEST_F(PPictureTest, AFileThatIsNoPictureIsRefused) {
    const std::string gif87 = "GIF87a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {{"later.gif", "GIF89a" + gif87.substr(6)}, {"text.bmp", "plain words, no picture"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.path() + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        Picture* m = picture("");
        PPicture* v = viewOf(m);
        EXPECT_EQ(raisedCode([&] { v->newImageCaution(path.c_str(), false); }), 729);
    }
}

// The mode is saved by its word and read back; a word that is no mode is an error.
TEST_F(PPictureTest, TheModeIsWrittenAndRead) {
    PPicture* v = viewOf(picture(""));
    struct Case {
        const char* word;
        int mode;
    };
    for (const Case& c : {Case{"scaled", pictureScaled}, Case{"centered", pictureCentered}, Case{"tiled", pictureTiled},
                          Case{"actual", pictureActual}}) {
        SCOPED_TRACE(c.word);
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(("(pictureMode " + std::string(c.word) + ")\n").c_str())));
        v->getFrom(in.get());
        EXPECT_EQ(v->pictureMode(), c.mode);
        EXPECT_EQ(v->imageView()->pictureMode(), c.mode);
        EXPECT_NE(saved(v).find("(pictureMode " + std::string(c.word) + ")"), std::string::npos) << saved(v);
    }
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup("(pictureMode stretched)\n")));
    const Raised r = raised([&] { v->getFrom(in.get()); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("unknown display mode"), std::string::npos) << r.message;
}

// The page: a new mode alone marks the program modified and reloads nothing; a new file
// goes to the model, which the view then shows.
TEST_F(PPictureTest, ThePageTakesTheModeAndTheFile) {
    Picture* m = picture("");
    PPicture* v = viewOf(m);
    auto* page = static_cast<SelectPixmapVG*>(v->privateMainVG());
    page->displayMode(pictureTiled);
    v->setPrivateMain(page);
    page->free();
    EXPECT_EQ(v->pictureMode(), pictureTiled);
    EXPECT_TRUE(m->isModified());
    EXPECT_STREQ(m->pictureFilename(), "");
    m->clearModified();
    page = static_cast<SelectPixmapVG*>(v->privateMainVG());
    page->fileName(image().c_str());
    v->setPrivateMain(page);
    page->free();
    EXPECT_STREQ(m->pictureFilename(), image().c_str());
    EXPECT_NE(v->imageView()->image(), nullptr);
    EXPECT_TRUE(m->isModified());
}

}  // namespace
}  // namespace qel
