/*
 * Shows a driver's front panel and keeps it in step with a state vector. Attaching the model
 * builds the main panel; further panels are built when the driver first shows them, and
 * panelObjects_ maps widget ordinals to the views built so far. The model's change notices then
 * drive everything: redrawing listed widgets, showing or hiding panels and reporting messages.
 * Freeing the main panel frees the widgets too, so the map only borrows them. A program file
 * stores the names of the visible panels, and reading it shows them again.
 */
#include "editor/idstatevw.h"

#include "editor/compfield.h"
#include "editor/deviceconfigdlg.h"
#include "editor/idbitmap.h"
#include "editor/idcoloralarm.h"
#include "editor/idpanel.h"
#include "toolkit/pushedcursor.h"
#include "editor/xyfield.h"
#include "instio/cidformat.h"
#include "instio/deviceeditor.h"
#include "instio/driver.h"
#include "instio/iodevice.h"
#include "kinds/statevec.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuview.h"

namespace qel {

// The menu texts below call these methods by name, in their actions and visibleWhen conditions, so
// a name changed here must change there too.
QEL_DEFINE_CLASS(IdStateVw, nullptr, QEL_METHOD("config", &IdStateVw::config), QEL_METHOD("sync", &IdStateVw::sync),
                 QEL_METHOD("haveSyncComponent", &IdStateVw::haveSyncComponent),
                 QEL_METHOD("addInputsAllowed", &IdStateVw::addInputsAllowed),
                 QEL_METHOD("addOutputsAllowed", &IdStateVw::addOutputsAllowed),
                 QEL_METHOD("addFieldInput", &IdStateVw::addFieldInput),
                 QEL_METHOD("addFieldOutput", &IdStateVw::addFieldOutput));

namespace ctl = cid::control;

namespace {

const char* const terminalItems = R"menu(
("Add Terminal by Component"
  ("Select &Input Component" [visibleWhen addInputsAllowed] [desc "Adds fields visible on the panel as inputs to a Panel Driver"] addFieldInput)
  ("Select &Output Component" [visibleWhen addOutputsAllowed] [desc "Adds fields visible on the panel as outputs to a Panel Driver"] addFieldOutput))
)menu";

const char* const otherItems = R"menu(
("Show Con&fig..." [desc "Displays the configuration of an instrument"] config)
("S&ync" [visibleWhen haveSyncComponent] [desc "Synchronizes an instrument driver's state to the state of the instrument"] sync)
)menu";

// A message line ends at the first blank this far or further from its start.
constexpr std::size_t messageLineWidth = 33;

}  // namespace

Object* IdStateVw::initialize() {
    super::initialize();
    borderWidth(0);
    // extent places the main panel itself, so the general layout is switched off.
    doLayout(false);
    edgeTopBottomLeftRight(0, 0, 0, 0);
    canStretchX(false);
    canStretchY(false);
    return this;
}

Object* IdStateVw::copy() const {
    Owned<IdStateVw> twin(static_cast<IdStateVw*>(super::copy()));
    twin->mainPanel_ = nullptr;
    // The slots must not point at the original's widgets. They are emptied at the same size, and
    // the copied panel tree then enters its own views.
    twin->panelObjects_.assign(panelObjects_.size(), nullptr);
    if (mainPanel_) {
        twin->mainPanel_ = static_cast<IDPanel*>(mainPanel_->copy());
        twin->mainPanel_->attachTo(twin.get());
        twin->mainPanel_->addWidgetsTo(twin->panelObjects_);
    }
    return twin.release();
}

Object* IdStateVw::free() {
    freePanels();
    return super::free();
}

void IdStateVw::freePanels() {
    // The map is emptied first, so no lookup can return a widget that is being freed.
    panelObjects_.clear();
    if (mainPanel_) mainPanel_->free();
    mainPanel_ = nullptr;
}

StateVec* IdStateVw::object() const { return dynamic_cast<StateVec*>(PTabVG::model()); }
Driver* IdStateVw::driver() const { return object() ? object()->driver() : nullptr; }
// Needs a model with a driver and does not test for it; the methods here that call it check
// driver() or the object's driver beforehand.
std::span<std::uint8_t> IdStateVw::record(int ord) const { return driver()->image().record(ord); }

View* IdStateVw::model(Object* m) {
    PTabVG::model(m);
    StateVec* o = object();
    // Without a model the view has no panels.
    if (!o) {
        freePanels();
        return this;
    }
    Driver* d = o->driver();
    if (!d) raiseNamed(this, NamedError::driverObjectWithoutDriver);
    const bool created = o->takeCreatedFromMenu();
    // The order matters: components are marked for update, the panels are built, a new object's
    // instrument is reset, and the views are updated last, when the widgets exist and the reset
    // values are in. An error on the way takes the driver from the object and is raised again.
    escGuard(
        [&] {
            if (created) {
                o->setName();
                for (int c : d->image().componentChain()) o->postViewUpdateNoUpdateActions(c);
            }
            buildMainPanel(false);
            if (created) resetDevice();
            o->updateViews();
        },
        [&](int code) {
            o->driver(nullptr);
            escRaise(code);
        });
    return this;
}

