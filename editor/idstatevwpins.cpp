// Pins added by clicking a component on the Panel Driver's panel.

#include "editor/compfield.h"
#include "editor/idpanel.h"
#include "editor/idstatevw.h"
#include "editor/listdlg.h"
#include "toolkit/pushedcursor.h"
#include "editor/xyfield.h"
#include "instio/cidformat.h"
#include "instio/driver.h"
#include "kinds/statevec.h"
#include "model/terminal.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/statusbar.h"

namespace qel {

namespace ctl = cid::control;

// Waits for a click, turns its position into a component or trace name and appends one input, or
// one or more outputs, of that name to the driver object.
void IdStateVw::addFieldPin(bool input) {
    if (DispDriver* d = currentDispDriver) {
        PushedCursor cursor(runCursor);
        StatusBar::displayImportantStr(input ? "Select component field for input terminal"
                                             : "Select component field for output terminal");
        d->setModalBehavior();
        // The handler clears the error, so an escape during the wait still reaches the two calls
        // below. Without clearModalBehavior the display would stay modal.
        escGuard(
            [] {
                // Waits for the press and then the release, so that the whole click is used up
                // here.
                Sensor::waitButton();
                Sensor::waitNoButton();
            },
            [](int) { errClear(); });
        StatusBar::displayReady();
        d->clearModalBehavior();
    }
    const std::string name = findComponentAt(currentEvent.position, input);
    StateVec* o = object();
    // An empty name means that the user cancelled the choice of a trace.
    if (name.empty() || !o) return;
    if (input) {
        // Pins are numbered from 1, so the count plus one is the place after the last.
        const auto n = static_cast<std::int16_t>(o->numDataInputs() + 1);
        o->addDataInputAt(name.c_str(), n);
        o->changedAt(Change::inputAdded, n);
    } else {
        auto n = static_cast<std::int16_t>(o->numDataOutputs() + 1);
        // One name can stand for several outputs. With 2 outputs present and 3 names returned, the
        // new pins are 3, 4 and 5; a null list adds none.
        Owned<StrArray> added(o->outputsToAddForName(name.c_str()));
        for (int i = 0; added && i < added->size(); ++i, ++n) {
            o->addDataOutputAt(added->strAt(i), n);
            o->changedAt(Change::outputAdded, n);
        }
    }
    o->setModified();
    // The set of pins has changed, so what was compiled for the old set no longer fits.
    o->uncompile();
}

std::string IdStateVw::findComponentAt(PackedPoint p, bool input) {
    View* w = mainPanel_ ? mainPanel_->findWidgetAt(p) : nullptr;
    if (!w) errorNumberWithStr(312, "valid component");
    if (auto* field = dynamic_cast<CompField*>(w)) {
        const std::span<const std::uint8_t> rec = record(field->widgetOrd());
        const int comp = cidI16(rec.data() + ctl::kComponent);
        const bool readOnlyKind = rec[ctl::kType] == cid::kDisplay || rec[ctl::kType] == cid::kXyGraph;
        // An input pin writes to the component, so one behind a display-only widget needs a set
        // list. The other kinds of widget are accepted without this test.
        if (input && readOnlyKind && !cidI16(record(comp).data() + cid::component::kSetList)) {
            addErrorInfo("Component has no SET ACTIONS");
            errorNumberWithStrWithStr(315, field->compName().c_str(), "for input");
        }
        return field->compName();
    }
    auto* xy = dynamic_cast<XYField*>(w);
    if (!xy) errorNumberWithStr(312, "valid component");
    // A graph has no single component, so the click resolves to one of its traces.
    return chooseTrace(xy->traceWidgetListForInput(input), input);
}

// Asks only when there is a real choice: a lone trace, or the only one left after dropping those
// that already have a terminal, is returned without a dialog.
std::string IdStateVw::chooseTrace(const std::vector<std::string>& traces, bool input) {
    const auto noTraces = [&] {
        addErrorInfo("No traces in XY to be added");
        errorNumberWithStrWithStr(315, "", "");
    };
    if (traces.empty()) noTraces();
    if (traces.size() == 1) return traces.front();
    StateVec* o = object();
    Owned<ListDlg> dialog(ListDlg::new_());
    dialog->title(input ? "Select XY Trace to add for input" : "Select XY Trace to add for output");
    std::vector<std::string> offered;
    for (const std::string& name : traces) {
        bool taken = input ? o->inputTagged(name.c_str()) != nullptr : o->outputTagged(name.c_str()) != nullptr;
        // As an output, a trace may expand to several names, and it counts as taken as soon as one
        // of them is already an output.
        if (!input && !taken) {
            Owned<StrArray> rows(o->outputsToAddForName(name.c_str()));
            for (int i = 0; rows && rows->size() > 1 && i < rows->size(); ++i)
                taken = taken || o->outputTagged(rows->strAt(i)) != nullptr;
        }
        if (taken) continue;
        dialog->addStr(name.c_str());
        offered.push_back(name);
    }
    if (offered.empty()) noTraces();
    if (offered.size() == 1) return offered.front();
    dialog->str(offered.front().c_str());
    dialog->setDefaultExtent();
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    // Cancel or a missing text gives an empty name, on which addFieldPin adds nothing.
    if (!dialog->edit() || !dialog->str()) return {};
    return dialog->str();
}

}  // namespace qel
