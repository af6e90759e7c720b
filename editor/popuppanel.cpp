/*
 * Puts a context's panel on screen in a window of its own, and prints it or saves its picture.
 * showPanel has build copy the panel view of the context's carrier window, then sizes, places and
 * attaches the window; hidePanel undoes this and frees the copy. shown_ records which state holds
 * and guards both. The root context's pop-up goes into the main frame if there is one, and other
 * pop-ups open inside the root's while it is up. Events are sorted in processEvent before the base
 * class sees them.
 */
#include "editor/popuppanel.h"

#include <string>

#include "editor/contextcarrier.h"
#include "editor/framecolors.h"
#include "editor/highlightwait.h"
#include "editor/mstitlebar.h"
#include "editor/objectmenuitems.h"
#include "editor/panelpicture.h"
#include "editor/panelview.h"
#include "editor/prconfig.h"
#include "editor/titlebar.h"
#include "model/context.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "toolkit/printlayout.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/keptfocus.h"
#include "toolkit/mdiframe.h"
#include "toolkit/menuview.h"

namespace qel {

// The names print, doNothing and closeAllowed in defaultMenu's text have to match the entries
// here.
QEL_DEFINE_CLASS(PopUpPanel, nullptr,
                 QEL_METHOD("savePanelImage:numColors:", &PopUpPanel::savePanelImageNumColors),
                 QEL_METHOD("defaultMenu", &PopUpPanel::defaultMenu),
                 QEL_METHOD("restoreAllowed", &Window::restoreAllowed), QEL_METHOD("moveAllowed", &Window::moveAllowed),
                 QEL_METHOD("sizingAllowed", &PopUpPanel::sizingAllowed),
                 QEL_METHOD("minimizeAllowed", &Window::minimizeAllowed),
                 QEL_METHOD("maximizeAllowed", &Window::maximizeAllowed),
                 QEL_METHOD("moveFromUser", &Window::moveFromUser), QEL_METHOD("sizeFromUser", &Window::sizeFromUser),
                 QEL_METHOD("closeAllowed", &PopUpPanel::closeAllowed),
                 QEL_METHOD("doNothing", &PopUpPanel::doNothing), QEL_METHOD("print", &PopUpPanel::print));

namespace {

// x sits in the low 16 bits and y in the high 16, both signed: 0xFFFF0005 gives (5, -1).
PackedPoint unpacked(std::int32_t point) {
    const auto bits = static_cast<std::uint32_t>(point);
    return {static_cast<std::int16_t>(bits & 0xFFFF), static_cast<std::int16_t>(bits >> 16)};
}

std::int32_t packed(PackedPoint p) {
    // Narrowing to unsigned 16 bits keeps the sign of a negative x out of y's half: (-1, 2) packs
    // to 0x0002FFFF.
    const auto low = static_cast<std::uint16_t>(p.x());
    const auto high = static_cast<std::uint16_t>(p.y());
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(high) << 16 | low);
}

// The main program's pop-up while it is on screen: the others open inside it.
PopUpPanel* shownRootPanel(const PopUpPanel* except) {
    auto* root = dynamic_cast<Context*>(except->context() ? except->context()->rootContext() : nullptr);
    auto* panel = root ? dynamic_cast<PopUpPanel*>(root->popupPanel()) : nullptr;
    // The asking panel is excluded so that the root's own pop-up never gets itself as the parent.
    // Having a superview is the test for being on screen.
    return panel && panel != except && panel->superView() ? panel : nullptr;
}

}  // namespace

Object* makePopupPanel(Context* context) {
    if (!currentDispDriver || !context) return nullptr;
    PopUpPanel* panel = PopUpPanel::new_();
    panel->model(context);
    return panel;
}

Object* PopUpPanel::initialize() {
    super::initialize();
    backgroundColorIndex(frameColors().panelView);
    // noPosition marks a window not yet placed; showPanel centres such a window.
    outsideOrigin(noPosition);
    originWasSet_ = showOnExec_ = shown_ = false;
    showingObject_ = nullptr;
    panelView_ = nullptr;
    return this;
}

Object* PopUpPanel::copy() const {
    auto* twin = static_cast<PopUpPanel*>(super::copy());
    // The panel view belongs to the original. If the twin kept the pointer and the shown flag,
    // freeing the twin would run hidePanel and free the original's view.
    twin->panelView_ = nullptr;
    twin->shown_ = false;
    return twin;
}

Object* PopUpPanel::free() {
    hidePanel();
    return super::free();
}

PopUpPanel* PopUpPanel::savePanelImageNumColors(const char* name, int numColors) {
    // The picture is taken from a copy, so a minimized window can be restored for it without
    // changing the one on screen.
    Owned<PopUpPanel> twin(static_cast<PopUpPanel*>(copy()));
    if (twin->isMinimized()) twin->restoreNoRepaint();
    savePictureTo(pictureOfDetachedCopy(twin.get()), name, numColors);
    return this;
}

