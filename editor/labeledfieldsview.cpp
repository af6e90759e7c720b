/*
 * Keeps a table of labels and fields in step with the rows a kind asks for. refresh drives the
 * work: it gets the wanted rows, compares them with the keys of those already built, lets build
 * replace the tail that differs, then binds each field to its value and updates the labels. Views
 * are found by their position in the view tree, not through members, so the order in which
 * install, build and refresh attach them matters. Field edits are reported by the message
 * setModified, and a lines row goes through editLinesOf.
 */
#include "editor/labeledfieldsview.h"

#include <algorithm>
#include <cstring>

#include "editor/cxfield.h"
#include "editor/devcarrier.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/linesbox.h"
#include "editor/ptabvg.h"
#include "editor/symexprfield.h"
#include "model/nportdev.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/collection.h"
#include "toolkit/button.h"
#include "toolkit/stringview.h"
#include "toolkit/toolkithost.h"
#include "toolkit/viewgroup.h"
#include "values/container.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(LabeledFieldsView, nullptr, QEL_METHOD("setModified", &LabeledFieldsView::setModified),
                 QEL_METHOD("editLinesOf:", &LabeledFieldsView::editLinesOf));
QEL_DEFINE_CLASS(PFromThru, nullptr);
QEL_DEFINE_CLASS(PRaiseError, nullptr);

