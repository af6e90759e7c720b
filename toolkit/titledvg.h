#pragma once

// A layout group drawn as a group box: an etched frame with a title set into its top
// line. The title can carry a check box; the group is then active while it is ticked,
// its fields are enabled only then, and an action runs on every change.

#include "toolkit/dispdriver.h"
#include "toolkit/viewgroup.h"

namespace qel {

class TitledVG : public ViewGroup {
    QEL_CLASS(TitledVG, ViewGroup)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    TitledVG* title(const char* text);
    const char* title() const { return title_; }
    const char* str() const override { return title_; }
    TitledVG* enableCheckBox();
    TitledVG* setState(bool ticked);
    bool isActive() const { return ticked_; }
    // The group owns the action.
    TitledVG* action(Object* block);
    TitledVG* activate();
    TitledVG* deactivate();
    bool selectEdit();
    View* enableEditing() override;
    View* disableEditing() override;
    bool editEnabled() const { return editEnabled_; }
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return titleColor_; }
    View* font(FontIndex f) override;
    FontIndex font() const { return titleFont_; }
    TitledVG* makeConcave();
    TitledVG* makeConvex();

    bool couldTakeFocus() override { return hasCheckBox_; }
    bool canTakeFocus() override { return hasCheckBox_ && editEnabled_; }
    void setFocus() override { repaintNonClientArea(); }
    void killFocus() override { repaintNonClientArea(); }

    int heightOfTitle() const { return heightOfTitle(*currentDispDriver); }
    int heightOfTitle(DispDriver& d) const;
    bool isInHotArea();
    PackedPoint defaultExtent() override;
    PackedPoint origin() const override;
    PackedPoint extent() const override;
    Rectangle* origin(PackedPoint p) override;
    Rectangle* extent(PackedPoint e) override;
    void paintViewport(DispDriver& d, Region* region) override;

    bool leftButtonDown() override;
    bool cursorMove() override;
    bool leftButtonUp() override;
    bool doubleClick() override;
    bool keyboardEvent() override;

private:
    bool framed() const { return title_ || hasCheckBox_; }
    int titleWidth(DispDriver& d) const;
    // One average character of the title.
    int stub(DispDriver& d) const;
    PackedPoint checkBoxExtent(DispDriver& d) const;
    PackedPoint checkBoxOffset() const;
    TitledVG* toggleTo(bool ticked);

    ColorIndex titleColor_ = 0;
    bool grayed_ = false;
    char* title_ = nullptr;
    FontIndex titleFont_ = 0;
    Object* action_ = nullptr;
    bool hasCheckBox_ = false;
    bool ticked_ = false;
    bool editEnabled_ = true;
    bool highlighted_ = false;
};

}  // namespace qel
