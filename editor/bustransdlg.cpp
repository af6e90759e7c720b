#include "editor/bustransdlg.h"

#include <algorithm>
#include <string>

#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/transdlg.h"
#include "instio/vxidriver.h"
#include "kinds/intftrans.h"
#include "kinds/mintftrans.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(BusTransDlg, nullptr);

namespace {

BusTransDlg*& sharedBusDialog() {
    static BusTransDlg* dialog = nullptr;
    return dialog;
}

// The field offers the choices; entries are replaced only when they differ, so that a
// field keeps its list from one edit to the next on the same kind of interface.
void bustransdlgOffer(Enum* shown, EnumField* field, const IntfTransChoices& choices) {
    bool same = shown && shown->numEnumPairs() == static_cast<int>(choices.size());
    for (std::size_t i = 0; same && i < choices.size(); ++i)
        same = std::string(shown->enumStrAt(int(i))) == choices[i].label &&
               shown->enumOrdinalAt(int(i)) == choices[i].value;
    if (same) return;
    if (shown) shown->freeEnumPairs();
    for (const IntfTransChoice& c : choices) field->addEnumStrValue(c.label, c.value);
}

template <class Field>
Field* bustransdlgChoice(const char* name, const IntfTransChoices& choices) {
    Field* f = Field::new_();
    f->name(name);
    for (const IntfTransChoice& c : choices) f->addEnumStrValue(c.label, c.value);
    return f;
}

EnumField* bustransdlgCentred(const char* name) {
    EnumField* f = EnumField::new_();
    f->name(name);
    f->centerJustify();
    return f;
}

// An empty field answers 0.
template <class Field>
std::int16_t bustransdlgShown(const Field* f) {
    const Enum* e = f->enumModel();
    return e && e->numEnumPairs() > 0 ? static_cast<std::int16_t>(f->enumValue()) : 0;
}

// A value the field has no entry for shows its first entry.
template <class Field>
void bustransdlgShow(Field* f, std::int16_t value) {
    const Enum* e = f->enumModel();
    if (!e || e->numEnumPairs() == 0) return;
    const std::int32_t shown = e->containsEnumOrdinal(value) ? value : e->enumOrdinalAt(0);
    if (f->enumValue() != shown) f->enumValue(shown);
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
    action_ = bustransdlgCentred("I/O Action");
    sendOperation_ = bustransdlgCentred("I/O Send Command");
    message_ = bustransdlgCentred("I/O Send Message");
    command_ = bustransdlgCentred("I/O Execute Command");
    triggerLine_ = bustransdlgChoice<EnumCycField>("Trigger Type", IntfTransDialogValues::triggerLines());
    triggerMode_ = bustransdlgChoice<EnumCycField>("Trigger Mode", IntfTransDialogValues::triggerModes());
    argument_ = GenField::new_();
    argument_->fieldWidth(10);
    eoi_ = bustransdlgChoice<EnumCycField>("EOI Control", IntfTransDialogValues::eoiChoices());
    for (View* follows : std::initializer_list<View*>{action_, sendOperation_, command_, argument_, triggerLine_,
                                                      triggerMode_})
        initEditFieldDependent(follows, true);
    initEditFieldDependent(message_, false);
    initEditFieldDependent(eoi_, false);
}

Object* BusTransDlg::free() {
    clearLines();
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
    bustransdlgOffer(action_->enumModel(), action_, record_.actions());
    bustransdlgOffer(sendOperation_->enumModel(), sendOperation_, record_.sendOperations());
    bustransdlgOffer(command_->enumModel(), command_, record_.executeCommands());
    bustransdlgOffer(message_->enumModel(), message_, record_.busMessages());
    bustransdlgShow(action_, record_.action);
    bustransdlgShow(sendOperation_, record_.sendOperation);
    bustransdlgShow(command_, record_.executeCommand);
    // A line's PPC or PPU has no entry: the field shows the first message, and the line
    // keeps its own until another is chosen.
    bustransdlgShow(message_, record_.busMessage);
    messageShown_ = bustransdlgShown(message_);
    bustransdlgShow(triggerLine_, record_.triggerLine);
    bustransdlgShow(triggerMode_, record_.triggerMode);
    bustransdlgShow(eoi_, record_.eoi);
    argument_->str(record_.argument.c_str());
}

void BusTransDlg::pull() {
    record_.action = bustransdlgShown(action_);
    record_.sendOperation = bustransdlgShown(sendOperation_);
    record_.executeCommand = bustransdlgShown(command_);
    if (bustransdlgShown(message_) != messageShown_) record_.busMessage = bustransdlgShown(message_);
    record_.triggerLine = bustransdlgShown(triggerLine_);
    record_.triggerMode = bustransdlgShown(triggerMode_);
    record_.eoi = bustransdlgShown(eoi_);
    const char* typed = argument_->str();
    record_.argument = typed ? typed : "";
}

// ---- The row

int BusTransDlg::myLeftEdge() { return lineArea()->outsideOrigin().x(); }

void BusTransDlg::updateDialog() {
    if (!owner_) return;
    pull();
    Line row{{action_}};
    if (record_.action == IntfTrans::Execute) {
        row.push_back({command_, true});
        if (record_.executeCommand == IntfTrans::Trigger && record_.lists == IntfTransDialogValues::Lists::vxi) {
            row.push_back({triggerLine_, true});
            if (record_.triggerLine != VXIDriver::All) row.push_back({argument_, true});
            row.push_back({triggerMode_, true});
        } else if (record_.executeCommand == IntfTrans::PassControl) {
            row.push_back({argument_, true});
        }
    } else {
        row.push_back({sendOperation_, true});
        switch (record_.sendOperation) {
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
    beginLayout(lineHeight());
    placeLines({row});
    checkFields();
}

std::string BusTransDlg::invalidNames() const {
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

void BusTransDlg::prepare(MIntfTrans* object, int busType, int index) {
    record_ = IntfTransDialogValues();
    record_.lists = IntfTransDialogValues::listsFor(busType);
    owner_ = object;
    clearLines();
    object->getTransAt(record_, index);
    push();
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
                pull();
                object->putTransAt(record_, index);
            }
        },
        [&](int) {
            owner_ = nullptr;
            propagateError();
        });
    owner_ = nullptr;
    return answer;
}

void BusTransDlg::printAt(MIntfTrans* object, int busType, int index, PrintLayout* layout) {
    const std::string caption = "Transaction Name: " + std::string(object->name() ? object->name() : "") +
                                ", Transaction Number: " + std::to_string(index + 1);
    printUnderCaption(caption, layout, [&] { prepare(object, busType, index); }, [&] { owner_ = nullptr; });
}

}  // namespace qel
