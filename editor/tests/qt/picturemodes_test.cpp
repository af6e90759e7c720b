#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/ppicture.h"
#include "kinds/picture.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "editor/tests/qt/goldenpicture.h"

namespace qel {

// A white board the pictures stand on, side by side.
class PictureBoard : public View {
    QEL_CLASS(PictureBoard, View)
public:
    void displayView(DispDriver& d, Region* clip) override {
        d.fillColorIndexAtSizeRuleClipBy(d.allocColorByRGB(255, 255, 255), origin(), extent(), 3, clip);
    }
};
QEL_DEFINE_CLASS(PictureBoard, nullptr);

namespace {

class PictureModes : public ScreenDriverTest {};

// The 24 by 16 test picture in a 60 by 40 view, on the views' grey: stretched over the
// view, centred, tiled from the top-left corner (two and a half across, two and a half
// down), and at its own size in the top-left corner.
TEST_F(PictureModes, EachModeDrawsThePicture) {
    ASSERT_NE(driver, nullptr);
    const std::string file = std::string(testDataDir()) + "/picture.bmp";
    Owned<PictureBoard> board(static_cast<PictureBoard*>(PictureBoard::new_()));
    board->outsideOrigin({0, 0});
    board->outsideExtent({4 + 4 * 64, 48});
    board->attachTo(driver);
    std::vector<Owned<Picture>> models;
    std::vector<PPicture*> views;
    const int modes[] = {pictureScaled, pictureCentered, pictureTiled, pictureActual};
    for (int i = 0; i < 4; ++i) {
        models.emplace_back(static_cast<Picture*>(Picture::new_()));
        models.back()->pictureFilename(file.c_str());
        auto* v = static_cast<PPicture*>(PPicture::new_());
        v->backgroundColorIndex(driver->allocColorByName("Object"));
        v->pictureMode(modes[i]);
        v->model(models.back().get());
        v->outsideOrigin({4 + i * 64, 4});
        v->outsideExtent({60, 40});
        v->attachTo(board.get());
        views.push_back(v);
    }
    expectGoldenPictureOf(driver, board.get(), "picturemodes.png");
    for (PPicture* v : views) {
        v->removeFromSuperView();
        v->free();
    }
    board->removeFromSuperView();
}

}  // namespace
}  // namespace qel
