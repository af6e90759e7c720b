/*
 * Shows and edits an AllocAry's dimension count, fill and sizes. install builds the fixed rows,
 * lists and headings; refresh then adds or frees value fields until they match the object, and
 * bindAll ties them to its values. Choices travel the other way: a list's message reaches
 * numDimsChosen or fillChosen, which changes the object and announces it. No field pointers are
 * kept here, since the accessors find fields by child position, so the order of attachment must
 * agree with the enums and indexes below.
 */
#include "editor/pallocary.h"

#include <string>

#include "editor/cxfield.h"
#include "editor/devcarrier.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/labeledfieldsview.h"
#include "kinds/allocary.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/stringview.h"
#include "toolkit/toolkithost.h"
#include "toolkit/viewgroup.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/longint.h"

namespace qel {

// The fields' dependent messages find these methods by selector name, so a name used in a Selector
// here has to match its entry.
QEL_DEFINE_CLASS(PAllocAry, nullptr, QEL_METHOD("numDimsChosen", &PAllocAry::numDimsChosen),
                 QEL_METHOD("fillChosen", &PAllocAry::fillChosen),
                 QEL_METHOD("setModified", &PAllocAry::setModified));

namespace {

// The view's parts, top down, and the parts of each.
enum Part { dimsPart, fillPart, sizesPart };
// Child positions in the dimensions row, in the order install attaches the two columns.
enum DimsColumn { dimsLabels, dimsFields };
enum SizesColumn { sizesDimColumn, sizesSizeColumn };

// Null for a null view or an index out of range, which lets the accessors nest lookups without
// testing each step.
View* pallocarySubViewAt(const View* v, int i) {
    return v && v->subViews() && i >= 0 && i < v->subViews()->size() ? static_cast<View*>(v->subViews()->at(i)) : nullptr;
}

int pallocaryCount(const View* v) { return v && v->subViews() ? v->subViews()->size() : 0; }

StringView* allocLabel(const char* text, ViewGroup* into) {
    StringView* s = StringView::new_();
    s->str(text);
    s->attachTo(into);
    return s;
}

// A heading becomes child 0 of the column, which pushes dimension d down to child d + 1.
ViewGroup* allocColumn(ViewGroup* into, const char* heading) {
    ViewGroup* c = ViewGroup::vertical()->edge(false)->centerJustify();
    if (heading) allocLabel(heading, c)->centerJustify();
    c->attachTo(into);
    return c;
}


}  // namespace

// Leaves out the fields that depend on the object's type, fill or count; refresh adds those.
void PAllocAry::install() {
    makeVertical();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    ViewGroup* dims = ViewGroup::horizontal()->edge(false)->canStretchY(false);
    dims->attachTo(this);
    ViewGroup* labels = ViewGroup::vertical()->edge(false)->leftJustify();
    labels->attachTo(dims);
    allocLabel("Num Dims", labels);
    ViewGroup* fields = ViewGroup::vertical()->edge(false)->centerJustify();
    fields->attachTo(dims);
    auto* count = static_cast<EnumField*>(EnumField::new_());
    // Labels and enum values are the same numbers, so enumValue() can be used directly as a
    // dimension count.
    for (std::int32_t n = 1; n <= AllocAry::maxDims; ++n) count->addEnumStrValue(std::to_string(n).c_str(), n);
    count->name("Num Dims");
    count->dependentMessage(this, Selector("numDimsChosen"));
    count->attachTo(fields);
    addField(count);

    ViewGroup* fill = ViewGroup::horizontal()->edge(false)->canStretchY(false);
    fill->attachTo(this);
    auto* mode = static_cast<EnumField*>(EnumField::new_());
    mode->addEnumStrValue("Init Value", AllocAry::initValueFill);
    mode->addEnumStrValue("Lin Ramp", AllocAry::linRamp);
    mode->addEnumStrValue("Log Ramp", AllocAry::logRamp);
    mode->dependentMessage(this, Selector("fillChosen"));
    mode->attachTo(fill);
    addField(mode);

    ViewGroup* sizes = ViewGroup::horizontal();
    sizes->borderWidth(2);
    sizes->makeFlat();
    sizes->attachTo(this);
    allocColumn(sizes, "Dim");
    allocColumn(sizes, "Size");
}

ViewGroup* PAllocAry::part(int k) const { return dynamic_cast<ViewGroup*>(pallocarySubViewAt(this, k)); }

EnumField* PAllocAry::numDimsField() const {
    return dynamic_cast<EnumField*>(pallocarySubViewAt(pallocarySubViewAt(part(dimsPart), dimsFields), 0));
}

CXField* PAllocAry::numCoordDimsField() const {
    return dynamic_cast<CXField*>(pallocarySubViewAt(pallocarySubViewAt(part(dimsPart), dimsFields), 1));
}

EnumField* PAllocAry::fillField() const { return dynamic_cast<EnumField*>(pallocarySubViewAt(part(fillPart), 0)); }

// The fill row's child count tells what it shows: 2 is the list and an initial value, 3 is the
// list and a ramp's two ends. The result is a plain View because a text array has a GenField here
// and other types a CXField.
View* PAllocAry::initValueField() const {
    return pallocaryCount(part(fillPart)) == 2 ? pallocarySubViewAt(part(fillPart), 1) : nullptr;
}

CXField* PAllocAry::fromField() const {
    return pallocaryCount(part(fillPart)) == 3 ? dynamic_cast<CXField*>(pallocarySubViewAt(part(fillPart), 1)) : nullptr;
}

CXField* PAllocAry::thruField() const {
    return pallocaryCount(part(fillPart)) == 3 ? dynamic_cast<CXField*>(pallocarySubViewAt(part(fillPart), 2)) : nullptr;
}

// Row d sits below its column's heading.
int PAllocAry::rowCount() const { return pallocaryCount(pallocarySubViewAt(part(sizesPart), sizesDimColumn)) - 1; }

CXField* PAllocAry::sizeFieldAt(int d) const {
    return dynamic_cast<CXField*>(pallocarySubViewAt(pallocarySubViewAt(part(sizesPart), sizesSizeColumn), d + 1));
}

void PAllocAry::numDimsChosen() {
    auto* m = dynamic_cast<AllocAry*>(device());
    EnumField* field = numDimsField();
    // Choosing the count already in force must not mark the object modified.
    if (!m || !field || field->enumValue() == m->numDimsValue()) return;
    // Read before the list is set back, or the user's choice would be lost.
    const auto n = static_cast<std::int16_t>(field->enumValue());
    // A refused count (433) leaves the list showing the count in force.
    field->enumModel()->enumValue(m->numDimsValue());
    m->numDimsValue(n);
    // A ramp fills one dimension only.
    if (n > 1 && m->initEnum() != AllocAry::initValueFill) m->initEnum(AllocAry::initValueFill);
    setModified();
    m->changed(Change::value);
}

void PAllocAry::fillChosen() {
    auto* m = dynamic_cast<AllocAry*>(device());
    EnumField* field = fillField();
    if (!m || !field || field->enumValue() == m->initEnum()) return;
    m->initEnum(static_cast<AllocAry::Fill>(field->enumValue()));
    setModified();
    m->changed(Change::value);
}

// Going from 1 to 3 adds d = 1 and 2, labelled "2" and "3"; going from 3 to 1 frees d = 2, then d
// = 1.
bool PAllocAry::numDims(int n) {
    const int had = rowCount();
    if (had == n) return false;
    ViewGroup* sizes = part(sizesPart);
    // Works from the bottom up, so the positions of the rows still to be freed do not shift.
    for (int d = had - 1; d >= n; --d) {
        // The field leaves the view's field list before it is freed, so that the list holds no
        // dead pointer. It is still a child of its column, where the next line finds it again.
        removeField(sizeFieldAt(d));
        sizeFieldAt(d)->free();
        pallocarySubViewAt(pallocarySubViewAt(sizes, sizesDimColumn), d + 1)->free();
    }
    for (int d = had; d < n; ++d) {
        allocLabel(std::to_string(d + 1).c_str(), static_cast<ViewGroup*>(pallocarySubViewAt(sizes, sizesDimColumn)))
            ->centerJustify();
        CXField* size = LabeledFieldsView::centredValueField(this);
        size->attachTo(static_cast<ViewGroup*>(pallocarySubViewAt(sizes, sizesSizeColumn)));
        addField(size);
    }
    return true;
}

bool PAllocAry::showFill() {
    auto* m = dynamic_cast<AllocAry*>(device());
    ViewGroup* row = part(fillPart);
    // Counts the list itself: one value field beside it for an initial value, two for a ramp.
    const int wanted = m->initEnum() == AllocAry::initValueFill ? 2 : 3;
    if (pallocaryCount(row) == wanted) return false;
    // Clears from the end and stops at the list, child 0. The loop relies on free() taking the
    // view out of the row.
    while (pallocaryCount(row) > 1) {
        View* old = pallocarySubViewAt(row, pallocaryCount(row) - 1);
        removeField(old);
        old->free();
    }
    if (wanted == 2 && m->type() == EVAL_TEXT) {
        GenField* text = GenField::new_();
        text->fieldWidth(15);
        text->setDefaultExtent();
        text->centerJustify();
        text->dependentMessage(this, Selector("setModified"));
        text->attachTo(row);
        addField(text);
    } else {
        // Starts at 1 because the list is already there: one pass for an initial value, two for a
        // ramp's from and thru.
        for (int k = 1; k < wanted; ++k) {
            CXField* f = LabeledFieldsView::centredValueField(this);
            f->attachTo(row);
            addField(f);
        }
    }
    return true;
}

// Expects the fields to be rebuilt already, since it looks them up by position and takes the
// number of size rows from the view.
void PAllocAry::bindAll() {
    auto* m = dynamic_cast<AllocAry*>(device());
    const bool held = heldByRun();
    const auto bind = LabeledFieldsView::bind;
    // False for a missing value and for one whose name matches a tagged input of the object.
    const auto unfed = [&](Container* value) { return value && !m->inputTagged(value->name()); };
    const bool coord = m->type() == EVAL_COORD;
    EnumField* count = numDimsField();
    if (count->enumValue() != m->numDimsValue()) count->enumModel()->enumValue(m->numDimsValue());
    if (held || coord)
        count->disableEditing();
    else
        count->enableEditing();
    count->repaint();
    EnumField* fill = fillField();
    if (fill->enumValue() != m->initEnum()) fill->enumModel()->enumValue(m->initEnum());
    // With two or more dimensions the list is locked, in line with numDimsChosen, which turns a
    // ramp back to the initial value.
    const bool rampable = m->from() && m->numDimsValue() == 1;
    if (rampable)
        fill->enableEditing();
    else
        fill->disableEditing();
    fill->repaint();
    // Either this field or the ramp's two are absent, so bind is handed a null view for whichever
    // fill is not shown.
    bind(initValueField(), m->initValue(), unfed(m->initValue()));
    bind(fromField(), m->from(), unfed(m->from()));
    bind(thruField(), m->thru(), unfed(m->thru()));
    bind(numCoordDimsField(), m->numCoordDims(), true);
    for (int d = 0; d < rowCount(); ++d) bind(sizeFieldAt(d), m->dimSizesAt(d), unfed(m->dimSizesAt(d)));
}

void PAllocAry::refresh() {
    auto* m = dynamic_cast<AllocAry*>(device());
    // Does nothing without an AllocAry, or before install has built the list.
    if (!m || !numDimsField()) return;
    bool rebuilt = false;
    // Added on the first refresh that finds a coordinate count; later ones find the field in place
    // and skip this.
    if (m->numCoordDims() && !numCoordDimsField()) {
        allocLabel("Num Coord Dims", static_cast<ViewGroup*>(pallocarySubViewAt(part(dimsPart), dimsLabels)));
        CXField* coords = LabeledFieldsView::centredValueField(this);
        coords->attachTo(static_cast<ViewGroup*>(pallocarySubViewAt(part(dimsPart), dimsFields)));
        addField(coords);
        rebuilt = true;
    }
    // The call stands before the "or": the other way round, an earlier rebuild would short-circuit
    // it and leave the old fill fields. The same holds for numDims below.
    rebuilt = showFill() || rebuilt;
    rebuilt = numDims(m->numDimsValue()) || rebuilt;
    if (rebuilt) {
        // Setting the colours and font to their present values passes them on to the fields just
        // made.
        backgroundColorIndex(backgroundColorIndex());
        foregroundColorIndex(foregroundColorIndex());
        font(font());
    }
    // Runs even when no field was added or freed, because values and permission to edit can change
    // while the layout stays the same.
    bindAll();
    if (!rebuilt) return;
    reLayout();
    // A frame that showed fewer rows grows to show them all.
    auto* frame = dynamic_cast<DevCarrier*>(superView());
    // Resizes the frame only if this view is its client and the toolkit host is not running.
    if (frame && frame->clientView() == this && !toolkitHost().isRunning()) frame->clientViewExtent(defaultExtent());
}

}  // namespace qel
