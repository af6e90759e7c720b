#pragma once

// The open view of the Picture: one image view over the whole view, showing the
// object's file scaled, centred, tiled or at its own size (which the view then takes
// on), and a page that picks the file and the mode.

#include <cstdint>

#include "editor/ptabvg.h"

namespace qel {

class PixmapView;
class SelectPixmapVG;

class PPicture : public PTabVG {
    QEL_CLASS(PPicture, PTabVG)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    PixmapView* imageView() const { return imageView_; }
    int pictureMode() const { return pictureMode_; }
    PPicture* pictureMode(int mode);
    bool haveForegroundColor() override { return false; }
    bool haveForegroundFont() override { return false; }

    using PTabVG::extent;
    Rectangle* extent(PackedPoint size) override;
    PackedPoint defaultExtent() override;
    using PTabVG::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    ColorIndex backgroundColorIndex() override;

    // Loads the file (nil clears the picture); answers whether it was found. With
    // caution, a missing file is said in a caution. A file that is no picture raises its
    // error.
    bool newImageCaution(const char* name, bool caution);
    // The object's image loader: an image view of the file, nil when it is not found or is
    // no picture (the open view says why when it loads the file itself).
    static Object* preloadImage(const char* path);

    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    void saveToLevel(Stream* writer, int level) override;
    using PTabVG::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    void loadModelsFile(bool caution);
    // In mode actual the view takes the picture's size; otherwise it lays out again.
    void fitToPicture();
    void takePicturesSize();
    bool hasFileNameInput() const;

    PixmapView* imageView_ = nullptr;
    std::int16_t pictureMode_ = 3;
    SelectPixmapVG* chooser_ = nullptr;
};

}  // namespace qel
