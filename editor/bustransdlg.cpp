/*
 * Edits or prints one line of an MIntfTrans object through a single shared dialog. prepare loads
 * the line into record_, push hands the record's lists and argument to the fields, and
 * updateDialog picks the fields of the row from the record's choices. An accepted edit goes back
 * to the object through putTransAt; otherwise nothing is written. owner_ is set by prepare and
 * cleared by release, so the two must stay paired, also when an edit ends in an error.
 */
#include "editor/bustransdlg.h"

#include <algorithm>
#include <string>

#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/symexprfield.h"
#include "editor/transdlg.h"
#include "expr/symbolicexpr.h"
#include "instio/vxidriver.h"
#include "kinds/intftrans.h"
#include "kinds/mintftrans.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(BusTransDlg, nullptr);

namespace {

// Returned by reference so that shared can fill the pointer and freeShared can reset it; the next
// call of shared then makes a new dialog.
BusTransDlg*& sharedBusDialog() {
    static BusTransDlg* dialog = nullptr;
    return dialog;
}

// A field is given its model only when it holds another one.
void bustransdlgOffer(View* field, Object* model) {
    if (field->model() != model) field->model(model);
}

EnumField* bustransdlgCentred() {
    EnumField* f = EnumField::new_();
    f->centerJustify();
    return f;
}

}  // namespace

Object* BusTransDlg::initialize() {
    super::initialize();
    build();
    return this;
}

void BusTransDlg::build() {
    title("I/O Bus Transaction");
    removeAllButtons();
    addOKButton();
    addCancelButton();
    action_ = bustransdlgCentred();
    sendOperation_ = bustransdlgCentred();
    message_ = bustransdlgCentred();
    command_ = bustransdlgCentred();
    triggerLine_ = EnumCycField::new_();
    triggerMode_ = EnumCycField::new_();
    argument_ = SymExprField::new_();
    argument_->quiet(true);
    argument_->fieldWidth(10);
    eoi_ = EnumCycField::new_();
    // All eight fields must exist by now, since push reads the model of each.
    push();
    for (View* follows : std::initializer_list<View*>{action_, sendOperation_, command_, argument_, triggerLine_,
                                                      triggerMode_})
        initEditFieldDependent(follows, true);
    // The bus message and the EOI decide neither the row nor the caution, so they differ here from
    // fields such as the action or the argument.
    initEditFieldDependent(message_, false);
    initEditFieldDependent(eoi_, false);
}

Object* BusTransDlg::free() {
    clearLines();
    // A row holds only some of the eight fields, so one that sits in no view has to be freed here.
    // One that still has a super view is passed over.
    for (View* f : std::initializer_list<View*>{action_, sendOperation_, message_, command_, triggerLine_,
                                                triggerMode_, argument_, eoi_})
        if (f && !f->superView()) f->free();
    return super::free();
}

BusTransDlg* BusTransDlg::shared() {
    if (!sharedBusDialog()) sharedBusDialog() = BusTransDlg::new_();
    return sharedBusDialog();
}

void BusTransDlg::freeShared() {
    if (sharedBusDialog()) sharedBusDialog()->free();
    sharedBusDialog() = nullptr;
}

// ---- The record and the fields

void BusTransDlg::push() {
    bustransdlgOffer(action_, record_.action);
    bustransdlgOffer(sendOperation_, record_.sendOperation);
    bustransdlgOffer(command_, record_.executeCommand);
    bustransdlgOffer(message_, record_.busMessage);
    bustransdlgOffer(triggerLine_, record_.triggerLine);
    bustransdlgOffer(triggerMode_, record_.triggerMode);
    bustransdlgOffer(eoi_, record_.eoi);
    bustransdlgOffer(argument_, record_.argument);
}

// ---- The row

int BusTransDlg::myLeftEdge() { return lineArea()->outsideOrigin().x(); }