void IdStateVw::resetDevice() {
    StateVec* o = object();
    PushedCursor cursor(waitCursor);
    o->setCurrent();
    driver()->resetInstrument();
    // The reset may have changed the saved components, so their widgets are put up for redrawing.
    for (int c : driver()->image().savedChain()) o->postViewUpdateNoUpdateActions(c);
}

View* IdStateVw::objectAtOrd(int ord) const {
    // Widget ordinals are negative and the slot is their absolute value: -3 is found in slot 3.
    // Zero, a positive ordinal, one past the end and a widget not yet built all give null.
    const auto slot = static_cast<std::size_t>(-ord);
    return ord < 0 && slot < panelObjects_.size() ? panelObjects_[slot] : nullptr;
}

void IdStateVw::showPanelOrd(int ord) {
    auto* p = dynamic_cast<IDPanel*>(objectAtOrd(ord));
    if (!p && driver()) {
        // An ancestor's children were never built: from the nearest built ancestor down to
        // the panel's parent, each one builds its children.
        auto parentOf = [&](int at) { return static_cast<int>(cidI16(record(at).data() + ctl::kParent)); };
        std::vector<int> unbuilt;
        int at = parentOf(ord);
        // Climbs until a built ancestor or parent 0 is reached; the limit of 100 stops a chain of
        // parents that runs in a circle.
        for (; at && !objectAtOrd(at) && unbuilt.size() < 100; at = parentOf(at)) unbuilt.push_back(at);
        // Building has to go from the top down, since a panel comes into being when its parent
        // builds its children. If -9 lies in -5 and -5 in the built -2, unbuilt is {-5} and down
        // becomes {-2, -5}: -2 makes -5, which then makes -9.
        std::vector<int> down(unbuilt.rbegin(), unbuilt.rend());
        if (at) down.insert(down.begin(), at);
        for (int a : down)
            if (auto* panel = dynamic_cast<IDPanel*>(objectAtOrd(a)); panel && !panel->subViewsBuiltYet())
                buildSubViewsForPanel(panel, a);
        p = dynamic_cast<IDPanel*>(objectAtOrd(ord));
    }
    if (!p) raiseNamed(this, NamedError::panelNotCreatedForShow, ord);
    if (!p->subViewsBuiltYet()) buildSubViewsForPanel(p, ord);
    p->setVisible();
    // While this view is erased the panel is just marked visible and nothing is drawn.
    if (!isErased()) p->show();
}

void IdStateVw::hidePanelOrd(int ord) {
    auto* p = dynamic_cast<IDPanel*>(objectAtOrd(ord));
    // A panel never built is not on the screen, so there is nothing to hide.
    if (!p) return;
    p->setInvisible();
}

void IdStateVw::updateViews() {
    StateVec* o = object();
    if (!o || !o->driver()) return;
    for (std::int16_t ord : o->viewUpdateList()) {
        View* v = objectAtOrd(ord);
        // The list can name widgets on panels that have not been built yet; they have no view to
        // update.
        if (!v) continue;
        const std::span<const std::uint8_t> rec = record(ord);
        const bool highlightToggle = rec[ctl::kType] == cid::kToggle && rec[ctl::kStyle] == 2;
        // A bitmap takes its new picture and size while erased too.
        if (isErased() && rec[ctl::kType] != cid::kXyGraph && rec[ctl::kType] != cid::kBitmap && !highlightToggle)
            continue;
        if (auto* f = dynamic_cast<CompField*>(v)) f->displayIdWidget();
        else if (auto* x = dynamic_cast<XYField*>(v)) x->displayIdWidget();
        else if (auto* a = dynamic_cast<IdColorAlarm*>(v)) a->displayIdWidget();
        else if (auto* b = dynamic_cast<IdBitmap*>(v)) b->displayIdWidget();
    }
}

void IdStateVw::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // Changes from other senders, and kinds not listed below, go to the base class; the four
    // listed kinds end here.
    if (!sender || sender != PTabVG::model()) return PTabVG::updateBecauseChangedAt(sender, change, index);
    switch (change) {
    case Change::widgetsChanged: return updateViews();
    case Change::panelShown: return showPanelOrd(index);
    case Change::panelHidden: return hidePanelOrd(index);
    case Change::driverMessage: return showMessage(object()->lastMessage());
    default: return PTabVG::updateBecauseChangedAt(sender, change, index);
    }
}

