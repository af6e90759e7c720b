/*
 * Six check boxes, kept in one array, hold the print choices, and the yes-or-no queries read them
 * straight from the boxes. A caller runs editWith, which loads four boxes from the preferences and
 * opens the dialog, and asks the queries if it did not get nil. Nothing here writes the choices
 * back to the preferences.
 */
#include "editor/ppconfig.h"

#include "editor/dialogparts.h"
#include "editor/prefdlg.h"
#include "runtime/classrecord.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(PPConfig, nullptr);

namespace {

// Indexes into boxes_, in the order of the labels in initialize: explorer is 3, and labels[3] is
// "Print Program Explorer". Reorder both together.
enum PpconfigBox { subs, objects, indexPage, explorer, cover, ioConfig };

}  // namespace

Object* PPConfig::initialize() {
    super::initialize();
    title("Print Options");
    ViewGroup* fields = ViewGroup::vertical()->edge(true)->leftJustify();
    fields->spaceViewsEqually(false)->stretchViewsToFill(false);
    const char* const labels[] = {"Print Nested UserObjects", "Print Object Views", "Print Header and Index Page",
                                  "Print Program Explorer",   "Print Cover Page",   "Print I/O Configuration"};
    // All boxes start checked except index 1, the object views.
    for (int i = 0; i < 6; ++i) boxes_[i] = addBox<CheckBox>(labels[i], i != objects, fields);
    addField(fields);
    addOKButton();
    addCancelButton();
    return this;
}

// Boxes 0 and 1 are left alone, so they keep their state from the last showing.
PPConfig* PPConfig::showSettings(const PrintPreferences& settings) {
    boxes_[indexPage]->setState(settings.headerPage);
    boxes_[explorer]->setState(settings.programExplorer);
    boxes_[cover]->setState(settings.overviewPage);
    boxes_[ioConfig]->setState(settings.ioConfiguration);
    return this;
}

PPConfig* PPConfig::editWith(const PrintPreferences& settings) {
    showSettings(settings);
    return edit() ? this : nullptr;
}

bool PPConfig::shouldPrintSubs() const { return boxes_[subs]->isActive(); }
bool PPConfig::shouldPrintObjects() const { return boxes_[objects]->isActive(); }
bool PPConfig::shouldPrintIndexPage() const { return boxes_[indexPage]->isActive(); }
// The names cross here: this reads the explorer box, while the settings' overviewPage goes to the
// cover box.
bool PPConfig::shouldPrintProgramOverView() const { return boxes_[explorer]->isActive(); }
bool PPConfig::shouldPrintSummaryPage() const { return boxes_[cover]->isActive(); }
bool PPConfig::shouldPrintIoConfig() const { return boxes_[ioConfig]->isActive(); }

PPConfig* PPConfig::shouldPrintSubs(bool flag) {
    boxes_[subs]->setState(flag);
    return this;
}

PPConfig* PPConfig::shouldPrintObjects(bool flag) {
    boxes_[objects]->setState(flag);
    return this;
}

}  // namespace qel
