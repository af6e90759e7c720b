#pragma once

// The closed face of an object: a picture with the object's name below it as a label.
// It lays out the two itself, keeps the label in step with the object's name and writes
// its picture, mode and label switch into the view's block of a program file.

#include <cstdint>

#include "editor/ptabvg.h"

namespace qel {

class PixmapView;

class IconView : public PTabVG {
    QEL_CLASS(IconView, PTabVG)
public:
    static constexpr std::uint8_t modeScaled = 0;
    static constexpr std::uint8_t modeCentered = 4;

    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    ColorIndex defaultBgIndex() override;
    ColorIndex defaultFgIndex() override;
    FontIndex defaultFontIndex() override;
    bool allowDoubleClickWhenImported() override { return true; }
    bool canStretchX() override { return false; }
    bool canStretchY() override { return false; }

    const char* labelText() const { return labelText_; }
    bool labelVisible() const { return labelVisible_; }
    IconView* labelVisible(bool flag);
    std::uint8_t pictureMode() const { return pictureMode_; }
    IconView* pictureMode(std::uint8_t mode);
    PixmapView* pixmapView() const { return pixmapView_; }
    bool iconVisible() const;
    IconView* attachImage(const char* name);
    IconView* removeCurrentImage();

    using PTabVG::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* region) override;
    bool cursorMove() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    void saveToLevel(Stream* writer, int level) override;
    using PTabVG::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    PixmapView* pixmapView_ = nullptr;
    char* labelText_ = nullptr;
    bool labelVisible_ = true;
    std::uint8_t pictureMode_ = modeCentered;
};

}  // namespace qel
