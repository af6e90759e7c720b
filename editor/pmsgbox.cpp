/*
 * Presents a message box object as rows of fields and keeps a picture of its symbol beside them.
 * Rows with a property name use the base class to create, load and store their mirror values; the
 * two rows without one are handled here and told apart by their input name. The picture is found
 * again by its position in the view tree, so install and symbolPicture must agree on the layout.
 */
#include "editor/pmsgbox.h"

#include <cstring>

#include "editor/custombuttonsdlg.h"
#include "editor/customsymboldlg.h"
#include "kinds/msgbox.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/pixmapview.h"
#include "toolkit/tabvg.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(PMsgBox, nullptr);

namespace {

constexpr const char* buttonsRow = "Buttons";
constexpr const char* defaultRow = "Default Button";

bool msgboxRowIs(const char* name, const char* row) { return std::strcmp(name, row) == 0; }

}  // namespace

// A null property marks a row that newMirror, load and store treat themselves. The second entry is
// the name they compare, so those two rows must use the shared constants.
std::vector<PropertyFieldsView::Setting> PMsgBox::settings() {
    return {{"message", "Message", Field::text, "Message"},
            {"symbol", "Symbol", Field::choice, "Symbol"},
            {nullptr, buttonsRow, Field::choice, "Buttons"},
            {nullptr, defaultRow, Field::choice, "Default"}};
}

MsgBox* PMsgBox::msgModel() const { return dynamic_cast<MsgBox*>(device()); }

// The picture stands to the right of the fields, so the rows' table keeps its columns.
void PMsgBox::install() {
    // The base class has to install first, since the picture is attached to the table it leaves as
    // the first subview.
    super::install();
    auto* table = static_cast<ViewGroup*>(subViews()->at(0));
    FixedView* square = FixedView::new_();
    square->minimumExtent(PackedPoint(32, 32));
    square->edge(false);
    PixmapView* picture = PixmapView::new_();
    picture->pictureMode(0);
    picture->borderWidth(0);
    picture->attachTo(square);
    square->attachTo(table);
}

// Follows the path install built: table, third entry of the table, first view inside that. A
// missing or different view at a step gives null, which lets refresh run when there is no picture.
PixmapView* PMsgBox::symbolPicture() const {
    auto* table = subViews() && subViews()->size() > 0 ? dynamic_cast<ViewGroup*>(subViews()->at(0)) : nullptr;
    auto* square = table && table->subViews() && table->subViews()->size() > 2
                       ? dynamic_cast<FixedView*>(table->subViews()->at(2))
                       : nullptr;
    return square && square->subViews() && square->subViews()->size() > 0
               ? dynamic_cast<PixmapView*>(square->subViews()->at(0))
               : nullptr;
}

void PMsgBox::refresh() {
    super::refresh();
    MsgBox* m = msgModel();
    PixmapView* picture = symbolPicture();
    if (!m || !picture) return;
    const bool custom = m->iconVal() == MsgBox::customSymbol;
    // The path is held in a named string because file points into its characters until the end of
    // the method.
    const std::string customFile = custom ? m->customFilePath() : "";
    const char* file = custom ? customFile.c_str() : MsgBox::symbolBitmap(m->iconVal());
    const char* now = picture->fileName();
    // Null and empty names count as equal, and an unchanged name ends here, so a refresh does not
    // reload and repaint the same picture.
    if (std::strcmp(now ? now : "", file ? file : "") == 0) return;
    picture->fileNameNoCaution(file && *file ? file : nullptr);
    picture->repaint();
}

// The buttons fix the outputs a compiled run follows; the default needs a button.
bool PMsgBox::rowEnabled(const Row& row) {
    MsgBox* m = msgModel();
    if (!m) return false;
    // lockedByRun answers false for the whole view, so the run's hold is applied to this row
    // alone.
    if (msgboxRowIs(row.component, buttonsRow)) return !heldByRun();
    if (msgboxRowIs(row.component, defaultRow)) return m->numButtons() > 0;
    return true;
}

Container* PMsgBox::newMirror(const Setting& s) {
    if (s.property) return super::newMirror(s);
    Enum* e = Enum::new_();
    e->name(s.input);
    return e;
}

void PMsgBox::load(const Setting& s, Container* mirror) {
    MsgBox* m = msgModel();
    if (s.property || !m) {
        super::load(s, mirror);
        return;
    }
    auto* choice = static_cast<Enum*>(mirror);
    // The old choices go first; a repeated load would otherwise list each one twice.
    choice->freeEnumPairs();
    if (msgboxRowIs(s.input, buttonsRow)) {
        // The list ends at the first null text. Each choice's value is its index, the same number
        // store later passes to buttons.
        for (std::int32_t i = 0; const char* text = MsgBox::buttonsTextOf(i); ++i) choice->addEnumStrValue(text, i);
        choice->enumValue(m->buttons());
    } else {
        std::int32_t n = 0;
        // Empty labels are skipped and n counts only those added: labels "Retry", "Cancel" and ""
        // give the choices 0 and 1. With no label at all, no default is selected.
        for (int i = 0; i < 3; ++i)
            if (!m->buttonLabel(i).empty()) choice->addEnumStrValue(m->buttonLabel(i).c_str(), n++);
        if (n > 0) choice->enumValue(m->bdefault());
    }
    choice->changed();
}

void PMsgBox::store(const Setting& s, Container* mirror) {
    MsgBox* m = msgModel();
    // A custom symbol is chosen in a dialog of its own; during a run the object refuses it.
    if (m && s.property && msgboxRowIs(s.property, "symbol") && mirror->longValue() == MsgBox::customSymbol &&
        m->iconVal() != MsgBox::customSymbol && !m->isRunning()) {
        // Cancelled, the field shows the symbol kept once the edit is done.
        CustomSymbolDlg::customSymbolDlg(m);
        return;
    }
    if (s.property || !m) {
        super::store(s, mirror);
        return;
    }
    // The custom set opens its own dialog instead of being stored as a number; other choices go
    // straight to the object.
    if (msgboxRowIs(s.input, buttonsRow) && mirror->longValue() == MsgBox::customSet)
        CustomButtonsDlg::customDlg(m);
    else if (msgboxRowIs(s.input, buttonsRow))
        m->buttons(mirror->longValue());
    else
        m->bdefault(mirror->longValue());
}

}  // namespace qel