MenuView* PopUpPanel::defaultMenu() {
    const std::string text = std::string(objectmenu::windowItems) + R"menu(
[separator]
("&Print..." [desc "Prints the panel"] print)
("Close" [visibleWhen closeAllowed] [desc "Closes the panel"] doNothing)
)menu";
    MenuView* menu = MenuView::newOn(this, text.c_str());
    const Context* c = context();
    menu->title(c ? c->defaultName() : "");
    return menu;
}

PopUpPanel* PopUpPanel::print() {
    // The printer dialog takes the focus for its own fields and leaves none behind.
    const KeptFocus kept(this);
    const bool asked = PrConfig::askFor("Print Screen");
    // The focus goes back before the dump, and also when the user declined to print.
    kept.giveBack();
    if (asked) screenDump();
    return this;
}

void PopUpPanel::printObject() {
    Owned<PopUpPanel> twin(static_cast<PopUpPanel*>(copy()));
    if (!shown_) {
        // Nothing on screen to copy: the picture's panel is built as a show builds it.
        PackedPoint want;
        // If no panel view can be built, nothing is printed and the twin is freed on return.
        if (!twin->build(want)) return;
        if (want.x() < 1 || want.y() < 1) want = twin->panelView_->defaultExtent();
        twin->outsideExtent(want + PackedPoint(2 * twin->borderWidth(), 2 * twin->borderWidth()));
        twin->clientViewExtent(want);
    }
    Owned<PrintLayout> layout(PrintLayout::new_());
    layout->startGroup();
    // release gives up this method's hold on the twin, so it is not freed here while the layout
    // uses it.
    layout->addViewToBottom(twin.release());
    layout->endGroup();
}

View* PopUpPanel::defaultTitleBar() {
    MSTitleBar* bar = MSTitleBar::new_();
    bar->enableSystemMenu()->enableClose()->enableZoom();
    bar->disableExit();
    const FrameColors& fc = frameColors();
    bar->backgroundColorIndex(fc.popupTitle);
    bar->foregroundColorIndex(fc.titleText);
    bar->font(fc.titleFont);
    return bar;
}

// A panel view that is up gets the new model too, so the window and its content refer to the same
// context.
View* PopUpPanel::model(Object* m) {
    if (panelView_) panelView_->model(m);
    return super::model(m);
}

Context* PopUpPanel::context() const { return dynamic_cast<Context*>(model()); }

bool PopUpPanel::isRootPanel() const { return context() && context()->isRootContext(); }

// Returns false before changing the window when the context's carrier has no PanelView. Otherwise
// it installs a fresh copy, applies the context's title and border settings, and reports the size
// the content wants.
bool PopUpPanel::build(PackedPoint& panelExtent) {
    Context* c = context();
    ContextCarrier* window = ContextCarrier::forContext(c);
    auto* source = window ? dynamic_cast<PanelView*>(window->panelView()) : nullptr;
    if (!source) return false;
    panelView_ = static_cast<PanelView*>(source->copy());
    // Read before the copy becomes the client view, so that fitting it into the window cannot
    // affect the size reported.
    panelExtent = panelView_->outsideExtent();
    setClientView(panelView_);
    backgroundColorIndex(source->backgroundColorIndex());
    // The root pop-up has a title bar and a border whatever its context says; others follow their
    // context's settings.
    if (c->showPopupTitle() || isRootPanel()) {
        enableTitleBar();
        if (auto* bar = dynamic_cast<MSTitleBar*>(titleBar())) {
            // The root's bar gets working window buttons and the standard title font. Other
            // pop-ups take their colours and font from the context and have the buttons disabled.
            if (isRootPanel()) {
                bar->font(frameColors().windowTitleFont);
                bar->enableSystemMenu()->enableClose()->enableZoom();
                bar->sysMenuBitmap("panel_intBmp");
            } else {
                bar->backgroundColorIndex(c->popupTitleBG());
                bar->foregroundColorIndex(c->popupTitleFG());
                bar->font(c->popupTitleFont());
                bar->disableSystemMenu()->disableClose()->disableZoom();
            }
        }
    } else {
        disableTitleBar();
    }
    if (c->showPopupBorder() || isRootPanel())
        makeWindow();
    else
        borderWidth(0);
    title(c->popupTitle());
    return true;
}

void PopUpPanel::showPanel() {
    DispDriver* d = currentDispDriver;
    if (shown_ || !d) {
        originWasSet_ = true;
        return;
    }
    // Taken before build, which alters the window. A window that already had a size keeps it,
    // unless showOnExec_ asks for the panel's own size.
    const bool hadExtent = outsideExtent().x() > 0 && outsideExtent().y() > 0;
    PackedPoint want;
    if (!build(want)) return;
    if (showOnExec_ || !hadExtent) {
        // A panel view without a usable size falls back to its default extent.
        if (want.x() < 1 || want.y() < 1) want = panelView_->defaultExtent();
        // Laid out once first: the client then differs from what it should be, and the
        // window takes up the difference.
        outsideExtent(want + PackedPoint(2 * borderWidth(), 2 * borderWidth()));
        extent(extent());
        clientViewExtent(want);
    }
    extent(extent());
    PopUpPanel* root = shownRootPanel(this);
    MDIFrame* frame = mainMDIFrame();
    // The area to centre in is the root pop-up's client, else the main frame's client, else the
    // whole display. Only the root pop-up's client also becomes the parent; without it, a pop-up
    // that is not the root is attached to the display.
    View* area = root ? root->clientView() : frame ? static_cast<View*>(frame->mdiClientView()) : d;
    if (!originWasSet_ || outsideOrigin() == noPosition) outsideCenter(area->center());
    // The main window cascades a window it places; one that has been up keeps its place.
    if (isRootPanel() && frame && originWasSet_)
        frame->attachWindowAt(this, outsideOrigin());
    else if (isRootPanel() && frame)
        frame->attachWindow(this);
    else
        attachTo(root ? area : d);
    show();
    moveToFront();
    d->addingModelessView(this);
    d->updateView();
    d->flush();
    shown_ = true;
    // From now on a later show reuses the position the window was left at.
    originWasSet_ = true;
}

