#pragma once

// The push button that shows a picture instead of (or above) its label: the tool-bar
// button. Of its up, down, focused and disabled pictures exactly one is attached as
// its only sub-view, chosen from the state, the enabled state and the focus.

#include <cstdint>

#include "toolkit/button.h"

namespace qel {

class PixmapView;

class BitmapButton : public Button {
    QEL_CLASS(BitmapButton, Button)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;
    bool hasPixmap() override { return true; }

    BitmapButton* upPixmapFileName(const char* name);
    const char* upPixmapFileName() const;
    BitmapButton* downPixmapFileName(const char* name);
    BitmapButton* focusedPixmapFileName(const char* name);
    BitmapButton* disabledPixmapFileName(const char* name);
    PixmapView* upPixmap() const { return up_; }
    PixmapView* downPixmap() const { return down_; }
    PixmapView* disabledPixmap() const { return disabled_; }
    PixmapView* currentPixmap() const { return current_; }
    BitmapButton* titleVisible(bool flag);
    bool titleVisible() const { return titleVisible_; }
    BitmapButton* displayMode(int mode);
    int displayMode() const { return displayMode_; }
    void setPixmapExtent(PixmapView* p);
    void setPixmapOrigin(PixmapView* p);

    View* enableEditing() override;
    View* disableEditing() override;
    PackedPoint defaultExtent() override;
    using Button::extent;
    Rectangle* extent(PackedPoint e) override;
    void onStateChangeDo() override;
    View3d* backgroundColorIndex(ColorIndex c) override;
    using Button::backgroundColorIndex;
    void displayView(DispDriver& d, Region* region) override;

private:
    void swapTo(PixmapView* p);
    void refresh(PixmapView* p);
    PixmapView* freshCopyOfUp();

    PixmapView* up_ = nullptr;
    PixmapView* down_ = nullptr;
    PixmapView* focused_ = nullptr;
    PixmapView* disabled_ = nullptr;
    PixmapView* current_ = nullptr;
    bool hasDown_ = false;
    bool hasFocused_ = false;
    bool hasDisabled_ = false;
    bool titleVisible_ = false;
    std::int16_t displayMode_ = 3;
};

}  // namespace qel
