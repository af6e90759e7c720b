#pragma once

// One of the texts of an enumeration chosen by the place of a small knob on a straight
// track, with one label and a tick mark per text. The model is an Enum; the labels
// follow its texts at its change notices. A drag moves the knob without touching the
// model; the choice is written once, at the release, and then told to the dependent.

#include <cstdint>
#include <vector>

#include "runtime/selector.h"
#include "toolkit/view3d.h"

namespace qel {

class Enum;
class StringView;

class EnumSlider : public View3d {
    QEL_CLASS(EnumSlider, View3d)
public:
    struct Track {
        int x = 0, y = 0, w = 0, h = 0;
    };

    Object* initialize() override;
    // A copy has labels of its own and no dependent.
    Object* copy() const override;
    Object* free() override;

    // ---- The model
    int size() const;
    EnumSlider* str(const char* text);
    const char* str() const override;
    std::int32_t enumValue() const;
    EnumSlider* enumValue(std::int32_t ordinal);
    EnumSlider* addEnumStr(const char* text);
    EnumSlider* addEnumStrValue(const char* text, std::int32_t ordinal);
    EnumSlider* dependentMessage(Object* dependent, Selector message);
    void sendDependentMessage();

    // ---- Looks
    View* font(FontIndex f) override;
    FontIndex font() const { return font_; }
    int fontHeight() const;
    using View3d::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    View* foregroundColorIndex(ColorIndex c) override;
    EnumSlider* makeVertical() { return vertical_ = true, this; }
    EnumSlider* makeHorizontal() { return vertical_ = false, this; }
    bool isVertical() const { return vertical_; }
    StringView* addLabel(const char* text);
    StringView* labelAt(int i) const { return labels_[static_cast<std::size_t>(i)]; }
    int numLabels() const { return static_cast<int>(labels_.size()); }

    // ---- Editing and focus
    bool editEnabled() const { return editEnabled_; }
    View* enableEditing() override;
    View* disableEditing() override;
    bool canTakeFocus() override { return editEnabled_; }
    bool couldTakeFocus() override { return true; }
    void setFocus() override { repaint(); }
    void killFocus() override { repaint(); }

    // ---- Geometry
    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;
    Track rectOfTrack() const;
    PackedPoint pnpTrackOrigin() const;
    void organizeContents();
    void setKnobOriginAtIndex(int i);
    PackedPoint knobExtent() const { return vertical_ ? PackedPoint(8, 9) : PackedPoint(9, 8); }
    // The knob's top-left corner, in window coordinates.
    PackedPoint knobOrigin() const { return origin() + knob_; }
    int currentIndex() const { return current_; }
    PackedPoint defaultExtent() override;

    // ---- Drawing and input
    void displayView(DispDriver& d, Region* clip) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    bool keyboardEvent() override;
    bool leftButtonDown() override;
    bool cursorMove() override;
    bool leftButtonUp() override;
    void endEdit();

    static constexpr int margin = 4;
    static constexpr int hotBand = 100;

private:
    Enum* choices() const;
    // Gives the mouse back.
    void stopDragging();
    Enum* choicesMade();
    // The step between labels along the track, 0 with fewer than two.
    int stepAlong(int length) const;
    void drawTics(DispDriver& d);
    void drawKnobAt(DispDriver& d, PackedPoint p, Region* clip);
    bool isInHotArea() const;
    void updateKnobPosition();
    // Moves the knob to choice i, drawing the two places.
    void moveKnobTo(int i);
    void relabel(Enum* m);

    std::vector<StringView*> labels_;
    PackedPoint knob_;  // relative to the origin
    int current_ = -1;
    int atPress_ = 0;
    Object* dependent_ = nullptr;
    Selector message_ = Selector(0);
    ColorIndex foreground_ = 0;
    FontIndex font_ = 0;
    bool editEnabled_ = true;
    bool vertical_ = true;
    bool dragging_ = false;
};

}  // namespace qel
