// The Color Alarm's own properties pages.

#include "editor/colorfield.h"
#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/fontfield.h"
#include "editor/genfield.h"
#include "editor/labelledgroup.h"
#include "editor/pindicators.h"
#include "editor/propgroups.h"
#include "kinds/coloralarm.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "toolkit/titledvg.h"

namespace qel {

namespace {

// Makes the entry field for one band's text. When an input pin supplies that text, the field shows
// it but cannot be edited, and `setPrivateMain()` skips the band.
GenField* bandTextField(const ColorAlarm* alarm, ColorAlarm::Band band) {
    GenField* f = GenField::new_();
    f->str(alarm->text(band));
    f->setDefaultExtent();
    if (alarm->inputTagged(ColorAlarm::textPinName(band))) f->disableEditing();
    return f;
}

}  // namespace

// Builds the page from the alarm's and the view's current values and keeps the fields in
// `alarmPage_` and `page_` for `setPrivateMain()`. Without a ColorAlarm there is no page.
ViewGroup* PColorAlarm::privateMainVG() {
    auto* alarm = dynamic_cast<ColorAlarm*>(device());
    if (!alarm) return nullptr;
    ViewGroup* page = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false)->leftJustify();
    ViewGroup* row = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);
    row->attachTo(page);
    if (InitVG* init = initGroup()) init->attachTo(row);
    TitledVG* layout = addTitledGroup("Layout", row);
    layout->spaceViewsEqually(false);
    ButtonSet* shape = ButtonSet::new_();
    shape->addButton("Rectangular");
    shape->addButton("Circular");
    // The order of the `addButton()` calls fixes the numbers: 0 is rectangular, 1 is circular.
    // `setPrivateMain()` relies on the same order.
    shape->activateButton(round_ ? 1 : 0);
    shape->setDefaultExtent();
    shape->attachTo(layout);
    alarmPage_.layout = shape;
    alarmPage_.border3d = addBox<CheckBox>("Show 3-D Border", border3d_, layout);
    alarmPage_.digital = addBox<CheckBox>("Show Digital Display", !isBrief(), layout);

    LabelledGroup limits(page, "Limits", -1);
    alarmPage_.texts[ColorAlarm::high] = limits.add("High Text:", bandTextField(alarm, ColorAlarm::high));
    // Each limit stands between the texts of the two bands it separates, so the column reads from
    // high to low.
    page_.high = limits.add("High Limit:", newRealField(alarm->highSplitValue(), 8));
    alarmPage_.texts[ColorAlarm::mid] = limits.add("Mid  Text:", bandTextField(alarm, ColorAlarm::mid));
    page_.low = limits.add("Low  Limit:", newRealField(alarm->lowSplitValue(), 8));
    alarmPage_.texts[ColorAlarm::low] = limits.add("Low  Text:", bandTextField(alarm, ColorAlarm::low));
    if (alarm->inputTagged("High Limit")) page_.high->disableEditing();
    if (alarm->inputTagged("Low Limit")) page_.low->disableEditing();
    limits.addColumns();
    // Colour slots run 0 high, 1 mid, 2 low, the same numbers `defaultZoneColor()` is given.
    page_.colors[0] = limits.add("   High Color:", newColorField(defaultZoneColor(0), hiColor()));
    page_.colors[1] = limits.add("   Mid  Color:", newColorField(defaultZoneColor(1), midColor()));
    page_.colors[2] = limits.add("   Low  Color:", newColorField(defaultZoneColor(2), lowColor()));
    return page;
}

// The clear settings are the base's, applied before the page.
void PColorAlarm::setPrivateMain(ViewGroup*) {
    auto* alarm = dynamic_cast<ColorAlarm*>(device());
    // A null layout field means the page was never built or was cancelled, so there is nothing to
    // read.
    if (!alarm || !alarmPage_.layout) return;
    border3d_ = alarmPage_.border3d->isActive();
    // The box shows the opposite of brief mode, so equal values mean a change. With the box ticked
    // and `isBrief()` true, the mode is toggled; ticked with `isBrief()` false, it is left alone.
    if (alarmPage_.digital->isActive() == isBrief()) toggleBriefMode();
    round_ = alarmPage_.layout->activeButton() == 1;
    takeLimits();
    // A text fed by an input pin is not overwritten from its field.
    for (ColorAlarm::Band band : {ColorAlarm::high, ColorAlarm::mid, ColorAlarm::low})
        if (!alarm->inputTagged(ColorAlarm::textPinName(band))) alarm->text(band, alarmPage_.texts[band]->str());
    if (superView()) repaint();
    setModified();
}

ViewGroup* PColorAlarm::privateFontsVG() {
    ViewGroup* page = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    LabelledGroup fonts(page, "Alarm Text Font Selection", -1);
    const FontIndex byDefault = defaultAlarmFont();
    alarmPage_.fonts[ColorAlarm::high] = fonts.add("High Text Font:", newFontField(byDefault, fonts_[ColorAlarm::high]));
    alarmPage_.fonts[ColorAlarm::mid] = fonts.add("Mid  Text Font:", newFontField(byDefault, fonts_[ColorAlarm::mid]));
    alarmPage_.fonts[ColorAlarm::low] = fonts.add("Low  Text Font:", newFontField(byDefault, fonts_[ColorAlarm::low]));
    return page;
}

void PColorAlarm::setPrivateFonts(ViewGroup*) {
    // A field is null if the font page was not built, and that band is then passed over.
    // `textFont()` is called only for a font that differs from the current one.
    for (int band : {ColorAlarm::high, ColorAlarm::mid, ColorAlarm::low})
        if (FontField* f = alarmPage_.fonts[band]; f && f->fontValue() != fonts_[band]) textFont(band, f->fontValue());
}

PTabVG* PColorAlarm::cancelledPropertiesFrom(PropDlg* dialog) {
    // Clears the layout and font pointers together, so a later `setPrivateMain()` or
    // `setPrivateFonts()` finds nothing to apply.
    alarmPage_ = {};
    return PIndicator::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
