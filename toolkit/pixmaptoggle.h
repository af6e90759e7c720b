#pragma once

// A two-state control drawn as one of two pictures, with an optional title above and
// labels beside the top and bottom of the picture that name the two positions, like a
// lever switch. A held press previews the other position's picture.

#include <cstdint>

#include "toolkit/bistatecontrol.h"

namespace qel {

class PixmapView;

class PixmapToggle : public BiStateControl {
    QEL_CLASS(PixmapToggle, BiStateControl)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    PixmapToggle* onPixmapFileName(const char* name);
    PixmapToggle* offPixmapFileName(const char* name);
    PixmapView* currentPixmap() const { return current_; }
    PixmapView* onPixmap() const { return on_; }
    PixmapView* offPixmap() const { return off_; }
    PixmapToggle* topLabel(const char* s);
    PixmapToggle* bottomLabel(const char* s);
    PixmapToggle* labelsVisible(bool flag);
    bool labelsVisible() const { return labelsVisible_; }
    PixmapToggle* topIsActive(bool flag);
    bool topIsActive() const { return topIsActive_; }
    PixmapToggle* titleVisible(bool flag);
    bool titleVisible() const { return titleVisible_; }
    PixmapToggle* displayMode(int mode);
    void setPixmapExtent(PixmapView* p);
    void setPixmapOrigin(PixmapView* p);
    using BiStateControl::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;

    bool isInHotArea() override;
    void onStateChangeDo() override;
    void onHighlightChangeDo() override { onStateChangeDo(); }
    View* foregroundColorIndex(ColorIndex c) override;
    View3d* backgroundColorIndex(ColorIndex c) override;
    using BiStateControl::backgroundColorIndex;
    bool keyboardEvent() override;
    void displayView(DispDriver& d, Region* region) override;

private:
    int widerLabel() const;

    PixmapView* on_ = nullptr;
    PixmapView* off_ = nullptr;
    PixmapView* current_ = nullptr;
    char* topLabel_ = nullptr;
    char* bottomLabel_ = nullptr;
    bool labelsVisible_ = false;
    bool topIsActive_ = true;
    bool titleVisible_ = true;
    std::int16_t displayMode_ = 3;
};

}  // namespace qel
