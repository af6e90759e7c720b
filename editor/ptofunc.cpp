/*
 * Shows a ToFunc object's settings as a dimension count above a four-column table, and keeps the
 * number of table rows equal to the object's count. The table is built with headings alone;
 * refresh adds or removes rows through numDims, then points each row's fields at the object's
 * values. A choice in the list travels the other way, through numDimsChosen to the object. Cells
 * are found by their position among the subviews, so the lookups depend on the order in which
 * install and numDims attach views.
 */
#include "editor/ptofunc.h"

#include <string>

#include "editor/cxfield.h"
#include "editor/devcarrier.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "kinds/mappings.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/stringview.h"
#include "toolkit/toolkithost.h"
#include "toolkit/viewgroup.h"
#include "values/enum.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(PToFunc, nullptr, QEL_METHOD("numDimsChosen", &PToFunc::numDimsChosen),
                 QEL_METHOD("setModified", &PToFunc::setModified));

namespace {

enum Column { dimColumn, mappingColumn, fromColumn, toColumn, columnCount };
const char* const headings[columnCount] = {"Dim", "Mapping", "From", "To"};

// Null for a null view, a view without subviews or an index out of range, so lookups can be
// chained without a test at each step.
View* ptofuncSubViewAt(const View* v, int i) {
    return v && v->subViews() && i >= 0 && i < v->subViews()->size() ? static_cast<View*>(v->subViews()->at(i)) : nullptr;
}

}  // namespace

// The number's row, then the table of four columns, each under its heading.
void PToFunc::install() {
    makeVertical();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    ViewGroup* numDimsRow = ViewGroup::horizontal()->edge(false);
    StringView* label = StringView::new_();
    label->str("Num Dimensions:");
    label->attachTo(numDimsRow);
    auto* field = static_cast<EnumField*>(EnumField::new_());
    for (std::int32_t n = 1; n <= ToFunc::maxDims; ++n) field->addEnumStrValue(std::to_string(n).c_str(), n);
    field->name("NumDims");
    field->dependentMessage(this, Selector("numDimsChosen"));
    field->attachTo(numDimsRow);
    numDimsRow->attachTo(this);
    addField(field);
    ViewGroup* table = ViewGroup::horizontal();
    table->borderWidth(2);
    table->makeFlat();
    // Columns are attached in the order of the Column enum, whose values column() later uses as
    // indexes into the table.
    for (const char* heading : headings) {
        ViewGroup* c = ViewGroup::vertical()->edge(false)->centerJustify();
        StringView* head = StringView::new_();
        head->centerJustify();
        head->str(heading);
        head->attachTo(c);
        c->attachTo(table);
    }
    table->attachTo(this);
}

EnumField* PToFunc::numDimsField() const { return dynamic_cast<EnumField*>(ptofuncSubViewAt(ptofuncSubViewAt(this, 0), 1)); }

ViewGroup* PToFunc::column(int k) const { return dynamic_cast<ViewGroup*>(ptofuncSubViewAt(ptofuncSubViewAt(this, 1), k)); }

// Row d sits below the heading.
View* PToFunc::cellAt(int k, int d) const { return ptofuncSubViewAt(column(k), d + 1); }

// The heading is a subview too and is not counted: four subviews in the Dim column mean three
// rows.
int PToFunc::rowCount() const {
    ViewGroup* dims = column(dimColumn);
    return dims && dims->subViews() ? dims->subViews()->size() - 1 : 0;
}

EnumCycField* PToFunc::mappingFieldAt(int d) const { return dynamic_cast<EnumCycField*>(cellAt(mappingColumn, d)); }
HomoField* PToFunc::fromFieldAt(int d) const { return dynamic_cast<HomoField*>(cellAt(fromColumn, d)); }
HomoField* PToFunc::toFieldAt(int d) const { return dynamic_cast<HomoField*>(cellAt(toColumn, d)); }

void PToFunc::numDimsChosen() {
    auto* m = dynamic_cast<ToFunc*>(device());
    EnumField* field = numDimsField();
    // An unchanged count goes no further, so refresh can set the list to the object's own number
    // without it being sent back.
    if (!m || !field || field->enumValue() == m->numDims()) return;
    m->numDims(field->enumValue());
}

bool PToFunc::numDims(int n) {
    const int had = rowCount();
    if (had == n) return false;
    // Rows go from the last one back, so the indexes of those still to be removed stay good. With
    // had 4 and n 2, rows 3 and 2 go.
    for (int d = had - 1; d >= n; --d) {
        for (int k = 0; k < columnCount; ++k) {
            View* cell = cellAt(k, d);
            // The number cell was never given to addField; the other cells must leave the field
            // list before they are freed.
            if (k != dimColumn) removeField(cell);
            cell->free();
        }
    }
    const Selector edited("setModified");
    // Growing from 2 to 4 adds d 2 and 3, numbered 3 and 4.
    for (int d = had; d < n; ++d) {
        StringView* number = StringView::new_();
        number->centerJustify();
        number->str(std::to_string(d + 1).c_str());
        number->attachTo(column(dimColumn));
        auto* mapping = static_cast<EnumCycField*>(EnumCycField::new_());
        mapping->dependentMessage(this, edited);
        mapping->attachTo(column(mappingColumn));
        addField(mapping);
        for (int k : {fromColumn, toColumn}) {
            CXField* value = CXField::new_();
            value->borderWidth(2);
            value->dependentMessage(this, edited);
            value->attachTo(column(k));
            addField(value);
        }
    }
    backgroundColorIndex(backgroundColorIndex());
    foregroundColorIndex(foregroundColorIndex());
    font(font());
    return true;
}

void PToFunc::refresh() {
    auto* m = dynamic_cast<ToFunc*>(device());
    EnumField* count = numDimsField();
    if (!m || !count) return;
    if (count->enumValue() != m->numDims()) count->enumModel()->enumValue(m->numDims());
    if (heldByRun())
        count->disableEditing();
    else
        count->enableEditing();
    count->repaint();
    // Read before numDims changes the rows; false marks the first filling, which leaves the
    // frame's size alone.
    const bool hadRows = rowCount() > 0;
    const bool rebuilt = numDims(m->numDims());
    for (int d = 0; d < rowCount(); ++d) {
        const auto bind = [&](View* field, Container* value, bool editable) {
            if (field->model() != value) field->model(value);
            if (editable)
                field->enableEditing();
            else
                field->disableEditing();
            field->repaint();
        };
        bind(mappingFieldAt(d), m->mappingChoiceAt(d), true);
        // From and To are locked while the object answers that their name is tagged as an input;
        // the mapping stays editable.
        bind(fromFieldAt(d), m->mapFromsAt(d), !m->inputTagged(m->mapFromsAt(d)->name()));
        bind(toFieldAt(d), m->mapTosAt(d), !m->inputTagged(m->mapTosAt(d)->name()));
    }
    if (!rebuilt) return;
    reLayout();
    // A frame that showed fewer rows grows to show them all.
    auto* frame = dynamic_cast<DevCarrier*>(superView());
    // Any change of the count gets here, so the frame takes the default extent after rows are
    // removed too.
    if (hadRows && frame && frame->clientView() == this && !toolkitHost().isRunning()) frame->clientViewExtent(defaultExtent());
}

}  // namespace qel
