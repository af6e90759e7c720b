#include "editor/panelcarrier.h"

#include <algorithm>
#include <string>

#include "editor/appearancevg.h"
#include "editor/conviewutils.h"
#include "editor/framecolors.h"
#include "editor/highlightwait.h"
#include "editor/panelview.h"
#include "editor/propdlg.h"
#include "editor/ptabvg.h"
#include "editor/titlebar.h"
#include "editor/workareacursors.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuview.h"
#include "toolkit/rolodex.h"
#include "toolkit/stdcursors.h"

namespace qel {

QEL_DEFINE_CLASS(PanelCarrier, nullptr, QEL_METHOD("moveAllowed", &PanelCarrier::moveAllowed),
                 QEL_METHOD("sizeAllowed", &PanelCarrier::sizeAllowed),
                 QEL_METHOD("setPropAllowed", &PanelCarrier::setPropAllowed),
                 QEL_METHOD("deleteAllowed", &PanelCarrier::deleteAllowed),
                 QEL_METHOD("notSecured", &PanelCarrier::notSecured),
                 QEL_METHOD("moveFromUser", &PanelCarrier::moveFromUserCommand),
                 QEL_METHOD("sizeFromUser", &PanelCarrier::sizeFromUserCommand),
                 QEL_METHOD("editSource", &PanelCarrier::editSource),
                 QEL_METHOD("setProperties", &PanelCarrier::setProperties),
                 QEL_METHOD("openPanel", &PanelCarrier::openPanel),
                 QEL_METHOD("delete", &PanelCarrier::deleteFromPanel));

namespace {

PTabVG* panelcarrierAsDetail(View* v) { return dynamic_cast<PTabVG*>(v); }

// The run-only edition has no menu bar: its operators run programs, they do not edit them.
bool inRunOnlyFrame() {
    auto* frame = dynamic_cast<WorkspaceFrame*>(mainFrame);
    return frame && frame->createOptions() == WorkspaceFrame::modeRunOnly;
}

constexpr int frameBorder = 2;
constexpr int panelObjectMenuKey = 33;

}  // namespace

Object* PanelCarrier::initialize() {
    super::initialize();
    borderWidth(frameBorder);
    makeFlatNoRepaint();
    clientType_ = panelClientUnknown;
    autoResizeOnFontChange_ = false;
    redrawOnResize(false);
    dressTitleBar();
    enableTitleBar();
    return this;
}

// The base copies the title bar and the client; the copy lays them out at this size.
Object* PanelCarrier::copy() const {
    auto* twin = static_cast<PanelCarrier*>(super::copy());
    twin->outsideExtent(outsideExtent());
    return twin;
}

View* PanelCarrier::model(Object* m) {
    super::model(m);
    if (bar()) bar()->str(m ? m->name() : "");
    return this;
}

NPortDevice* PanelCarrier::device() const { return dynamic_cast<NPortDevice*>(model()); }

PanelView* PanelCarrier::panel() const { return dynamic_cast<PanelView*>(superView()); }

PanelCarrier* PanelCarrier::clientView(View* v) {
    if (clientView() == v) return this;
    const PackedPoint e = v ? v->outsideExtent() : PackedPoint();
    super::clientView(v);
    // The frame grows around the client at the size it has.
    if (v) clientExtent(e);
    return this;
}

PanelCarrier* PanelCarrier::clientType(std::int32_t t) {
    clientType_ = t;
    if (t == panelClientUnknown) caution("Unknown active view type");
    return this;
}

PanelView* PanelCarrier::panelView() const {
    return clientType_ == panelClientPanel ? dynamic_cast<PanelView*>(client()) : nullptr;
}

// Geometry

PanelCarrier* PanelCarrier::clientExtent(PackedPoint e) {
    const int title = bar() ? bar()->defaultExtent().y() : 0;
    outsideExtent(e + PackedPoint(2 * borderWidth(), 2 * borderWidth() + title));
    return this;
}

PackedPoint PanelCarrier::clientExtent() { return clientView() ? clientView()->outsideExtent() : PackedPoint(); }

// Title bar and border

void PanelCarrier::dressTitleBar() {
    TitleBar* title = bar();
    title->model(model());
    title->str(model() ? model()->name() : "");
    const FrameColors& fc = frameColors();
    title->backgroundColorIndex(fc.title);
    title->foregroundColorIndex(fc.titleText);
    title->font(fc.titleFont);
}

PanelCarrier* PanelCarrier::enableTitleBar() {
    if (!bar()) {
        super::enableTitleBar();
        dressTitleBar();
    }
    if (editAllowed()) {
        bar()->enableSystemMenu();
        bar()->enablePropertiesShortcut();
    } else {
        bar()->disableSystemMenu();
        bar()->disablePropertiesShortcut();
    }
    relayout();
    return this;
}

// The frame keeps its size: the client takes the bar's place.
PanelCarrier* PanelCarrier::disableTitleBar() {
    super::disableTitleBar();
    relayout();
    return this;
}

PanelCarrier* PanelCarrier::toggleTitleBar() {
    const bool shown = !erased();
    if (shown) erase();
    const PackedPoint o = clientView() ? clientView()->outsideOrigin() : origin();
    const PackedPoint e = clientExtent();
    if (bar())
        disableTitleBar();
    else
        enableTitleBar();
    // The client stays where it is; the frame grows or shrinks around it.
    clientExtent(e);
    const int title = bar() ? bar()->outsideHeight() : 0;
    outsideOrigin(o - PackedPoint(borderWidth(), borderWidth() + title));
    if (shown) show();
    setModified();
    return this;
}

BorderStyle PanelCarrier::borderStyle() const {
    if (borderWidth() == 0) return BorderStyle::none;
    return isConcave() ? BorderStyle::concave : isConvex() ? BorderStyle::convex : BorderStyle::flat;
}

PanelCarrier* PanelCarrier::borderStyle(BorderStyle s) {
    const PackedPoint e = outsideExtent();
    switch (s) {
    case BorderStyle::none: borderWidth(0); break;
    case BorderStyle::flat: makeFlatNoRepaint(), borderWidth(frameBorder); break;
    case BorderStyle::concave: makeConcaveNoRepaint(), borderWidth(frameBorder); break;
    case BorderStyle::convex: makeConvexNoRepaint(), borderWidth(frameBorder); break;
    }
    outsideExtent(e);
    return this;
}

// Colours and fonts

ColorIndex PanelCarrier::defaultBgIndex() {
    const ColorIndex own = panelcarrierAsDetail(clientView()) ? panelcarrierAsDetail(clientView())->defaultBgIndex() : -1;
    return own >= 0 ? own : frameColors().object;
}

ColorIndex PanelCarrier::defaultFgIndex() {
    const ColorIndex own = panelcarrierAsDetail(clientView()) ? panelcarrierAsDetail(clientView())->defaultFgIndex() : -1;
    return own >= 0 ? own : frameColors().text;
}

FontIndex PanelCarrier::defaultFontIndex() {
    const FontIndex own = panelcarrierAsDetail(clientView()) ? panelcarrierAsDetail(clientView())->defaultFontIndex() : -1;
    return own >= 0 ? own : frameColors().textFont;
}

PanelCarrier* PanelCarrier::initColorFonts() {
    backgroundColorIndex(defaultBgIndex());
    foregroundColorIndex(defaultFgIndex());
    font(defaultFontIndex());
    return this;
}

View* PanelCarrier::foregroundColorIndex(ColorIndex c) {
    if (clientView()) clientView()->foregroundColorIndex(c);
    return this;
}

ColorIndex PanelCarrier::foregroundColorIndex() {
    return panelcarrierAsDetail(clientView()) ? panelcarrierAsDetail(clientView())->foregroundColorIndex() : 0;
}

View* PanelCarrier::font(FontIndex f) {
    if (clientView()) clientView()->font(f);
    return this;
}

FontIndex PanelCarrier::font() { return panelcarrierAsDetail(clientView()) ? panelcarrierAsDetail(clientView())->font() : 0; }

bool PanelCarrier::haveForegroundColor() { return panelcarrierAsDetail(clientView()) && panelcarrierAsDetail(clientView())->haveForegroundColor(); }
bool PanelCarrier::haveForegroundFont() { return panelcarrierAsDetail(clientView()) && panelcarrierAsDetail(clientView())->haveForegroundFont(); }

bool PanelCarrier::haveBackgroundColor() {
    if (device() && device()->isUserObject()) return false;
    return panelcarrierAsDetail(clientView()) && panelcarrierAsDetail(clientView())->haveBackgroundColor();
}

ColorIndex PanelCarrier::titleBarBackgroundColorIndex() { return bar() ? bar()->backgroundColorIndex() : -1; }
ColorIndex PanelCarrier::titleBarForegroundColorIndex() { return bar() ? bar()->foregroundColorIndex() : -1; }
FontIndex PanelCarrier::titleBarFont() { return bar() ? bar()->font() : -1; }

PanelCarrier* PanelCarrier::titleBarBackgroundColorIndex(ColorIndex c) {
    if (bar()) bar()->backgroundColorIndex(c);
    return this;
}

PanelCarrier* PanelCarrier::titleBarForegroundColorIndex(ColorIndex c) {
    if (bar()) bar()->foregroundColorIndex(c);
    return this;
}

PanelCarrier* PanelCarrier::titleBarFont(FontIndex f) {
    if (bar()) bar()->font(f);
    return this;
}

// What the operator may do

bool PanelCarrier::notSecured() const { return !panel() || panel()->notSecured(); }
bool PanelCarrier::notRunning() const { return !device() || !device()->isRunning(); }
bool PanelCarrier::isImported() const { return device() && device()->isImported(); }
bool PanelCarrier::isCarbonCopy() const { return panel() && panel()->carbonCopy(); }
bool PanelCarrier::editAllowed() const { return notSecured() && !inRunOnlyFrame() && !isCarbonCopy(); }
bool PanelCarrier::moveAllowed() const { return notSecured() && notRunning() && !isCarbonCopy() && !isImported(); }
bool PanelCarrier::setPropAllowed() const { return notSecured() && notRunning() && !isCarbonCopy(); }
bool PanelCarrier::deleteAllowed() const { return moveAllowed(); }

bool PanelCarrier::shouldSize() {
    constexpr std::int16_t sizingCorner = 7;
    return sizeAllowed() && superView() && superView()->hitTest(this) == sizingCorner;
}

PanelCarrier* PanelCarrier::setModified() {
    if (NPortDevice* m = device()) m->setModified();
    return this;
}

// Commands

MenuView* PanelCarrier::defaultMenu() {
    if (!notSecured()) return nullptr;
    NPortDevice* m = device();
    const char* kindName = m ? m->defaultName() : "";
    std::string title = kindName ? kindName : "";
    if (m && m->name() && title != m->name()) {
        std::string name = m->name();
        if (name.size() >= 26) name = name.substr(0, 22) + "...";
        title = name + " (" + title + ")";
    }
    std::string text = R"menu(
("&Move" [visibleWhen moveAllowed] [desc "Changes the position of the object"] moveFromUser)
("&Size" [visibleWhen sizeAllowed] [desc "Changes the size of the object"] sizeFromUser)
[separator]
("&Properties..." [visibleWhen setPropAllowed] [desc "Displays the properties of the object"] setProperties)
[separator]
("&Go To Detail View" [desc "Switch to detail view and highlight the corresponding object"] editSource)
)menu";
    Owned<MenuView> menu(MenuView::newOn(this, text.c_str()));
    menu->title(title.c_str());
    // The view's own entries send to the view.
    if (Owned<MenuView> own(defaultClientMenu()); own && own->size() > 0) {
        menu->addSeparator();
        menu->appendMenu(own.get());
    }
    text.clear();
    if (m && m->isUserObject())
        text += R"menu(("Edit &UserObject" [visibleWhen notSecured] [desc "Opens the UserObject's edit window"] openPanel))menu";
    text += R"menu([separator]
("De&lete" [visibleWhen deleteAllowed] [desc "Deletes the object from the panel"] delete))menu";
    menu->readFromString(text.c_str());
    return menu.release();
}