namespace {

constexpr int labels = 0;
constexpr int values = 1;

// Null for a null view, a view without children or an index out of range, so lookups can be
// chained without a test at each step.
View* labeledfieldsviewSubViewAt(const View* v, int i) {
    return v && v->subViews() && i >= 0 && i < v->subViews()->size() ? static_cast<View*>(v->subViews()->at(i)) : nullptr;
}

// strcmp may not be given a null pointer, so both sides are replaced first when null.
bool same(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

}  // namespace

// The table of rows, then (once a kind has one) the line below it.
void LabeledFieldsView::install() {
    // The attach order fixes the indices used elsewhere: the table is child 0 of this view, the
    // label column child 0 of the table and the field column child 1. The footnote, added later by
    // refresh, becomes child 1 of this view.
    makeVertical();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    ViewGroup* table = ViewGroup::horizontal()->edge(false);
    ViewGroup* left = ViewGroup::vertical()->edge(false)->canStretchX(false)->leftJustify();
    ViewGroup* right = ViewGroup::vertical()->edge(false);
    left->attachTo(table);
    right->attachTo(table);
    table->attachTo(this);
}

ViewGroup* LabeledFieldsView::column(int k) const { return dynamic_cast<ViewGroup*>(labeledfieldsviewSubViewAt(labeledfieldsviewSubViewAt(this, 0), k)); }

StringView* LabeledFieldsView::note() const { return dynamic_cast<StringView*>(labeledfieldsviewSubViewAt(this, 1)); }

// A row's cell is its field, or a group of the unit's choice and the value's field.
View* LabeledFieldsView::cell(int row) const { return labeledfieldsviewSubViewAt(column(values), row); }

// A cell that is a ViewGroup is taken as a unit pair, with the unit at index 0 and the value's
// field at index 1. A field that was itself a ViewGroup would be misread here.
View* LabeledFieldsView::rowField(int row) const {
    View* c = cell(row);
    return dynamic_cast<ViewGroup*>(c) ? labeledfieldsviewSubViewAt(c, 1) : c;
}

View* LabeledFieldsView::unitFieldAt(int row) const {
    View* c = cell(row);
    return dynamic_cast<ViewGroup*>(c) ? labeledfieldsviewSubViewAt(c, 0) : nullptr;
}

HomoField* LabeledFieldsView::fieldAt(int row) const { return dynamic_cast<HomoField*>(rowField(row)); }

std::string LabeledFieldsView::labelAt(int row) const {
    auto* label = dynamic_cast<StringView*>(labeledfieldsviewSubViewAt(column(labels), row));
    const char* s = label ? label->str() : nullptr;
    return s ? s : "";
}

std::string LabeledFieldsView::footnoteText() const {
    const char* s = note() ? note()->str() : nullptr;
    return s ? s : "";
}

// The row's own label wins, then the value's name, then the component name, which also serves when
// there is no value.
std::string LabeledFieldsView::labelOf(const Row& row, Container* value) {
    if (row.label) return row.label;
    return value && value->name() ? value->name() : row.component;
}

Container* LabeledFieldsView::valueOf(const Row& row) { return device() ? device()->componentNamed(row.component) : nullptr; }

// Identifies how a row is built: component, unit and field type, parted by newlines. A text row's
// key ends in 1, text being the second enumerator. The label is left out, because refresh can
// change its text without building the row again.
std::string LabeledFieldsView::keyOf(const Row& row) {
    return std::string(row.component) + '\n' + (row.unit ? row.unit : "") + '\n' + char('0' + int(row.field));
}

// The first row that differs from the rows wanted; the size of both when none does.
std::size_t LabeledFieldsView::firstChangedRow(const std::vector<Row>& wanted) const {
    ViewGroup* fields = column(values);
    const std::size_t have = fields && fields->subViews() ? static_cast<std::size_t>(fields->subViews()->size()) : 0;
    std::size_t k = 0;
    while (k < have && k < rowKeys_.size() && k < wanted.size() && rowKeys_[k] == keyOf(wanted[k])) ++k;
    // The result is one past the wanted size when every row stands, which refresh tells apart from
    // a change at the end. Three built and the same three wanted give 4, so nothing is built;
    // three built and only the first two wanted give 2, so build drops the third.
    return k == have && k == wanted.size() ? wanted.size() + 1 : k;
}

View* LabeledFieldsView::newField(const Row& row) {
    const Selector edited("setModified");
    switch (row.field) {
    case Field::choice: {
        auto* f = static_cast<EnumField*>(EnumField::new_());
        f->dependentMessage(this, edited);
        return f;
    }
    case Field::cycle: {
        auto* f = static_cast<EnumCycField*>(EnumCycField::new_());
        f->dependentMessage(this, edited);
        return f;
    }
    case Field::lines: {
        Button* b = Button::new_();
        b->label("Edit...");
        // The button passes itself as the argument, which is how editLinesOf finds the row it
        // belongs to.
        b->onAction(Block::new_()->receiverSelectorWith(this, Selector("editLinesOf:"), reinterpret_cast<Word>(b)));
        return b;
    }
    case Field::text:
    case Field::value:
    case Field::expression: {
        GenField* f = row.field == Field::value        ? CXField::new_()
                      : row.field == Field::expression ? static_cast<GenField*>(SymExprField::new_())
                                                       : GenField::new_();
        f->centerJustify();
        f->borderWidth(2);
        f->dependentMessage(this, edited);
        return f;
    }
    }
    return nullptr;
}

// Rows before `from` stay: the field whose choice changed the rows may be among them,
// still busy with its own change.
void LabeledFieldsView::build(const std::vector<Row>& wanted, std::size_t from) {
    ViewGroup* texts = column(labels);
    ViewGroup* fields = column(values);
    if (!this->fields()) createFieldList();
    // Runs from the last row down, so the indices of rows still to be removed stay valid.
    for (int i = fields->subViews() ? fields->subViews()->size() - 1 : -1; i >= static_cast<int>(from); --i) {
        View* c = cell(i);
        // Both fields must leave the field list before their cell is freed, or the list would keep
        // pointers to dead views. unitFieldAt gives null for a row without a unit.
        for (View* f : {unitFieldAt(i), rowField(i)})
            if (f) removeField(f);
        c->free();
        static_cast<View*>(texts->subViews()->at(i))->free();
    }
    // Keys of the removed rows go too, so that rowKeys_ matches the columns again before new keys
    // are appended.
    rowKeys_.resize(std::min(from, rowKeys_.size()));
    for (std::size_t i = from; i < wanted.size(); ++i) {
        const Row& row = wanted[i];
        // The label is attached without text; refresh fills it in afterwards for old and new rows
        // alike.
        StringView* label = StringView::new_();
        label->attachTo(texts);
        View* field = newField(row);
        if (row.unit) {
            ViewGroup* pair = ViewGroup::horizontal()->edge(false);
            auto* unit = static_cast<EnumField*>(EnumField::new_());
            unit->dependentMessage(this, Selector("setModified"));
            unit->attachTo(pair);
            field->attachTo(pair);
            pair->attachTo(fields);
            // The unit joins the field list before the value's field, the same order as on screen.
            addField(unit);
        } else {
            field->attachTo(fields);
        }
        addField(field);
        rowKeys_.push_back(keyOf(row));
    }
    // New labels and fields are made without colours or font, so the view's own are set again once
    // the rows are in place.
    backgroundColorIndex(backgroundColorIndex());
    foregroundColorIndex(foregroundColorIndex());
    font(font());
}

CXField* LabeledFieldsView::centredValueField(PTabVG* owner) {
    CXField* f = CXField::new_();
    f->centerJustify();
    f->borderWidth(2);
    f->dependentMessage(owner, Selector("setModified"));
    return f;
}

// The model is replaced only when it differs, but the repaint is unconditional, because the same
// value object may hold new contents. A null value leaves the field read-only whatever the caller
// asks.
void LabeledFieldsView::bind(View* field, Object* value, bool editable) {
    if (!field) return;
    if (field->model() != value) field->model(value);
    if (value && editable)
        field->enableEditing();
    else
        field->disableEditing();
    field->repaint();
}

// The texts one per line; the lines accepted replace them, and the fields' edit is told.
LabeledFieldsView* LabeledFieldsView::editLinesOf(Object* button) {
    auto* b = static_cast<View*>(button);
    const std::vector<Row> all = rows();
    // Searches for the row whose field is this button; a button that matches no current row ends
    // the call with nothing changed.
    int row = 0;
    while (row < static_cast<int>(all.size()) && rowField(row) != b) ++row;
    if (row == static_cast<int>(all.size())) return this;
    auto* texts = dynamic_cast<CString*>(valueOf(all[static_cast<std::size_t>(row)]));
    if (!texts) return this;
    const std::string title = labelAt(row);
    std::vector<std::string> lines;
    // A value with no dimensions is offered as an empty list rather than read as an array.
    for (std::int32_t i = 0; texts->numDims() > 0 && i < texts->curNumElements(); ++i) lines.emplace_back(texts->strAt(&i));
    // The box's place is the point just under the button's lower left corner.
    const PackedPoint below = b->screenOrigin() + PackedPoint(0, static_cast<std::int16_t>(b->outsideHeight()));
    const auto edited = editLinesInBox(title.c_str(), lines, [&](PackedPoint) { return below; });
    if (!edited) return this;
    // Nothing is touched until the box is accepted. The value is then made a one-dimensional array
    // of no elements and filled line by line, so accepting an empty list leaves an empty array.
    texts->numDims(1);
    texts->curNumElements(0);
    for (const std::string& line : *edited) texts->appendStr(line.c_str());
    msgSend(this, Selector("setModified"));
    return this;
}

void LabeledFieldsView::refresh() {
    NPortDevice* m = device();
    if (!m || !column(values)) return;
    const std::vector<Row> wanted = rows();
    const std::size_t from = firstChangedRow(wanted);
    const bool rebuilt = from <= wanted.size();
    // Must be read before build, which fills rowKeys_.
    const bool hadRows = !rowKeys_.empty();
    if (rebuilt) build(wanted, from);
    if (const char* text = footnote()) {
        if (!note()) {
            StringView* line = StringView::new_();
            line->centerJustify();
            line->attachTo(this);
            line->font(font());
            line->foregroundColorIndex(foregroundColorIndex());
        }
        if (!same(note()->str(), text)) note()->str(text);
    }
    const bool locked = lockedByRun();
    for (int i = 0; i < static_cast<int>(wanted.size()); ++i) {
        const Row& row = wanted[static_cast<std::size_t>(i)];
        const bool editable = !locked && rowEnabled(row);
        Container* value = valueOf(row);
        if (row.field == Field::lines) {
            // The button shows no value: it edits the texts in a box of their own.
            View* b = rowField(i);
            value && editable && !m->inputTagged(row.component) ? b->enableEditing() : b->disableEditing();
        } else {
            bind(rowField(i), value, editable && !m->inputTagged(row.component));
        }
        // The unit is a value in its own right: it is looked up through a temporary row carrying
        // its name, and an input feeding the unit locks only the unit's field, not the value's.
        if (row.unit) bind(unitFieldAt(i), valueOf({row.unit}), editable && !m->inputTagged(row.unit));
        auto* label = static_cast<StringView*>(labeledfieldsviewSubViewAt(column(labels), i));
        const std::string text = labelOf(row, value);
        if (!same(label->str(), text.c_str())) label->str(text.c_str());
    }
    if (!rebuilt) return;
    // Layout comes after the label texts are set, since the labels of new rows are still blank
    // when build returns.
    reLayout();
    // Rows that come and go with a setting take the frame to the size that shows them.
    auto* frame = dynamic_cast<DevCarrier*>(superView());
    // The first build leaves the frame's size alone, as does a rebuild while the host is running.
    if (hadRows && frame && frame->clientView() == this && !toolkitHost().isRunning()) frame->clientViewExtent(defaultExtent());
}

// The kinds that share this view name their three settings their own way.
std::vector<LabeledFieldsView::Row> PFromThru::rows() {
    static const std::vector<std::vector<Row>> forms = {
        {{"From"}, {"Thru"}, {"Step"}},
        {{"From"}, {"Thru"}, {"/Dec"}},
        {{"Frequency (Hz)"}, {"Duration (sec)"}, {"Volume (0-100)"}},
    };
    NPortDevice* m = device();
    // The first two forms share From and Thru, so only the third name tells the forms apart. A
    // device with a /Dec component gets the second form; no device or no match gives no rows.
    for (const std::vector<Row>& form : forms)
        if (m && m->componentNamed(form[2].component)) return form;
    return {};
}

// Code uses the default field type, so its text is an expression, while Message is taken as typed.
std::vector<LabeledFieldsView::Row> PRaiseError::rows() { return {{"Code"}, {"Message", Field::text}}; }

}  // namespace qel
