#include "editor/labeledfieldsview.h"

#include "editor/cxfield.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(LabeledFieldsView, nullptr, QEL_METHOD("setModified", &LabeledFieldsView::setModified));
QEL_DEFINE_CLASS(PFromThru, nullptr);
QEL_DEFINE_CLASS(PRaiseError, nullptr);

namespace {

constexpr int labels = 0;
constexpr int values = 1;

}  // namespace

// Built once the model is known: the rows are the model's.
void LabeledFieldsView::install() {
    makeHorizontal();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    ViewGroup* left = ViewGroup::vertical()->edge(false)->canStretchX(false)->leftJustify();
    ViewGroup* right = ViewGroup::vertical()->edge(false);
    left->attachTo(this);
    right->attachTo(this);
}

ViewGroup* LabeledFieldsView::column(int k) const {
    return subViews() && subViews()->size() > k ? dynamic_cast<ViewGroup*>(subViews()->at(k)) : nullptr;
}

HomoField* LabeledFieldsView::fieldAt(int row) const {
    ViewGroup* fields = column(values);
    if (!fields || !fields->subViews() || row < 0 || row >= fields->subViews()->size()) return nullptr;
    return dynamic_cast<HomoField*>(fields->subViews()->at(row));
}

std::string LabeledFieldsView::labelAt(int row) const {
    ViewGroup* texts = column(labels);
    if (!texts || !texts->subViews() || row < 0 || row >= texts->subViews()->size()) return {};
    const char* s = static_cast<StringView*>(texts->subViews()->at(row))->str();
    return s ? s : "";
}

void LabeledFieldsView::refresh() {
    NPortDevice* m = device();
    ViewGroup* texts = column(labels);
    ViewGroup* fields = column(values);
    if (!m || !texts || !fields) return;
    const std::vector<Row> wanted = rows();
    if (!fields->subViews() || fields->subViews()->size() != static_cast<int>(wanted.size())) {
        for (const Row& row : wanted) {
            StringView* label = StringView::new_();
            label->str(row.component);
            label->attachTo(texts);
            GenField* field = row.evaluated ? CXField::new_() : GenField::new_();
            field->borderWidth(2);
            field->dependentMessage(this, Selector("setModified"));
            field->attachTo(fields);
            if (!this->fields()) createFieldList();
            addField(field);
        }
        backgroundColorIndex(backgroundColorIndex());
        foregroundColorIndex(foregroundColorIndex());
        font(font());
        reLayout();
    }
    const bool locked = lockedByRun();
    for (int i = 0; i < static_cast<int>(wanted.size()); ++i) {
        HomoField* field = fieldAt(i);
        Container* value = m->componentNamed(wanted[static_cast<std::size_t>(i)].component);
        if (field->model() != value) field->model(value);
        if (value && !locked && !m->inputTagged(wanted[static_cast<std::size_t>(i)].component))
            field->enableEditing();
        else
            field->disableEditing();
        field->repaint();
    }
}

// The kinds that share this view name their three settings their own way.
std::vector<LabeledFieldsView::Row> PFromThru::rows() {
    static const std::vector<std::vector<Row>> forms = {
        {{"From", true}, {"Thru", true}, {"Step", true}},
        {{"From", true}, {"Thru", true}, {"/Dec", true}},
        {{"Frequency (Hz)", true}, {"Duration (sec)", true}, {"Volume (0-100)", true}},
    };
    NPortDevice* m = device();
    for (const std::vector<Row>& form : forms)
        if (m && m->componentNamed(form[2].component)) return form;
    return {};
}

std::vector<LabeledFieldsView::Row> PRaiseError::rows() { return {{"Code", true}, {"Message", false}}; }

}  // namespace qel
