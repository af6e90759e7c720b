/*
 * Edits a list box through two mirror values, a text array for the entries and an enumeration for
 * the default entry, plus a check box for multiple selection. load fills a mirror from the object
 * and store writes it back; the setting's input name tells which of the two is meant. The
 * Properties page extends the base class's pop-up page, and this class's page_ holds just the
 * widgets added here.
 */
#include "editor/pdlistbox.h"

#include <cstring>

#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/labelledgroup.h"
#include "editor/propdlg.h"
#include "toolkit/editview.h"
#include "kinds/dlistbox.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/titledvg.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(PDListBox, nullptr, QEL_METHOD("enableMultiSelection", &PDListBox::enableMultiSelection),
                 QEL_METHOD("disableMultiSelection", &PDListBox::disableMultiSelection));

namespace {

constexpr const char* entriesInput = "List Entries";
constexpr const char* defaultInput = "Default Entry";

bool listboxRowIs(const PropertyFieldsView::Setting& s, const char* name) { return std::strcmp(s.input, name) == 0; }

}  // namespace

std::vector<PropertyFieldsView::Setting> PDListBox::settings() {
    return {{nullptr, entriesInput, Field::lines, "List Entries"},
            {nullptr, defaultInput, Field::choice, "Default Entry"}};
}

DListBox* PDListBox::listModel() const { return dynamic_cast<DListBox*>(device()); }

void PDListBox::install() {
    super::install();
    CheckBox* box = addBox<CheckBox>("Allow Multiple Selections", false, this);
    box->onAction(Block::new_()->receiverSelector(this, "enableMultiSelection"));
    box->offAction(Block::new_()->receiverSelector(this, "disableMultiSelection"));
    addField(box);
}

// Takes the first check box among the direct subviews, so one placed ahead of it would be found
// instead.
CheckBox* PDListBox::multiBox() const {
    for (int i = 0; subViews() && i < subViews()->size(); ++i)
        if (auto* box = dynamic_cast<CheckBox*>(subViews()->at(i))) return box;
    return nullptr;
}

// An unchanged flag returns early. This matters to refresh, which sets the box from the object:
// should that run the box's action, the object is not marked modified.
PDListBox* PDListBox::multiSelection(bool flag) {
    DListBox* m = listModel();
    if (!m || m->multiSelection() == flag) return this;
    m->multiSelection(flag);
    setModified();
    return this;
}

PDListBox* PDListBox::enableMultiSelection() { return multiSelection(true); }
PDListBox* PDListBox::disableMultiSelection() { return multiSelection(false); }

void PDListBox::refresh() {
    super::refresh();
    DListBox* m = listModel();
    CheckBox* box = multiBox();
    if (!m || !box) return;
    if (box->isActive() != m->multiSelection()) box->setState(m->multiSelection());
    // The outputs' shape a compiled run follows is fixed until it ends.
    heldByRun() ? box->disableEditing() : box->enableEditing();
}

// With no entries there is nothing to choose a default from, so that row is off; the other rows
// stay on.
bool PDListBox::rowEnabled(const Row& row) {
    DListBox* m = listModel();
    return std::strcmp(row.component, defaultInput) != 0 || (m && !m->entries().empty());
}

// The entries need a string array and the default a choice list, hence two sorts of mirror. Both
// load and store cast or read the mirror according to this pairing.
Container* PDListBox::newMirror(const Setting& s) {
    Container* c = listboxRowIs(s, entriesInput) ? static_cast<Container*>(CString::new_()) : Enum::new_();
    c->name(s.input);
    return c;
}

void PDListBox::load(const Setting& s, Container* mirror) {
    DListBox* m = listModel();
    if (!m) return;
    if (listboxRowIs(s, entriesInput)) {
        auto* texts = static_cast<CString*>(mirror);
        texts->numDims(1);
        // The mirror may hold entries from an earlier load, and appending without this reset would
        // add to them.
        texts->curNumElements(0);
        for (const std::string& e : m->entries()) texts->appendStr(e.c_str());
        return;
    }
    auto* choice = static_cast<Enum*>(mirror);
    // The choices are rebuilt from the entries, each valued by its position: entries "Red" and
    // "Blue" become Red = 0 and Blue = 1, and a default index of 1 shows Blue. The value is set
    // after the pairs so that it refers to the new list.
    choice->freeEnumPairs();
    for (std::size_t i = 0; i < m->entries().size(); ++i)
        choice->addEnumStrValue(m->entries()[i].c_str(), static_cast<std::int32_t>(i));
    // With no entries the default text itself becomes the sole choice, so the field still has
    // something to show.
    if (m->entries().empty()) choice->addEnumStrValue(m->defaultText(), 0);
    choice->enumValue(m->defaultIndex());
    choice->changed();
}

void PDListBox::store(const Setting& s, Container* mirror) {
    DListBox* m = listModel();
    if (!m) return;
    if (listboxRowIs(s, entriesInput)) {
        std::vector<std::string> texts;
        // strAt takes its index by address, one index for this one-dimensional array.
        for (std::int32_t i = 0; i < mirror->curNumElements(); ++i) texts.emplace_back(mirror->strAt(&i));
        m->entries(std::move(texts));
        return;
    }
    // With no entries the object's default text is left as it was, since the choice shown was made
    // from that text.
    if (!m->entries().empty()) m->defaultText(mirror->str());
}

ViewGroup* PDListBox::privateMainVG() {
    DListBox* m = listModel();
    if (!m) return nullptr;
    // This layout replaces the base class's page. The left column takes the entries and time-out
    // groups, and the button labels go to its right in the row.
    const auto [page, row, left] = createPopupColumns();
    TitledVG* entries = addTitledGroup("List Entries", left);
    page_.shown = newIntegerField(m->numEntriesDisplayed32(), 4);
    addLabelledRow("Maximum Number Displayed:", page_.shown, entries);
    createTimeoutVG()->attachTo(left);
    LabelledGroup labels(row, "Button Labels", -1);
    const char* const texts[4] = {m->okText(), m->cancelText(), m->selectAllText(), m->clearAllText()};
    const char* const names[4] = {"OK:", "Cancel:", "Select All:", "Clear All:"};
    // The positions are fixed: 0 OK, 1 Cancel, 2 Select All, 3 Clear All. The loop below and
    // setPrivateMain both count on them.
    for (int i = 0; i < 4; ++i) page_.labels[i] = labels.add(names[i], PropDlg::newTextField(texts[i], 11));
    // Select All and Clear All only show while several entries may be picked.
    if (!m->multiSelection())
        for (int i = 2; i < 4; ++i) page_.labels[i]->disableEditing();
    return page;
}

void PDListBox::setPrivateMain(ViewGroup* page) {
    DListBox* m = listModel();
    // The base class writes the title and time-out first; it makes its own test for a missing
    // object or page.
    super::setPrivateMain(page);
    if (!m || !page_.shown) return;
    m->numEntriesDisplayed32(static_cast<Container*>(page_.shown->model())->longValue());
    m->okText(PropDlg::textOf(page_.labels[0]));
    m->cancelText(PropDlg::textOf(page_.labels[1]));
    // The last two labels are read back even when their fields were disabled, in which case they
    // return the text they were loaded with.
    m->selectAllText(PropDlg::textOf(page_.labels[2]));
    m->clearAllText(PropDlg::textOf(page_.labels[3]));
}

PTabVG* PDListBox::cancelledPropertiesFrom(PropDlg* dialog) {
    // Clears this class's widgets only; the base class clears its own page_ in the call below.
    page_ = {};
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
