/*
 * Builds a titled group holding a column of labels beside a column of fields, and makes the fields
 * that go into such rows. The columns are separate groups, so rows line up only through the
 * heights addRow gives the labels. The field makers each set a starting value and then a size,
 * which leaves the field ready for addRow.
 */
#include "editor/labelledgroup.h"

#include <algorithm>

#include "editor/colorfield.h"
#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/infopanel.h"
#include "editor/fontfield.h"
#include "toolkit/stringview.h"
#include "toolkit/ticmarks.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

// A negative gap keeps the group's own spacing, and a null page leaves the group unattached.
LabelledGroup::LabelledGroup(ViewGroup* page, const char* title, int gap) {
    group_ = TitledVG::new_();
    group_->title(title);
    group_->makeHorizontal()->canStretchX(false)->canStretchY(false);
    if (gap >= 0) group_->betweenSpace(gap);
    if (page) group_->attachTo(page);
    addColumns();
}

// labels_ and fields_ point at the newest pair of columns, so rows added after another call go
// there.
void LabelledGroup::addColumns() {
    labels_ = ViewGroup::vertical()->edge(false)->rightJustify();
    labels_->attachTo(group_);
    fields_ = ViewGroup::vertical()->edge(false)->leftJustify();
    fields_->attachTo(group_);
}

void LabelledGroup::addRow(const char* text, View* field) {
    StringView* s = StringView::new_();
    s->str(text);
    s->setDefaultExtent();
    // The label is made at least as high as its field: a label of 16 beside a field of 22 becomes
    // 22. The field must therefore have its final size before it is passed in.
    s->outsideExtent({s->outsideWidth(), std::max(s->outsideHeight(), field->outsideHeight())});
    s->attachTo(labels_);
    field->attachTo(fields_);
}

ColorField* newColorField(ColorIndex defaultColor, ColorIndex value) {
    ColorField* f = ColorField::new_();
    f->setDefaultIndex(defaultColor);
    f->enumValue(value);
    f->setDefaultExtent();
    return f;
}

FontField* newFontField(FontIndex defaultFont, FontIndex value) {
    FontField* f = FontField::new_();
    f->defaultFontIndex(defaultFont);
    f->fontValue(value);
    f->setDefaultExtent();
    return f;
}

EnumField* newLabelSpacingField(std::int16_t mode) {
    EnumField* f = EnumField::new_();
    // The choices are in the list before the mode is selected and the field is fitted to them.
    for (const TicMarks::LabelMode& m : TicMarks::labelModes(false, false)) f->addEnumStrValue(m.text, m.value);
    f->enumValue(mode);
    fitChoices(f);
    return f;
}

// The number is copied into a new Real that serves as the field's model, so edits do not reach the
// caller's variable.
CXField* newRealField(double value, int columns) {
    CXField* f = CXField::new_();
    f->privateModel(static_cast<Real*>(Real::new_())->realValue(value));
    f->fieldWidth(columns);
    f->setDefaultExtent();
    return f;
}

CXField* newIntegerField(std::int32_t value, int columns) {
    CXField* f = CXField::new_();
    f->privateModel(LongInt::new_()->longValue(value));
    f->fieldWidth(columns);
    f->setDefaultExtent();
    return f;
}

}  // namespace qel