MenuView* PanelCarrier::defaultClientMenu() {
    auto* client = dynamic_cast<PTabVG*>(clientView());
    return client ? client->defaultMenu() : nullptr;
}

PanelCarrier* PanelCarrier::moveFromUserCommand() {
    if (PanelView* p = panel()) p->interactiveMove(this);
    return this;
}

PanelCarrier* PanelCarrier::sizeFromUserCommand() {
    if (PanelView* p = panel()) p->interactiveSize(this);
    return this;
}

bool PanelCarrier::setProperties() {
    if (!setPropAllowed()) return false;
    NPortDevice* m = device();
    Owned<PropDlg> dialog(PropDlg::new_());
    std::string title = m && m->defaultName() ? m->defaultName() : "";
    title += " Properties";
    dialog->title(title.c_str());
    dialog->panelFrame(this);
    dialog->addMainTab();
    dialog->addTitleToMain();
    if (m && m->canBeInNamespace()) dialog->addVariableNameToMain();
    if (clientType_ != panelClientIcon) dialog->addShowTitleBarToMain();
    dialog->addColorsTab();
    dialog->addFontsTab();
    PanelView* p = panel();
    const FrameAppearance was{p ? p->origin() : PackedPoint(), p ? p->extent() : PackedPoint(), outsideOrigin(),
                              outsideExtent(), static_cast<std::uint8_t>(borderStyle())};
    FrameAppearance look = was;
    AppearanceVG* appearance = AppearanceVG::new_();
    appearance->registerProperties(&look)->initializeFields();
    dialog->roloDex()->addTabVg(AppearanceVG::defaultTabName(), appearance);
    PTabVG* client = panelcarrierAsDetail(clientView());
    if (client) client->addPropertiesTo(dialog.get());
    if (isImported()) dialog->disableEditingForImportedUF();
    dialog->setDefaultExtent();
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    if (!dialog->edit() || isImported()) {
        if (client) client->cancelledPropertiesFrom(dialog.get());
        return false;
    }
    const bool shown = !erased();
    if (shown) erase();
    dialog->setProperties();
    appearance->accept();
    if (look.border != was.border) borderStyle(static_cast<BorderStyle>(look.border));
    // Only a place or size the user changed: a font change may have sized the frame already.
    if (look.origin != was.origin) outsideOrigin(look.origin);
    if (look.extent != was.extent) outsideExtent(look.extent);
    if (client) client->setPropertiesFrom(dialog.get());
    if (shown) show();
    if (p) p->syncUpCarbonCopies();
    return true;
}