void BusTransDlg::updateDialog() {
    // Outside an edit or a print-out there is no object, and the row stays as it is.
    if (!owner_) return;
    using R = IntfTransDialogValues;
    Line row{{action_}};
    if (R::chosen(record_.action) == IntfTrans::Execute) {
        row.push_back({command_, true});
        const std::int16_t command = R::chosen(record_.executeCommand);
        // With the VXI lists and one trigger line chosen, the row is action, command, line,
        // argument, mode; with All the argument drops out. With other lists a trigger leaves just
        // action and command.
        if (command == IntfTrans::Trigger && record_.lists() == R::Lists::vxi) {
            row.push_back({triggerLine_, true});
            if (R::chosen(record_.triggerLine) != VXIDriver::All) row.push_back({argument_, true});
            row.push_back({triggerMode_, true});
        } else if (command == IntfTrans::PassControl) {
            row.push_back({argument_, true});
        }
    } else {
        row.push_back({sendOperation_, true});
        switch (R::chosen(record_.sendOperation)) {
        case IntfTrans::Cmd:
        case IntfTrans::Talk:
        case IntfTrans::Listen:
        case IntfTrans::Sec: row.push_back({argument_, true}); break;
        case IntfTrans::Data:
            row.push_back({argument_, true});
            row.push_back({eoi_, true});
            break;
        case IntfTrans::Msg: row.push_back({message_, true}); break;
        default: break;
        }
    }
    // The check comes last because invalidNames asks whether the argument is in the row just
    // placed.
    beginLayout(lineHeight());
    placeLines({row});
    checkFields();
}

std::string BusTransDlg::invalidNames() const {
    // An argument outside the row counts as having no bad names, so text left in it from an
    // earlier choice brings no caution.
    return isPlaced(argument_) ? TransDlg::reservedNamesIn(argument_->str()) : std::string();
}

void BusTransDlg::checkFields() {
    const std::string names = invalidNames();
    if (names.empty()) return;
    addCautionInfo("Change this name before saving this model.");
    addCautionInfo("This device cannot be copied or loaded with this error.");
    cautionWithStr("Invalid use of reserved word(s): %s", names.c_str());
}

// ---- The edit

void BusTransDlg::release() {
    owner_ = nullptr;
    record_.owner(nullptr);
}

void BusTransDlg::prepare(MIntfTrans* object, int busType, int index) {
    // The lists are switched before the line is read, so that the record takes its choices from
    // the lists of this object's interface.
    record_.useLists(IntfTransDialogValues::listsFor(busType));
    owner_ = object;
    record_.owner(object);
    clearLines();
    object->getTransAt(record_, index);
    push();
    // The height allows for the argument even when the first row lacks it, so a later choice can
    // bring it in: heights of 20 and 24 give 24 plus the gap.
    beginLayout(std::max(action_->defaultExtent().y(), argument_->defaultExtent().y()) + smallGap);
    needsResize(true);
    updateDialog();
}

Object* BusTransDlg::editAt(MIntfTrans* object, int busType, int index) {
    Object* answer = nullptr;
    escGuard(
        [&] {
            prepare(object, busType, index);
            initialFocusField(isPlaced(argument_) ? argument_ : nullptr);
            answer = edit();
            if (answer) {
                // A text still being typed goes into the argument first.
                if (argument_->editingActive()) record_.argumentText(argument_->str());
                object->putTransAt(record_, index);
            }
        },
        [&](int) {
            // The error path needs its own release, because propagateError passes the error on and
            // the release after the guard belongs to the normal end.
            release();
            propagateError();
        });
    release();
    return answer;
}

void BusTransDlg::printAt(MIntfTrans* object, int busType, int index, PrintLayout* layout) {
    // Lines are counted from 0 inside and from 1 on paper: index 0 prints as number 1.
    const std::string caption = "Transaction Name: " + std::string(object->name() ? object->name() : "") +
                                ", Transaction Number: " + std::to_string(index + 1);
    printUnderCaption(caption, layout, [&] { prepare(object, busType, index); }, [&] { release(); });
}

}  // namespace qel
