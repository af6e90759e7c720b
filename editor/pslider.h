#pragma once

// The open view of the Slider: the slider widget over the whole view, showing the
// object's Int32 or Real value between the object's limits. A drag stores the value and
// runs the object as an entry into a Constant does; limits edited on the widget become
// the object's. The view keeps its orientation and its scale settings in the program;
// in brief mode the read-out is hidden.

#include "editor/dialogparts.h"
#include "editor/ptabvg.h"

namespace qel {

class ButtonSet;
class CheckBox;
class CXField;
class EnumField;
class RealSlider;
class Slider;
class StringView;

class PSlider : public PTabVG {
    QEL_CLASS(PSlider, PTabVG)
public:
    Object* initialize() override;
    Object* copy() const override;

    Slider* slider() const;
    // The knob's view shows a knob where the slider's shows a slider.
    virtual bool isKnob() const { return false; }
    virtual RealSlider* defaultRealSlider();
    RealSlider* sliderWidget() const { return widget_; }
    bool isVertical() const { return vertical_; }
    bool showsTics() const { return tics_; }
    PSlider* makeVertical();
    PSlider* makeHorizontal();
    // The other orientation, at the view's default size for it.
    PSlider* toggleHorizontalVertical();
    bool isBrief() const { return fastMode_; }
    PSlider* fastModeOn();
    PSlider* fastModeOff();
    PSlider* toggleBriefMode() { return fastMode_ ? fastModeOff() : fastModeOn(); }
    bool isLogarithmic() const { return logarithmic_; }
    std::int16_t labelSpacing() const { return labelSpacing_; }
    // The widget's notice: 12 the operator set the value, 13 the limits.
    PSlider* updateFromSlider(int code, int);

    // The properties page: layout, scale and detent above the start settings and the
    // initial value.
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    // The "Number" page formats the widget: integer formats for an Int32 value, real
    // formats otherwise.
    PTabVG* addPropertiesTo(PropDlg* dialog) override;
    bool hasNumberFormat() override { return true; }
    Formatter* ownNumberFormat() override;
    void ownNumberFormat(Formatter* f) override;
    // The "Logarithmic" box's actions: the detent row counts steps per decade.
    PSlider* logScaleOn();
    PSlider* logScaleOff();
    ButtonSet* layoutButtons() const { return page_.layout; }
    CheckBox* digitalBox() const { return page_.digital; }
    CheckBox* ticsBox() const { return page_.tics; }
    CheckBox* logBox() const { return page_.log; }
    EnumField* spacingField() const { return page_.spacing; }
    StringView* detentLabel() const { return page_.detentLabel; }
    CXField* detentField() const { return page_.detent; }
    CXField* initialValueField() const { return page_.initial; }

    using PTabVG::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    View* enableEditing() override;
    View* disableEditing() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    void saveToLevel(Stream* writer, int level) override;
    using PTabVG::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    // The page applies them in its order: the start flags first, the execution settings
    // after the detent, which may be refused.
    bool pageAppliesStartGroups() const override { return page_.layout != nullptr; }

private:
    // The widget, made on first need: when the value first shows, or when a saved
    // format arrives before it.
    RealSlider* widget();
    void showValue();
    void takeLimits();
    void orient();

    // The detent the page's field holds, as the value's type and scale take it.
    double detentFromPage(double entered) const;
    void orderFields();

    // The open page's fields, the dialog's; all nil while no page is open.
    struct Page : ScalePageFields {
        StringView* detentLabel = nullptr;
        CXField* detent = nullptr;
        CXField* initial = nullptr;
    } page_;
    RealSlider* widget_ = nullptr;
    bool vertical_ = true;
    bool fastMode_ = false;
    bool tics_ = false;
    bool logarithmic_ = false;
    std::int16_t labelSpacing_ = 2;
};

}  // namespace qel