PanelCarrier* PanelCarrier::editSource() {
    if (NPortDevice* m = device()) ConViewUtils::highlightObject(m);
    return this;
}

PanelCarrier* PanelCarrier::openPanel() {
    auto* context = dynamic_cast<Context*>(device());
    Object* window = context ? context->contextCarrier() : nullptr;
    if (!window) return this;
    msgSend(window, "open");
    if (msgRespondsTo(window, "toPanel")) msgSend(window, "toPanel");
    return this;
}

PanelCarrier* PanelCarrier::deleteFromPanel() {
    if (PanelView* p = panel(); p && deleteAllowed()) p->deleteDevice(this);
    return this;
}

View* PanelCarrier::presentationViewFor(const Object* m) { return clientView() && clientView()->model() == m ? clientView() : nullptr; }

// Input

bool PanelCarrier::leftButtonDown() {
    if (currentDispDriver) currentDispDriver->setFocus(nullptr);
    if (isImported()) return true;
    if (shouldSize()) {
        sizeFromUserCommand();
        return true;
    }
    if (isCarbonCopy()) return false;
    moveFromUserCommand();
    return true;
}

bool PanelCarrier::nonClientLeftButtonDown() {
    if (shouldSize()) {
        sizeFromUserCommand();
        return true;
    }
    return leftButtonDown();
}

