#pragma once

// A bevelled view that shows one picture: a built-in bitmap (a name ending in
// "_intBmp") or a BMP, GIF 87a or XBM file found by name in the install directory's
// bitmaps folder and a few other places. Decoded pictures are the driver's images,
// shared between views through a cache keyed by where the picture was found, with a
// count of the views that hold each.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "toolkit/dispdriver.h"
#include "toolkit/view3d.h"

namespace qel {

enum PictureMode : std::uint8_t {
    pictureScaled = 0,
    pictureCentered = 1,
    pictureTiled = 2,
    pictureActual = 3,
    pictureCenteredStretchable = 4,
    pictureFitOrCentered = 5,
};

// The saved word of the modes scaled to actual, nil for another; the mode of a saved word,
// -1 for another.
const char* pictureModeWord(int mode);
int pictureModeOfWord(const char* word);

enum BitmapStyle : std::uint8_t {
    styleNormal = 0,
    styleUnavailable = 1,
};

class PixmapView : public View3d {
    QEL_CLASS(PixmapView, View3d)
public:
    // An image shared by the views that show the same picture.
    struct ImageRecord;

    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // Loads the picture of that name; nil (and a caution) when nothing was found.
    PixmapView* fileName(const char* name);
    PixmapView* fileNameNoCaution(const char* name);
    PixmapView* fileNameWithStyleWithCaution(const char* name, int style, bool caution);
    const char* fileName() const { return fileName_; }
    ImageHandle image() const;
    int width() const { return width_; }
    int height() const { return height_; }
    bool isInternalBitmap() const { return isInternalBitmap_; }
    PixmapView* name(const char* s);
    const char* name() const override { return name_; }
    static bool isNameOfInternalBitmap(const char* name);
    // Views holding the image of a key; 0 when it is not cached.
    static int cachedReferences(const char* key);
    PixmapView* clearPixmap();

    PixmapView* pictureMode(int mode);
    int pictureMode() const { return pictureMode_; }
    bool canStretchX() override;
    bool canStretchY() override;
    PackedPoint defaultExtent() override;
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return foreground_; }
    using View3d::backgroundColorIndex;
    ColorIndex backgroundColorIndex() override { return pictureBackground_; }
    View3d* backgroundColorIndex(ColorIndex c) override;
    bool cursorMove() override;

    void paintBackground(DispDriver& d, Region* region) override;
    void displayView(DispDriver& d, Region* region) override;

private:
    bool findImageAndLoad(const char* name);
    bool loadImageIfExists(const char* path);
    void loadInternalBitmap(const char* name);
    void loadImage(const char* path);
    void share(ImageRecord* r);
    void enter(const char* key, ImageHandle image);
    void readBmp(std::FILE* file, const std::uint8_t* memory, std::size_t size);
    void readXbm(std::FILE* file);
    void readGif(std::FILE* file);
    ImageHandle createUnavailableImage();

    char* name_ = nullptr;
    char* fileName_ = nullptr;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint8_t> colorMap_;
    bool isInternalBitmap_ = false;
    std::int16_t width_ = 0, height_ = 0, depth_ = 0, rowLength_ = 0;
    std::uint8_t style_ = styleNormal;
    std::uint8_t format_ = 0;
    std::uint8_t pictureMode_ = pictureCentered;
    ColorIndex foreground_ = 0;
    ColorIndex pictureBackground_ = 0;
    ImageRecord* record_ = nullptr;
};

}  // namespace qel
