// The dialogs of a click on a component field: the value (Shift-click), the list of a
// DISCRETE field's values, and the text or file of an INPUT field.

#include <strings.h>

#include <string>
#include <vector>

#include "editor/compfield.h"
#include "editor/filedlg.h"
#include "editor/genfield.h"
#include "editor/listdlg.h"
#include "instio/actiondisplay.h"
#include "instio/cidformat.h"
#include "instio/cidimage.h"
#include "instio/driver.h"
#include "kinds/statevec.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stdcursors.h"
#include "toolkit/stringview.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

namespace {

// The wait cursor taken off while a text or file dialog runs, put back however it ends.
class CursorLifted {
public:
    // The driver is kept from here so that the destructor pushes the cursor onto the same driver
    // it was popped from, even if currentDispDriver changes while the dialog runs. With no display
    // open, both steps do nothing.
    CursorLifted() : driver_(currentDispDriver) {
        if (driver_) driver_->popCursor();
    }
    ~CursorLifted() {
        if (driver_) driver_->pushCursor(stdCursors[waitCursor]);
    }
    // A copy would push the wait cursor a second time for a single pop.
    CursorLifted(const CursorLifted&) = delete;
    CursorLifted& operator=(const CursorLifted&) = delete;

private:
    DispDriver* driver_;
};

bool sameIgnoringCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Keeps the low 16 bits and reads them as signed, so a number out of range wraps: 65535 becomes -1
// and 65537 becomes 1.
std::int16_t low16(std::int32_t n) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(n & 0xFFFF)); }

}  // namespace

// Builds a new box on each call and leaves dialog_ alone, so a dialog kept there is not disturbed.
// The result of edit() is ignored because the box only shows the value and has nothing to write
// back.
void CompField::showValue() {
    Owned<DlgBox> box(DlgBox::new_());
    box->title(("Value for " + compName()).c_str());
    StringView* text = StringView::new_();
    text->str(formattedStrAt(0, true));
    text->centerJustify();
    box->addField(text);
    box->addOKButton();
    box->setDefaultExtent();
    box->outsideOrigin(bottomCenter());
    box->edit();
}

// Lists only the values the image offers for this component and turns the chosen row back into a
// value index. Cancelling returns before setModified(), so the state vector stays as it was.
void CompField::chooseFromList() {
    if (kind() != cid::kDiscreteSelector) raiseNamed(this, NamedError::listOfNonDiscrete);
    StateVec* o = stateVector_;
    const int comp = component();
    const CidImage& image = o->driver()->image();
    // The list is built anew on each call, since its rows and its Query button come from the
    // image; the old dialog goes first.
    if (dialog_) dialog_ = static_cast<DlgBox*>(dialog_->free());
    ListDlg* list = ListDlg::new_();
    dialog_ = list;
    list->title(("Discrete component " + compName()).c_str());
    const std::vector<bool> offered = image.valuesOffered(comp);
    // Maps a row to its value index. If values 0 and 2 are offered but 1 is not, this holds {0,
    // 2}, and row 1 means value 2.
    std::vector<int> listed;
    for (int i = 0; i < static_cast<int>(offered.size()); ++i) {
        if (!offered[static_cast<std::size_t>(i)]) continue;
        list->addStr(labelAt(i).c_str());
        listed.push_back(i);
    }
    const int current = shortValue();
    // Falls back to the first offered value when the current one is not in the list; -1 means an
    // empty list with nothing to preselect.
    int preselected = listed.empty() ? -1 : listed.front();
    for (const int i : listed)
        if (i == current) preselected = i;
    list->outsideOrigin(bottomCenter());
    if (cidU16(image.record(comp).data() + cid::component::kGetList)) list->addButton("Query");
    list->setDefaultExtent();
    if (preselected >= 0) list->str(labelAt(preselected).c_str());
    if (!list->edit()) return;
    // Runs before the Query test, so a query marks the state vector modified too.
    o->setModified();
    if (list->selectedButton() == queryButton) {
        change([&] { o->getOrd(comp); });
        return;
    }
    const int at = list->selectedStrOffset();
    // A negative row must not reach the lookup below, which tests only the upper bound.
    if (at < 0) errNumberWithStrStrStr(405, "Value", "in list", "");
    const int index = at < static_cast<int>(listed.size()) ? listed[static_cast<std::size_t>(at)] : -1;
    if (index < 0 || index >= static_cast<int>(offered.size())) raiseNamed(this, NamedError::badEnumValue, index);
    change([&] { o->setOrdRealValue(comp, index); });
}

// Runs a file or a string dialog, then converts the text by the component's type. The dialog stays
// in dialog_ between calls, so later calls only refresh its text and place.
void CompField::editText() {
    StateVec* o = stateVector_;
    const int comp = component();
    const bool fileSelect = style() == styleFileSelect;
    std::string text;
    {
        // This scope closes before the value is set, so the wait cursor is back for that step; the
        // returns on Cancel restore it as well.
        CursorLifted lifted;
        text = formattedStrAt(0);
        if (fileSelect) {
            // "dat" is only the first filter. A current name such as "wave.txt" changes it to
            // "txt", and a name without a dot keeps the filter already set.
            if (!dialog_) {
                FileDlg* made = FileDlg::new_();
                made->extensionFilter("dat");
                dialog_ = made;
            }
            auto* files = static_cast<FileDlg*>(dialog_);
            if (const std::size_t dot = text.rfind('.'); dot != std::string::npos)
                files->extensionFilter(text.substr(dot + 1).c_str());
            files->title(compName().c_str());
            files->setDefaultExtent();
            if (currentDispDriver) files->centerWithin(currentDispDriver);
            files->str(text.c_str());
            if (!files->edit()) return;
            text = files->str() ? files->str() : "";
        } else {
            if (!dialog_) {
                dialog_ = DlgBox::new_();
                dialog_->title(("String Component " + compName()).c_str());
                entry_ = GenField::new_();
                entry_->fieldWidth(20);
                dialog_->addField(entry_);
                dialog_->addOKButton();
                dialog_->addCancelButton();
                dialog_->initialFocusField(entry_);
            }
            entry_->str(text.c_str());
            entry_->setDefaultExtent();
            dialog_->setDefaultExtent();
            dialog_->outsideOrigin(bottomCenter());
            if (!dialog_->edit()) return;
            text = entry_->str() ? entry_->str() : "";
        }
    }
    o->setModified();
    const std::uint8_t type = o->driver()->image().componentType(comp);
    // The words are tested before the number conversion, and only for typed text, so a chosen file
    // called "auto" is not taken as the action. An Int16 entry wraps through low16: 70000 is
    // stored as 4464.
    change([&] {
        if (type == cid::kContinuous && !fileSelect && sameIgnoringCase(text, "auto"))
            o->setOrdRealValue(comp, actionAuto);
        else if (type == cid::kContinuous && !fileSelect && sameIgnoringCase(text, "infinite"))
            o->setOrdRealValue(comp, actionInfinite);
        else if (type == cid::kInteger)
            o->setOrdRealValue(comp, low16(LongInt::deformatLongInt(text.c_str())));
        else if (type == cid::kContinuous)
            o->setOrdRealValue(comp, Real::deformatReal(text.c_str()));
        else if (type == cid::kString)
            o->setOrdStrValue(comp, text.c_str());
        else
            raiseNamed(this, NamedError::inputWidgetType, type);
    });
}

}  // namespace qel