bool PanelCarrier::cursorMove() {
    DispDriver* d = currentDispDriver;
    if (!d) return true;
    d->setCursorReally(stdCursors[shouldSize() ? resizeCursor : runCursor]);
    return true;
}

bool PanelCarrier::rightButtonDown() {
    if (!editAllowed()) return false;
    highlightAndWait();
    return true;
}

PanelCarrier* PanelCarrier::highlightAndWait() {
    outlineUntilNextEvent(this);
    return this;
}

bool PanelCarrier::rightButtonUp() {
    if (editAllowed()) {
        Owned<MenuView> menu(defaultMenu());
        if (menu) {
            menu->enableTitleBar();
            menu->performMenuAt(currentEvent.position);
        }
        return true;
    }
    auto* client = dynamic_cast<PTabVG*>(clientView());
    if (!client || !client->hasOperatorMenu()) return panel() ? panel()->rightButtonUp() : false;
    if (Owned<MenuView> menu(defaultClientMenu()); menu) menu->performMenuAt(currentEvent.position);
    return true;
}

bool PanelCarrier::keyboardEvent() {
    const int code = currentEvent.keyCode;
    if (code == panelObjectMenuKey) {
        if (notSecured()) {
            Owned<MenuView> menu(defaultMenu());
            if (menu) menu->performMenuAt(outsideOrigin());
        }
        return true;
    }
    if (code == 1 || code == 14 || code == 19 || (code >= 21 && code <= 34)) return true;
    const bool controlX = currentEvent.keyTextLength == 1 && currentEvent.keyText[0] == 24;
    if (controlX && deleteAllowed() && currentDispDriver && !currentDispDriver->getFocus()) {
        deleteFromPanel();
        return true;
    }
    return false;
}

bool PanelCarrier::couldTakeFocus() { return clientView() && clientView()->couldTakeFocus(); }
bool PanelCarrier::canTakeFocus() { return clientView() && clientView()->canTakeFocus(); }

void PanelCarrier::setFocus() {
    if (clientView()) clientView()->setFocus();
}

// The title follows the object's name, widening the frame when it no longer fits.
void PanelCarrier::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (!sender || sender != model() || change != Change::title || index != 0) return;
    PackedPoint e = outsideExtent();
    if (bar()) {
        bar()->str(sender->name());
        const int want = bar()->defaultExtent().x();
        if (bar()->outsideWidth() < want) e = e + PackedPoint(want - bar()->outsideWidth(), 0);
    } else {
        e = PackedPoint(std::max<int>(e.x(), defaultExtent().x()), e.y());
    }
    const bool shown = !erased();
    if (shown) erase();
    outsideExtent(e);
    if (shown) show();
}

}  // namespace qel