std::vector<std::string> IdStateVw::messageLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        std::size_t blank = text.find(' ', start);
        // The first line's first blank never ends it.
        if (first && blank != std::string::npos) blank = text.find(' ', blank + 1);
        while (blank != std::string::npos && blank - start < messageLineWidth) blank = text.find(' ', blank + 1);
        if (blank == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, blank - start));
        start = blank + 1;
        first = false;
    }
}

void IdStateVw::showMessage(const std::string& text) {
    // The lines and both settings must be in place before cautionWithStr, which puts up the notice
    // they belong to.
    for (const std::string& line : messageLines(text)) addCautionInfo(line.c_str());
    disableCautionCancel();
    reportCautionAsNotify();
    cautionWithStr("Driver Message from '%s':", object()->name());
}

void IdStateVw::config() {
    StateVec* o = object();
    if (!o || !o->driver()) return;
    o->setCurrent();
    auto* device = dynamic_cast<IODevice*>(IOPath::atName(o->driver()->deviceName().c_str()));
    if (!device) {
        addErrorInfo("Use Configure I/O to add an instrument");
        // The device is dereferenced below, so a missing one has to leave through this error.
        // Unlike IdIncrView, this view offers no dialog for a new instrument.
        errorNumberWithStrWithStrWithStr(801, "Device '", o->driver()->deviceName().c_str(), "' not configured");
    }
    DeviceEditor editor(*device, DeviceEditor::Mode::show);
    DeviceConfigDlg::run(editor);
}

void IdStateVw::sync() {
    if (StateVec* o = object()) o->sync();
}

bool IdStateVw::haveSyncComponent() const { return object() && object()->haveSyncComponent(); }

bool IdStateVw::addInputsAllowed() const { return object() && !object()->isRunning(); }

MenuView* IdStateVw::defaultMenu() {
    std::string text = otherItems;
    // The terminal entries go in front, and only on the detail view; their visibleWhen conditions
    // then decide which are shown.
    if (onDetailView()) text = terminalItems + text;
    return MenuView::newOn(this, text.c_str());
}

bool IdStateVw::processEvent() {
    // The object is made current before the base class acts on the event, so whatever the event
    // sets off finds it current.
    if (StateVec* o = object(); o && (currentEvent.kind == 1 || currentEvent.kind == 12)) o->setCurrent();
    return PTabVG::processEvent();
}

void IdStateVw::saveToLevel(Stream* writer, int level) {
    PTabVG::saveToLevel(writer, level);
    if (!driver()) return;
    // Names are gathered before anything of the entry is written, because the count precedes them
    // and a panel without a name must raise its error first.
    std::vector<std::string> names;
    for (View* v : panelObjects_) {
        auto* p = dynamic_cast<IDPanel*>(v);
        if (!p || !p->visible()) continue;
        const std::span<const std::uint8_t> rec = record(p->widgetOrd());
        if (!cidU16(rec.data() + ctl::kText)) {
            addErrorInfo("This .cid file is incompatible with this version of Qel.");
            addErrorInfo("Please recompile the .id file with the current version of xoidc.");
            errorNumberWithStrWithStrWithStr(405, "Panel name", "while attempting to save device ", name());
        }
        names.push_back(driver()->image().textAt(p->widgetOrd(), cidU16(rec.data() + ctl::kText)));
    }
    writer->atPutName(static_cast<std::int16_t>(level), "visiblePanels")->putInt(static_cast<std::int32_t>(names.size()));
    for (const std::string& n : names) writer->putStr(n.c_str());
    writer->closeBlock();
}

void IdStateVw::getFrom(const char* keyword, Stream* reader) {
    if (std::string(keyword) != "visiblePanels") return PTabVG::getFrom(keyword, reader);
    const int count = reader->nextInt16();
    for (int i = 0; i < count; ++i) {
        // The name is read before the lookup, so a skipped panel still uses up its argument and
        // the next name is read correctly. findPanel's 0 means not found, as panel ordinals are
        // negative.
        const std::string panel = reader->nextArg();
        // Panels the driver no longer has are skipped.
        if (const int ord = driver() ? driver()->image().findPanel(panel) : 0) showPanelOrd(ord);
    }
}

Rectangle* IdStateVw::extent(PackedPoint e) {
    Rectangle* r = PTabVG::extent(e);
    if (mainPanel_) {
        mainPanel_->outsideOrigin(origin());
        // Read back after the base class has set it, so the main panel fills the view's resulting
        // area and not simply the size asked for.
        mainPanel_->outsideExtent(extent());
    }
    return r;
}

PackedPoint IdStateVw::defaultExtent() {
    // Before the panels are built the main panel adds nothing; afterwards its size from sizex is
    // added to the base class's own.
    return PTabVG::defaultExtent() + (mainPanel_ ? mainPanel_->defaultExtent() : PackedPoint());
}

}  // namespace qel
