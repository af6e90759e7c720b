/*
 * Describes the Input dialog's settings as rows for the base view and adds a Properties page whose
 * fields are remembered in page_ between building and applying. The constraint is the exception
 * among the rows: it has no property name, so valueOf supplies the object's own expression for it.
 */
#include "editor/pinputdlg.h"

#include <cstring>

#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/labelledgroup.h"
#include "editor/propdlg.h"
#include "toolkit/editview.h"
#include "expr/symbolicexpr.h"
#include "kinds/inputdlg.h"
#include "runtime/classrecord.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/titledvg.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(PInputDlg, nullptr);

namespace {

constexpr const char* constraintRow = "Value Constraint";

}  // namespace

std::vector<PropertyFieldsView::Setting> PInputDlg::settings() {
    return {{"prompt", "Prompt", Field::text, "Prompt/Label"},
            {"initialValue", "Default Value", Field::text, "Default Value"},
            {nullptr, constraintRow, Field::expression, "Value Constraint"},
            {"vErrorMessage", "Error Message", Field::text, "Error Message"}};
}

InputDlg* PInputDlg::inputModel() const { return dynamic_cast<InputDlg*>(device()); }

Container* PInputDlg::valueOf(const Row& row) {
    InputDlg* m = inputModel();
    // The row is recognised by its label, so settings() and this test must share constraintRow.
    if (m && std::strcmp(row.component, constraintRow) == 0) return m->valueConstraint();
    return super::valueOf(row);
}

ViewGroup* PInputDlg::privateMainVG() {
    InputDlg* m = inputModel();
    if (!m) return nullptr;
    const auto [page, row, left] = createPopupColumns();
    createTimeoutVG()->attachTo(left);
    TitledVG* field = addTitledGroup("Input Field Attributes", left);
    page_.masking = addBox<CheckBox>("Password Masking Enabled", m->secureInput(), field);
    page_.width = newIntegerField(m->fieldWidth32(), 4);
    addLabelledRow("Minimum Number of Displayed Characters:", page_.width, field);
    // Both button labels are plain text fields, read back through PropDlg::textOf.
    LabelledGroup labels(row, "Button Labels", -1);
    page_.okText = labels.add("OK:", PropDlg::newTextField(m->okText(), 11));
    page_.cancelText = labels.add("Cancel:", PropDlg::newTextField(m->cancelText(), 11));
    return page;
}

void PInputDlg::setPrivateMain(ViewGroup* page) {
    InputDlg* m = inputModel();
    super::setPrivateMain(page);
    // A null masking box means no page was built or it was cancelled; the remaining fields are
    // then null too and must not be read.
    if (!m || !page_.masking) return;
    m->secureInput(page_.masking->isActive());
    m->fieldWidth32(static_cast<Container*>(page_.width->model())->longValue());
    m->okText(PropDlg::textOf(page_.okText));
    m->cancelText(PropDlg::textOf(page_.cancelText));
}

PTabVG* PInputDlg::cancelledPropertiesFrom(PropDlg* dialog) {
    // Cleared first, so no pointer to a field of the cancelled page is kept.
    page_ = {};
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
