/*
 * Shows a colour as a swatch with its name and lets the user replace it. Pressing the swatch sends
 * popup, which runs a ColorDlg on the present value, stores an accepted choice through enumValue
 * and then notifies the dependent. The swatch holds the value, so the field keeps no second copy.
 * Setting enumValue from code updates the display but sends no message.
 */
#include "editor/colorfield.h"

#include <algorithm>
#include <string>

#include "editor/colordlg.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "toolkit/button.h"
#include "toolkit/colortable.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stringview.h"

namespace qel {

QEL_DEFINE_CLASS(ColorField, nullptr, QEL_METHOD("popup", &ColorField::popup));

namespace {

// Widths measured once: the widest standard colour name, and the same with room for
// "Default ()" around it.
int nameWidth = -1, defaultNameWidth = -1;

// Only standard colours are measured, so a custom name may be wider. If the widest name takes 90
// pixels and "Default ()" 60, the two widths are 90 and 150.
void measureNames(DispDriver* d, FontIndex font) {
    ColorTable* table = d->colorTable();
    int widest = 0;
    for (ColorIndex i = 0; i < table->size(); ++i)
        if (table->colorAt(i)->type() == colorStandard)
            widest = std::max(widest, d->widthOfStringInFont(table->nameOfColor(i), font));
    nameWidth = widest;
    defaultNameWidth = widest + d->widthOfStringInFont("Default ()", font);
}

}  // namespace

Object* ColorField::initialize() {
    super::initialize();
    makeHorizontal()->edge(false)->canStretchX(false)->leftJustify();
    betweenSpace(2 * defaultBetweenSpace());
    swatch_ = ColorButton::new_();
    swatch_->action(Block::new_()->receiverSelector(this, "popup"));
    swatch_->setDefaultExtent();
    swatch_->attachTo(this);
    name_ = StringView::new_();
    name_->leftJustify();
    name_->attachTo(this);
    // The first field made with a colour table at hand measures in its own font, and later fields
    // reuse the result.
    if (nameWidth < 0 && currentDispDriver && currentDispDriver->colorTable())
        measureNames(currentDispDriver, name_->font());
    sizeName();
    return this;
}

Object* ColorField::copy() const { raiseNamed(this, NamedError::copyNotYetImplemented); }

void ColorField::sizeName() {
    // Widths not yet measured are -1; they count as 0 here, which leaves a name 4 pixels wide.
    const int w = std::max(0, default_ >= 0 ? defaultNameWidth : nameWidth);
    name_->outsideExtent({w + 4, name_->defaultExtent().y()});
}

ColorField* ColorField::enumValue(ColorIndex c) {
    swatch_->setColor(c);
    Color* e = currentDispDriver->colorTable()->colorAt(c);
    name_->str(e->type() == colorProperty ? defaultColorLabel(c).c_str() : e->name());
    return this;
}

ColorIndex ColorField::enumValue() const { return swatch_->getColor(); }

ColorField* ColorField::setDefaultIndex(ColorIndex c) {
    // The default affects the name's width and what popup offers; the field's value stays as it
    // is.
    default_ = c;
    sizeName();
    return this;
}

ColorField* ColorField::setDefaultStrValue(const char* name) {
    return setDefaultIndex(currentDispDriver->allocColorByName(name));
}

ColorField* ColorField::removeDefaultValue() {
    default_ = -1;
    sizeName();
    return this;
}

void ColorField::popup() {
    Owned<ColorDlg> dialog(ColorDlg::new_());
    dialog->initColorDefault(enumValue(), default_);
    dialog->setDefaultExtent();
    // A field at left 100 and top 20, 80 wide and 30 high, puts the dialog's origin at (140, 50).
    dialog->outsideOrigin({outsideLeft() + outsideWidth() / 2, outsideTop() + outsideHeight()});
    // When edit returns false, neither the value nor the dependent is touched.
    if (!dialog->edit()) return;
    enumValue(dialog->selectedColor());
    sendDependentMessage();
}

View* ColorField::enableEditing() {
    swatch_->enableEditing();
    name_->enableEditing();
    return this;
}

View* ColorField::disableEditing() {
    swatch_->disableEditing();
    name_->disableEditing();
    return this;
}

ColorField* ColorField::dependentMessage(Object* dependent, Selector message) {
    dependent_ = dependent;
    message_ = message;
    return this;
}

void ColorField::sendDependentMessage() {
    if (dependent_) msgSend(dependent_, message_, Word(enumValue()));
}

}  // namespace qel
