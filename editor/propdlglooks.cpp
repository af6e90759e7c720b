// The Colors and Fonts tabs of the properties dialog: the title's and the object's
// colours and fonts, each offered only where the frame has one, and applied on OK.

#include <algorithm>
#include <memory>

#include "editor/colorfield.h"
#include "editor/devcarrier.h"
#include "editor/fontfield.h"
#include "editor/framecolors.h"
#include "editor/labelledgroup.h"
#include "editor/panelcarrier.h"
#include "editor/propdlg.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/rolodex.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"

namespace qel {

namespace {

// What the two tabs ask of a frame; an object frame and a panel frame answer alike.
class Looks {
public:
    virtual ~Looks() = default;
    // A negative index says that the frame has no title font, and the Fonts tab then leaves the
    // entry out.
    virtual FontIndex titleFont() = 0;
    virtual void titleFont(FontIndex f) = 0;
    // A negative index rules out both title colours, the text's as well as the background's.
    virtual ColorIndex titleBg() = 0;
    virtual void titleBg(ColorIndex c) = 0;
    virtual ColorIndex titleFg() = 0;
    virtual void titleFg(ColorIndex c) = 0;
    virtual bool haveFont() = 0;
    virtual FontIndex font() = 0;
    virtual void font(FontIndex f) = 0;
    virtual FontIndex defaultFont() = 0;
    // Whether the resize box is offered at all; autoResize is the state it shows.
    virtual bool wantAutoResize() = 0;
    virtual bool autoResize() = 0;
    virtual void autoResize(bool flag) = 0;
    virtual bool haveBg() = 0;
    virtual ColorIndex bg() = 0;
    virtual void bg(ColorIndex c) = 0;
    virtual ColorIndex defaultBg() = 0;
    virtual bool haveFg() = 0;
    virtual ColorIndex fg() = 0;
    virtual void fg(ColorIndex c) = 0;
    virtual ColorIndex defaultFg() = 0;
    // Lays the frame out again: at its default size, or in the size it has.
    virtual void resize(bool toDefault) = 0;
};

// Forwards each question to a frame of either class. The two classes need no common base, only
// methods of the same names, so a new question in Looks has to be answerable by both.
template <class Frame>
class LooksOf final : public Looks {
public:
    // The frame is borrowed, not owned. The tabs make an adapter for the length of one call and
    // never keep it.
    explicit LooksOf(Frame* f) : f_(f) {}
    FontIndex titleFont() override { return f_->titleBarFont(); }
    void titleFont(FontIndex f) override { f_->titleBarFont(f); }
    ColorIndex titleBg() override { return f_->titleBarBackgroundColorIndex(); }
    void titleBg(ColorIndex c) override { f_->titleBarBackgroundColorIndex(c); }
    ColorIndex titleFg() override { return f_->titleBarForegroundColorIndex(); }
    void titleFg(ColorIndex c) override { f_->titleBarForegroundColorIndex(c); }
    bool haveFont() override { return f_->haveForegroundFont(); }
    FontIndex font() override { return f_->font(); }
    void font(FontIndex f) override { f_->font(f); }
    FontIndex defaultFont() override { return f_->defaultFontIndex(); }
    bool wantAutoResize() override { return f_->wantFontAutoResizeCheckBox(); }
    bool autoResize() override { return f_->autoResizeOnFontChange(); }
    void autoResize(bool flag) override { f_->autoResizeOnFontChange(flag); }
    bool haveBg() override { return f_->haveBackgroundColor(); }
    ColorIndex bg() override { return f_->backgroundColorIndex(); }
    void bg(ColorIndex c) override { f_->backgroundColorIndex(c); }
    ColorIndex defaultBg() override { return f_->defaultBgIndex(); }
    bool haveFg() override { return f_->haveForegroundColor(); }
    ColorIndex fg() override { return f_->foregroundColorIndex(); }
    void fg(ColorIndex c) override { f_->foregroundColorIndex(c); }
    ColorIndex defaultFg() override { return f_->defaultFgIndex(); }
    void resize(bool toDefault) override {
        // Assigning the extent the frame already has keeps its size while having it laid out again
        // with the new font.
        if (toDefault)
            f_->setDefaultExtent();
        else
            f_->extent(f_->extent());
    }

private:
    Frame* f_;
};

// Gives null when the dialog has neither, as with a context's window; each caller has to test for
// that. A carrier goes before a frame.
std::unique_ptr<Looks> looksOf(DevCarrier* carrier, PanelCarrier* frame) {
    if (carrier) return std::make_unique<LooksOf<DevCarrier>>(carrier);
    if (frame) return std::make_unique<LooksOf<PanelCarrier>>(frame);
    return nullptr;
}

ViewGroup* propdlglooksFixedVertical() {
    return ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
}

}  // namespace

PropDlg* PropDlg::addFontsTab() {
    // The page exists even if there is no frame to ask, so addToFontTab can still fill it.
    fontsPage_ = propdlglooksFixedVertical();
    roloDex_->addTabVg("Fonts", fontsPage_);
    std::unique_ptr<Looks> looks = looksOf(carrier_, frame_);
    if (!looks) return this;
    // Each field gets the default and then the present value. Where a look is not offered the
    // member stays null, which is how applyLooks knows to leave it alone.
    if (looks->titleFont() >= 0)
        titleFontField_ = LabelledGroup(fontsPage_, "Title", -1)
                              .add("Text:  ", newFontField(frameColors().titleFont, looks->titleFont()));
    if (looks->haveFont()) {
        objectFontField_ =
            LabelledGroup(fontsPage_, "Object", -1).add("Text:  ", newFontField(looks->defaultFont(), looks->font()));
        // Asked only for frames with an object font; a title font alone brings no resize box.
        if (looks->wantAutoResize()) {
            autoResizeBox_ = CheckBox::new_();
            autoResizeBox_->label("Automatically Resize Object on Font Change");
            autoResizeBox_->setState(looks->autoResize());
            autoResizeBox_->setDefaultExtent();
            autoResizeBox_->attachTo(fontsPage_);
        }
    }
    return this;
}

// The resize box stays last.
PropDlg* PropDlg::addToFontTab(ViewGroup* group) {
    // Without a Fonts tab the group is not attached to anything.
    if (!fontsPage_) return this;
    group->attachTo(fontsPage_);
    // Has to follow attachTo, since the group just added would otherwise come after the box.
    if (autoResizeBox_) autoResizeBox_->moveToFront();
    return this;
}

PropDlg* PropDlg::addColorsTab() {
    colorsPage_ = propdlglooksFixedVertical();
    roloDex_->addTabVg("Colors", colorsPage_);
    std::unique_ptr<Looks> looks = looksOf(carrier_, frame_);
    if (!looks) return this;
    constexpr int columnGap = 15;
    // Both title fields are made together under this one test, and applyLooks counts on it.
    if (looks->titleBg() >= 0) {
        LabelledGroup title(colorsPage_, "Title", columnGap);
        titleBgColorField_ = title.add("Background:", newColorField(frameColors().title, looks->titleBg()));
        titleTextColorField_ = title.add("Text:", newColorField(frameColors().titleText, looks->titleFg()));
    }
    // Tested together first so that no empty "Object" group appears when the frame has neither
    // colour.
    if (looks->haveFg() || looks->haveBg()) {
        LabelledGroup object(colorsPage_, "Object", columnGap);
        if (looks->haveBg()) objectBgColorField_ = object.add("Background:", newColorField(looks->defaultBg(), looks->bg()));
        if (looks->haveFg()) objectTextColorField_ = object.add("Text:", newColorField(looks->defaultFg(), looks->fg()));
    }
    return this;
}

PropDlg* PropDlg::addToColorTab(ViewGroup* group) {
    if (colorsPage_) group->attachTo(colorsPage_);
    return this;
}

// Writes back only what differs from the frame's present value, and asks again whether the frame
// has the look at all, since that is answered by the frame now and not by the tab built earlier.
// Fonts only note that they changed, so two new fonts cost one layout at the end. Colours need no
// layout.
void PropDlg::applyLooks() {
    std::unique_ptr<Looks> looks = looksOf(carrier_, frame_);
    if (!looks) return;
    bool fontChanged = false;
    if (objectFontField_ && looks->haveFont() && objectFontField_->fontValue() != looks->font()) {
        looks->font(objectFontField_->fontValue());
        fontChanged = true;
    }
    if (titleFontField_ && looks->titleFont() >= 0 && titleFontField_->fontValue() != looks->titleFont()) {
        looks->titleFont(titleFontField_->fontValue());
        fontChanged = true;
    }
    // Stored even when no font changed; the new setting alone does not resize the frame.
    if (autoResizeBox_) looks->autoResize(autoResizeBox_->isActive());
    if (objectBgColorField_ && looks->haveBg() && objectBgColorField_->enumValue() != looks->bg())
        looks->bg(objectBgColorField_->enumValue());
    if (objectTextColorField_ && looks->haveFg() && objectTextColorField_->enumValue() != looks->fg())
        looks->fg(objectTextColorField_->enumValue());
    // Testing the background field is enough for both, because addColorsTab never makes one
    // without the other.
    if (titleBgColorField_ && looks->titleBg() >= 0) {
        if (titleBgColorField_->enumValue() != looks->titleBg()) looks->titleBg(titleBgColorField_->enumValue());
        if (titleTextColorField_->enumValue() != looks->titleFg()) looks->titleFg(titleTextColorField_->enumValue());
    }
    // Comes last so that the layout sees both fonts. If the object font goes from 2 to 5 with the
    // box ticked, font(5) is followed by the default size; unticked or without a box, the frame
    // keeps its extent. A new title font alone has the same effect.
    if (fontChanged) looks->resize(autoResizeBox_ && autoResizeBox_->isActive());
}

}  // namespace qel