// Does nothing unless the panel is up, so free can call it at any time. The order matters: the
// window is erased while still attached, and the focus leaves it before its panel view is freed.
void PopUpPanel::hidePanel() {
    if (!shown_) return;
    DispDriver* d = currentDispDriver;
    if (!erased()) erase();
    if (d) {
        if (containsFocus()) d->setFocus(nullptr);
        d->removingModelessView(this);
    }
    // The window lets go of the client view first, because the view is freed below through
    // panelView_.
    setClientView(nullptr);
    MDIFrame* frame = mainMDIFrame();
    // Mirrors the choice in showPanel: a window attached through the frame is detached through it.
    if (isRootPanel() && frame)
        frame->detachWindow(this);
    else
        removeFromSuperView();
    if (panelView_) panelView_->free();
    panelView_ = nullptr;
    shown_ = false;
    if (d) d->flush();
}

void PopUpPanel::placeAt(std::int32_t origin, std::int32_t extent) {
    outsideOrigin(unpacked(origin));
    // A packed extent of 0 means the size is left alone, while an origin of 0 is an ordinary
    // position.
    if (extent) outsideExtent(unpacked(extent));
}

std::int32_t PopUpPanel::packedOrigin() { return packed(outsideOrigin()); }
std::int32_t PopUpPanel::packedExtent() { return packed(outsideExtent()); }

// The window passes focus questions to its panel view, and so refuses the focus while no panel is
// built.
bool PopUpPanel::canTakeFocus() { return panelView_ && panelView_->canTakeFocus(); }
bool PopUpPanel::couldTakeFocus() { return panelView_ && panelView_->couldTakeFocus(); }

void PopUpPanel::setFocus() {
    if (panelView_ && currentDispDriver) currentDispDriver->setFocus(panelView_);
}

bool PopUpPanel::processEvent() {
    const Context* c = context();
    const int kind = currentEvent.kind;
    // Moving the cursor with the right button held counts as a right press too.
    const bool rightPress =
        kind == EventKind::rightButtonDown || (kind == EventKind::cursorMove && currentEvent.rightDown);
    // The context's own lock, not the secured look every context takes while a secured
    // copy is written.
    if (rightPress && c && !c->locked() && !runOnly) {
        // The event ends here whatever handleRBDEvent returns. In a locked context or with runOnly
        // set, a right press goes on to the checks below instead.
        handleRBDEvent();
        return true;
    }
    // The system-menu icon answers for itself, whatever the panel under it would do.
    auto* bar = dynamic_cast<TitleBar*>(titleBar());
    if (bar && bar->menuIconContainsPt(currentEvent.position)) return bar->processEvent();
    return super::processEvent();
}

// The main program's pop-up holds many objects' frames: only the one pressed is outlined.
bool PopUpPanel::handleRBDEvent() {
    if (!isRootPanel()) {
        highlightAndWait();
        return true;
    }
    // When no frame lies under the pointer, the base class handles the event. Calling this class's
    // processEvent instead would lead straight back here.
    return (panelView_ && panelView_->highlightFrameAt(currentEvent.position)) || super::processEvent();
}

PopUpPanel* PopUpPanel::highlightAndWait() {
    outlineUntilNextEvent(this);
    return this;
}

bool PopUpPanel::rightButtonUp() { return panelView_ && panelView_->rightButtonUp(); }

// The operator drags the window unless the context keeps it in place.
bool PopUpPanel::leftButtonDown() {
    const Context* c = context();
    // The press counts as handled even when the window may not move.
    if (moveAllowed() && c && !c->popupLocked() && superView()) superView()->interactiveOpaqueMove(this);
    return true;
}

bool PopUpPanel::nonClientLeftButtonDown() {
    const Context* c = context();
    // On a window kept in place the press is swallowed, so the base class cannot start a drag from
    // the title bar.
    if (!moveAllowed() || !c || c->popupLocked()) return true;
    return super::nonClientLeftButtonDown();
}

// Tab, the page and editing keys and the function keys stay with the panel.
bool PopUpPanel::keyboardEvent() {
    const int code = currentEvent.keyCode;
    // Both ends of the range are included: 10 and 34 give true, 9 and 35 give false.
    return code == 3 || (code >= 10 && code <= 34);
}

}  // namespace qel
