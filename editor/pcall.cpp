#include "editor/pcall.h"

#include <string>

#include "editor/genfield.h"
#include "expr/symbolicexpr.h"
#include "kinds/callfunc.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/menuview.h"
#include "toolkit/stringview.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(PCall, nullptr, QEL_METHOD("setFuncName:element:", &PCall::setFuncName),
                 QEL_METHOD("canConfigurePinout", &PCall::canConfigurePinout),
                 QEL_METHOD("configurePinout", &PCall::configurePinout));

namespace {

Call* callOf(NPortDevice* d) { return dynamic_cast<Call*>(d); }

const char* const callMenu = R"menu(
("Configure &Pinout" [visibleWhen canConfigurePinout] [desc "Configures the input and output pins as defined by the called function"] configurePinout)
)menu";

}  // namespace

void PCall::install() {
    makeVertical();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    StringView* label = StringView::new_();
    label->str("Function Name");
    label->attachTo(this);
    GenField* field = GenField::new_();
    field->privateModel(CString::new_());
    field->borderWidth(2);
    field->dependentMessage(this, Selector("setFuncName:element:"));
    attachField(field);
}

GenField* PCall::nameField() const {
    return subViews() && subViews()->size() > 1 ? dynamic_cast<GenField*>(subViews()->at(1)) : nullptr;
}

PCall* PCall::setFuncName(Object* text, int) {
    Call* call = callOf(device());
    auto* typed = dynamic_cast<Container*>(text);
    if (!call || !typed) return this;
    const std::string name = typed->str() ? typed->str() : "";
    if (!SymbolicExpr::isValidDotNameIsIO(name.c_str(), false)) {
        refresh();
        call->errorNumberWithStr(629, name.c_str());
    }
    call->function(name.c_str());
    call->NPortDevice::name(("Call " + name).c_str());
    call->changed(Change::title);
    call->configurePinout();
    return this;
}

MenuView* PCall::defaultMenu() {
    MenuView* menu = MenuView::new_();
    menu->receiver(this);
    menu->readFromString(callMenu);
    return menu;
}

bool PCall::canConfigurePinout() {
    Call* call = callOf(device());
    return call && !call->isLocked() && !call->isRunning() && !call->isPaused() && call->symFunc();
}

PCall* PCall::configurePinout() {
    if (Call* call = callOf(device())) call->configurePinout();
    return this;
}

// The name shown is the object's, editable unless an input feeds it or a compiled run
// holds the object.
void PCall::refresh() {
    Call* call = callOf(device());
    GenField* field = nameField();
    if (!call || !field) return;
    static_cast<Container*>(field->model())->str(call->function());
    field->repaint();
    const bool fed = call->inputTagged("Function Name") != nullptr;
    call->isLocked() || fed || heldByRun() ? field->disableEditing() : field->enableEditing();
}

}  // namespace qel
