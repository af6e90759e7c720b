/*
 * Makes and runs the edit window of one context: it finds or creates the window, holds its work
 * area and operator panel, and puts one of them in front. Either view may exist as saved text or
 * as a built object, not as both; detailView() and panelView() turn text into a view through
 * buildFromInfo(), makeView() and readView(), and the text is given up on the way. setClientView()
 * accepts nothing but a view already held here, so a caller fetches it through those getters
 * first. Opening, closing and warping go through the main window's list, with warpState_
 * remembering what a warp has to put back. The context and the window point at each other, and
 * free() undoes that link along with the views.
 */
#include "editor/contextcarrier.h"

#include <algorithm>

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/iopanel.h"
#include "editor/mstitlebar.h"
#include "editor/savedview.h"
#include "editor/termview.h"
#include "editor/workareacommands.h"
#include "model/context.h"
#include "model/ipfiler.h"
#include "model/keptviews.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/mdiframe.h"
#include "toolkit/stdcursors.h"

namespace qel {

// Gives every work area command the same handler. forwardToWorkArea() receives the selector along
// with the arguments, and that is how it tells one command from another.
#define QEL_FORWARD_TO_WORK_AREA(selector) ClassRecord::Method{selector, &ContextCarrier::forwardToWorkArea, false},
// Binds selector names to member functions. The two names need not agree: "delete", a C++ keyword,
// runs deleteContext(), and "editAddToPanel" runs addToUserPanel(). Where a method is overloaded,
// as verifyTitleStr and detailView are, a static_cast has to pick the overload, or the member
// pointer is ambiguous.
QEL_DEFINE_CLASS(ContextCarrier, nullptr, QEL_WORK_AREA_COMMANDS(QEL_FORWARD_TO_WORK_AREA)
                 QEL_METHOD("createSubAllowed", &ContextCarrier::createSubAllowed),
                 QEL_METHOD("contextObjectsSelected", &ContextCarrier::contextObjectsSelected),
                 QEL_METHOD("hasLocalOrExtUF", &ContextCarrier::hasLocalOrExtUF),
                 QEL_METHOD("open", &ContextCarrier::open),
                 QEL_METHOD("close", &ContextCarrier::close), QEL_METHOD("minimize", &ContextCarrier::minimize),
                 QEL_METHOD("warpOpen", &ContextCarrier::warpOpen), QEL_METHOD("warpClose", &ContextCarrier::warpClose),
                 QEL_METHOD("resetWarpState", &ContextCarrier::resetWarpState),
                 QEL_METHOD("hasPanelView", &ContextCarrier::hasPanelView),
                 QEL_METHOD("panelView", &ContextCarrier::panelView), QEL_METHOD("toPanel", &ContextCarrier::toPanel),
                 QEL_METHOD("toDetail", &ContextCarrier::toDetail),
                 QEL_METHOD("editAddToPanel", &ContextCarrier::addToUserPanel),
                 QEL_METHOD("createPanel", &ContextCarrier::createPanel),
                 QEL_METHOD("deletePanel", &ContextCarrier::deletePanel),
                 QEL_METHOD("createPanelAllowed", &ContextCarrier::createPanelAllowed),
                 QEL_METHOD("deletePanelAllowed", &ContextCarrier::deletePanelAllowed),
                 QEL_METHOD("syncUpCarbonCopies", &ContextCarrier::syncUpCarbonCopies),
                 QEL_METHOD("defaultMenu", &ContextCarrier::defaultMenu),
                 QEL_METHOD("restoreAllowed", &Window::restoreAllowed), QEL_METHOD("moveAllowed", &Window::moveAllowed),
                 QEL_METHOD("sizingAllowed", &ContextCarrier::sizingAllowed),
                 QEL_METHOD("minimizeAllowed", &Window::minimizeAllowed),
                 QEL_METHOD("maximizeAllowed", &Window::maximizeAllowed),
                 QEL_METHOD("moveFromUser", &Window::moveFromUser),
                 QEL_METHOD("sizeFromUser", &Window::sizeFromUser),
                 QEL_METHOD("notRunning", &ContextCarrier::notRunning),
                 QEL_METHOD("notImported", &ContextCarrier::notImported),
                 QEL_METHOD("notSecured", &ContextCarrier::notSecured),
                 QEL_METHOD("deleteAllowed", &ContextCarrier::deleteAllowed),
                 QEL_METHOD("delete", &ContextCarrier::deleteContext),
                 QEL_METHOD("copyToClipboard", &ContextCarrier::copyToClipboard),
                 QEL_METHOD("clear", &ContextCarrier::clear),
                 QEL_METHOD("savePanelImage:numColors:", &ContextCarrier::savePanelImageNumColors),
                 QEL_METHOD("createDelayedViewsNoError", &ContextCarrier::createDelayedViewsNoError),
                 QEL_METHOD("cloneAllowed", &ContextCarrier::cloneAllowed), QEL_METHOD("clone", &ContextCarrier::clone),
                 QEL_METHOD("help", &ContextCarrier::help),
                 QEL_METHOD("editDescription", &ContextCarrier::editDescription),
                 QEL_METHOD("insertTemplate", &ContextCarrier::insertTemplate),
                 QEL_METHOD("moreDataInputsAllowed", &ContextCarrier::moreDataInputsAllowed),
                 QEL_METHOD("moreDataOutputsAllowed", &ContextCarrier::moreDataOutputsAllowed),
                 QEL_METHOD("moreControlInputsAllowed", &ContextCarrier::moreControlInputsAllowed),
                 QEL_METHOD("exceptionHandlerAllowed", &ContextCarrier::exceptionHandlerAllowed),
                 QEL_METHOD("deleteInputsAllowed", &ContextCarrier::deleteInputsAllowed),
                 QEL_METHOD("deleteOutputsAllowed", &ContextCarrier::deleteOutputsAllowed),
                 QEL_METHOD("addDataInput", &ContextCarrier::addDataInput),
                 QEL_METHOD("addDataOutput", &ContextCarrier::addDataOutput),
                 QEL_METHOD("addControlInput", &ContextCarrier::addControlInput),
                 QEL_METHOD("addExceptionHandler", &ContextCarrier::addExceptionHandler),
                 QEL_METHOD("deleteInput", &ContextCarrier::deleteInput),
                 QEL_METHOD("deleteOutput", &ContextCarrier::deleteOutput),
                 QEL_METHOD("canBecomeUserFunction", &ContextCarrier::canBecomeUserFunction),
                 QEL_METHOD("makeUserFunction", &ContextCarrier::makeUserFunction),
                 QEL_METHOD("makeUOAllowed", &ContextCarrier::makeUOAllowed),
                 QEL_METHOD("convertUFtoUO", &ContextCarrier::convertUFtoUO),
                 QEL_METHOD("canBeSecured", &ContextCarrier::canBeSecured),
                 QEL_METHOD("saveSecuredVersion", &ContextCarrier::saveSecuredVersion),
                 QEL_METHOD("genCallBoxAllowed", &ContextCarrier::genCallBoxAllowed),
                 QEL_METHOD("genCallBox", &ContextCarrier::genCallBox),
                 QEL_METHOD("genFormulaCallBox", &ContextCarrier::genFormulaCallBox),
                 QEL_METHOD("genIfThenElseBox", &ContextCarrier::genIfThenElseBox),
                 QEL_METHOD("genShowPanel", &ContextCarrier::genShowPanel),
                 QEL_METHOD("genHidePanel", &ContextCarrier::genHidePanel),
                 QEL_METHOD("canBeUnpacked", &ContextCarrier::canBeUnpacked),
                 QEL_METHOD("unpack", &ContextCarrier::unpack), QEL_METHOD("locate", &ContextCarrier::locate),
                 QEL_METHOD("print", &ContextCarrier::print),
                 QEL_METHOD("programExplorerVisible", &ContextCarrier::programExplorerVisible),
                 QEL_METHOD("findCalls", &ContextCarrier::findCalls),
                 QEL_METHOD("findCallers", &ContextCarrier::findCallers),
                 QEL_METHOD("createPanelFromMenu", &ContextCarrier::createPanelFromMenu),
                 QEL_METHOD("deletePanelFromMenu", &ContextCarrier::deletePanelFromMenu),
                 QEL_METHOD("presentationViewFor:", &ContextCarrier::presentationViewFor),
                 QEL_METHOD("setProperties", &ContextCarrier::setProperties),
                 QEL_METHOD("toggleShowOnExec", &ContextCarrier::toggleShowOnExec),
                 QEL_METHOD("verifyTitleStr:",
                            static_cast<ContextCarrier* (ContextCarrier::*)(LineEditField*)>(&ContextCarrier::verifyTitleStr)),
                 QEL_METHOD("trigModeDeg", &ContextCarrier::trigModeDeg),
                 QEL_METHOD("trigModeRad", &ContextCarrier::trigModeRad),
                 QEL_METHOD("trigModeGrad", &ContextCarrier::trigModeGrad),
                 QEL_METHOD("isDegMode", &ContextCarrier::isDegMode),
                 QEL_METHOD("isRadMode", &ContextCarrier::isRadMode),
                 QEL_METHOD("isGradMode", &ContextCarrier::isGradMode),
                 // What the driver asks of the active window when it routes a menu command
                 // or F1; the selection is one for every work area.
                 QEL_METHOD("detailView", static_cast<ContextView* (ContextCarrier::*)()>(&ContextCarrier::detailView)),
                 QEL_METHOD("selectList", &ContextView::selectList));
#undef QEL_FORWARD_TO_WORK_AREA

namespace {

// The dialog colours and the object text font, looked up once.
struct Shared {
    // Stays false until a driver with both tables was there, so windows made earlier leave the
    // lookup to a later one.
    bool done = false;
    // Index 0 stands in until the lookup has run, and also for a name it does not find.
    ColorIndex dialogBox = 0, dialogBoxText = 0;
    FontIndex objectText = 0;
};
// One set for all edit windows. The colour and font getters below answer from here, not from the
// window.
Shared shared;

// Runs at each initialize() but does its work once. Until the driver has a colour table and a font
// table it returns with done unset, so the next window tries again. A negative index from a
// lookup, say -1, is raised to 0 by std::max, so that no negative index is stored.
void allocShared() {
    DispDriver* d = currentDispDriver;
    if (shared.done || !d || !d->colorTable() || !d->fontTable()) return;
    shared.done = true;
    shared.dialogBox = std::max<ColorIndex>(d->allocColorByName("Dialog Box"), 0);
    shared.dialogBoxText = std::max<ColorIndex>(d->allocColorByName("Dialog Box Text"), 0);
    shared.objectText = std::max<FontIndex>(d->allocFontByPropertyName("Object Text"), 0);
}

// Takes the pointer by reference, so the caller's field is null afterwards and a second call does
// nothing. The view leaves its parent before it is freed; otherwise the parent would keep a
// pointer to a dead child. A dependent link to the view is the caller's to remove first.
void dropView(auto*& v) {
    if (!v) return;
    v->removeFromSuperView();
    v->free();
    v = nullptr;
}

}  // namespace

ContextCarrier* ContextCarrier::forContext(Context* context) {
    // The carrier from before the call is what tells a window just made from one that was there:
    // only a new one differs from it, so an existing window is not awakened a second time.
    Object* had = context ? context->contextCarrier() : nullptr;
    ContextCarrier* window = readFor(context);
    if (window && window != had) window->awake();
    return window;
}

// The window class of the context's kind (the main program's has its own); a kind whose
// class is no edit window (a user object's names its frame) gets a plain one.
ContextCarrier* ContextCarrier::readFor(Context* context) {
    if (!context) return nullptr;
    if (auto* existing = dynamic_cast<ContextCarrier*>(context->contextCarrier())) return existing;
    // A kind without a bound class has a negative type index; nothing is created for it and the
    // plain window below is used.
    Object* made = IPFiler::classesBound() && context->devTypeIndex() >= 0
                       ? IPFiler::createViewOfType(carrierClient, context->devTypeIndex())
                       : nullptr;
    Owned<ContextCarrier> window(dynamic_cast<ContextCarrier*>(made));
    if (!window) {
        // The cast failed, so the Owned pointer took nothing and the object created is still to be
        // freed by hand.
        if (made) made->free();
        window.reset(ContextCarrier::new_());
    }
    // Comes before the blocks are read, because this call also registers the window with the
    // context. From here on readFor() for the same context finds this window instead of making
    // another.
    window->model(context);
    for (const KeptViewBlock& block : keptViewBlocks(context)) {
        if (block.key != "contextCarrier") continue;
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(block.inside.c_str())));
        window->DepObject::getFrom(in.get());
    }
    return window.release();
}

// A new window shows no view and has no warp state remembered; both views arrive later, from the
// program file's block or on first need.
Object* ContextCarrier::initialize() {
    super::initialize();
    allocShared();
    clientType_ = clientTypeNone;
    backgroundColorIndex(shared.dialogBox);
    terminalsDisplayed_ = true;
    warpState_ = 3;
    return this;
}

// The copy's work area and panel are read from the source's blocks on first need: the
// frames and lines of a work area are not copied one by one.
Object* ContextCarrier::copy() const {
    auto* twin = static_cast<ContextCarrier*>(super::copy());
    // The twin must not share views or strips with the source: free() drops whatever these fields
    // hold, so shared pointers would be freed twice.
    twin->detailView_ = nullptr;
    twin->panelView_ = nullptr;
    twin->inputPanel_ = twin->outputPanel_ = nullptr;
    twin->toPanelButton_ = twin->toDetailButton_ = nullptr;
    twin->clientType_ = clientTypeNone;
    auto textOf = [](View* v, const char* info) -> char* {
        // A view that was never built is copied as its kept text; a built one is written out
        // afresh, so changes made since it was read reach the twin.
        if (!v) return sc_strdup(info);
        Owned<MemStream> out(MemStream::new_());
        v->saveToLevel(out.get(), 0);
        return sc_strdup(out->readBuffer());
    };
    twin->detailViewInfo_ = textOf(detailView_, detailViewInfo_);
    twin->panelViewInfo_ = textOf(panelView_, panelViewInfo_);
    twin->numberFormatsInfo_ = sc_strdup(numberFormatsInfo_);
    return twin;
}

Object* ContextCarrier::free() {
    // The main window lets go of this window before anything in it is taken apart.
    if (MDIFrame* f = mainMDIFrame()) f->detachWindow(this);
    removeUserProgButtons();
    // The dependent links go while the views still exist, so that freeing them sends no change to
    // a window that is half gone.
    if (detailView_) detailView_->removeDependent(this);
    if (panelView_) panelView_->removeDependent(this);
    dropView(inputPanel_);
    dropView(outputPanel_);
    dropView(panelView_);
    dropView(detailView_);
    detailViewInfo_ = static_cast<char*>(sc_free(detailViewInfo_));
    panelViewInfo_ = static_cast<char*>(sc_free(panelViewInfo_));
    numberFormatsInfo_ = static_cast<char*>(sc_free(numberFormatsInfo_));
    // Cleared only when the context still names this window; another one may have registered
    // since, and its link has to stay.
    if (Context* c = contextModel(); c && c->contextCarrier() == this) c->contextCarrier(nullptr);
    return super::free();
}

// Passes the model on to whatever views and strips exist at this moment. Views built later get it
// from detailView(v) or readView().
View* ContextCarrier::model(Object* m) {
    super::model(m);
    auto* context = dynamic_cast<Context*>(m);
    if (context) context->contextCarrier(this);
    if (panelView_) panelView_->model(m);
    if (detailView_) detailView_->model(m);
    if (auto* bar = dynamic_cast<MSTitleBar*>(titleBar())) {
        // Anything but a user function gets the user object's bitmap, a null model included.
        bar->sysMenuBitmap(context && context->isUserFunction() ? "userfunc_intBmp" : "userobj_intBmp");
        bar->docBitmap(true);
    }
    for (IOPanel* strip : {inputPanel_, outputPanel_})
        if (strip) strip->model(m);
    return this;
}

Context* ContextCarrier::contextModel() const { return dynamic_cast<Context*>(model()); }

// Views

ContextCarrier* ContextCarrier::clientType(std::int32_t t) {
    clientType_ = t;
    if (t == clientTypeNone) caution("Unknown active view type");
    return this;
}

// Answers the work area only if it is built already, where detailView() would read the saved text
// or make an empty one.
View* ContextCarrier::detailViewIfExists() { return detailView_; }

// Reads the fields directly, so asking what is shown builds nothing. The answer is null while no
// view has been put in the window.
View* ContextCarrier::clientView() {
    if (clientType_ == clientTypePanel) return panelView_;
    if (clientType_ == clientTypeDetail) return detailView_;
    return nullptr;
}

View* ContextCarrier::makeView(int type) {
    Context* m = contextModel();
    if (!m || !IPFiler::classesBound() || m->devTypeIndex() < 0) return nullptr;
    Object* made = IPFiler::createViewOfType(type, m->devTypeIndex());
    auto* v = dynamic_cast<View*>(made);
    // A work area has to be a ContextView, since detailView_ holds that type; a panel may be any
    // View. An object of the wrong class is freed below and counts as not made.
    if (v && (type != detailViewClient || dynamic_cast<ContextView*>(v))) return v;
    if (made) made->free();
    return nullptr;
}

// Needs a context as model, which makeView() has checked before. The view is linked to the window
// before its text is read, so code that runs during the reading already finds it in place.
View* ContextCarrier::readView(View* v, Stream* in) {
    Context* m = contextModel();
    auto* area = dynamic_cast<ContextView*>(v);
    // Reading places objects and so may mark the context modified. The flag is cleared afterwards
    // only if it was clear before, which keeps the user's own unsaved changes marked.
    const bool wasModified = m->isModified();
    if (currentDispDriver) currentDispDriver->pushCursor(stdCursors[waitCursor]);
    // Runs on both ways out, after a good read and after an error, so each cursor pushed is popped
    // once.
    auto restore = [&] {
        if (currentDispDriver) currentDispDriver->popCursor();
        if (!wasModified) m->clearModified();
    };
    escGuard(
        [&] {
            if (area) {
                // Sets detailView_, the model and the carrier first. A call to detailView() while
                // the text is being read then answers this work area instead of starting a second
                // build.
                detailView(area);
                static_cast<DepObject*>(area)->getFrom(in);
                // Has to follow the reading: until then it is not known which objects the text
                // gave a frame.
                area->placeUnplacedObjects();
                area->backgroundColorIndex(shared.dialogBox);
                area->foregroundColorIndex(shared.dialogBoxText);
                area->outsideExtent(area->outsideExtent());
            } else {
                panelView_ = v;
                v->model(model());
                v->addDependent(this);
                static_cast<DepObject*>(v)->getFrom(in);
                v->awake();
            }
        },
        [&](int) {
            // Cursor and flag are put right before the error travels on to the caller.
            restore();
            propagateError();
        });
    restore();
    return v;
}

// Turns kept text into a view and takes the text over. info is a reference to the field, so
// clearing it here changes the window's own state.
View* ContextCarrier::buildFromInfo(int type, char*& info, View* present, NamedError twice) {
    // Text and a built view together would be two versions of the same thing, so this is raised as
    // an error instead of choosing one.
    if (present) raiseNamed(this, twice);
    // Without a view class of that kind the text stays: it is written back as read.
    View* v = makeView(type);
    if (!v) return nullptr;
    OwnedBlock<char> text(info);
    // Cleared before the reading starts, so a nested call does not find the text again. The block
    // itself lives in the local owner until the function ends.
    info = nullptr;
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text.get())));
    return readView(v, in.get());
}

ContextView* ContextCarrier::detailView() {
    // Three cases: kept text is built, a built work area is answered as it is, and with neither
    // one is made from empty text. The result can still be null when the context has no work area
    // class.
    if (detailViewInfo_) {
        buildFromInfo(detailViewClient, detailViewInfo_, detailView_, NamedError::detailViewAndInfoBothExist);
    } else if (!detailView_) {
        // A context that the program file gave no work area gets one from empty text, on
        // which the work area places all of its objects.
        char* none = sc_strdup("");
        buildFromInfo(detailViewClient, none, nullptr, NamedError::detailViewAndInfoBothExist);
        // buildFromInfo() sets the pointer to null once it takes the text, so there is something
        // to free here only when no view could be made.
        sc_free(none);
    }
    return detailView_;
}

// Unlike the work area, a panel is not made up when there is none: without text and without a view
// the answer is null.
View* ContextCarrier::panelView() {
    if (panelViewInfo_)
        buildFromInfo(panelViewClient, panelViewInfo_, panelView_, NamedError::panelViewAndInfoBothExist);
    return panelView_;
}

ContextCarrier* ContextCarrier::detailView(ContextView* v) {
    // Removed even when v is the same work area; the link is added again at the end, so it does
    // not pile up over repeated calls.
    if (detailView_) detailView_->removeDependent(this);
    for (IOPanel* strip : {inputPanel_, outputPanel_}) {
        if (!strip) continue;
        // The strips and each of their terminals, counted from 1, are pointed at the new work area
        // before the old one is freed below.
        strip->context(v);
        for (int i = 1; i <= strip->count(); ++i) strip->terminalAt(i)->context(v);
    }
    if (v != detailView_) {
        dropView(detailView_);
        detailView_ = v;
        if (v) v->model(model());
    }
    // Null is allowed: the old work area is gone by now and there is nothing to link.
    if (!v) return this;
    v->carrier(this);
    v->addDependent(this);
    return this;
}

// Only stores the block. A program with many contexts opens without building each work area, and
// detailView() does the rest on demand.
ContextCarrier* ContextCarrier::delayedGetDetailViewFrom(Stream* reader) {
    rememberBlockInto(detailViewInfo_, reader);
    return this;
}

ContextCarrier* ContextCarrier::delayedGetPanelViewFrom(Stream* reader) {
    rememberBlockInto(panelViewInfo_, reader);
    return this;
}

ContextCarrier* ContextCarrier::setClientViewClearSelectList(View* v, bool) {
    // Already in the window: nothing is detached or laid out again.
    if (v && v->superView() == this) return this;
    for (View* part : {static_cast<View*>(inputPanel_), static_cast<View*>(outputPanel_), panelView_,
                       static_cast<View*>(detailView_)})
        if (part) part->removeFromSuperView();
    // Views are told apart by comparing with the fields. Null or a view this window does not hold
    // ends in the error below, with the parts already detached.
    if (v && v == detailView_) {
        clientType_ = clientTypeDetail;
        v->attachTo(this);
        // The strips go with the work area, not with the panel. They are made the first time and
        // afterwards only detached and attached again.
        if (terminalsDisplayed_) {
            if (!inputPanel_) holdStrip(inputPanel_, defaultInputPanel());
            if (!outputPanel_) holdStrip(outputPanel_, defaultOutputPanel());
            inputPanel_->attachTo(this);
            outputPanel_->attachTo(this);
        }
    } else if (v && v == panelView_) {
        clientType_ = clientTypePanel;
        v->attachTo(this);
    } else {
        raiseNamed(this, NamedError::unknownAlternateView);
    }
    // Behind the title bar.
    for (View* part : {static_cast<View*>(inputPanel_), static_cast<View*>(outputPanel_), panelView_,
                       static_cast<View*>(detailView_)})
        if (part) part->moveToBack();
    if (auto* bar = dynamic_cast<TitleBar*>(titleBar())) {
        // Zoom is offered for the work area alone.
        if (clientType_ == clientTypeDetail)
            bar->enableZoom();
        else
            bar->disableZoom();
        if (Context* m = contextModel(); m && m->isSecured()) bar->disablePropertiesShortcut();
    }
    // Saved text counts as a view here, so the switch buttons appear without building the view
    // that is not shown.
    if (detailViewAvailable() && hasPanelView())
        addUserProgButtons();
    else
        removeUserProgButtons();
    // Sets the size it already has, to lay out the client and strips just attached.
    extent(extent());
    return this;
}

// Takes the field by reference so that one function serves both strips. Passing the strip already
// held leaves it alone.
ContextCarrier* ContextCarrier::holdStrip(IOPanel*& field, IOPanel* strip) {
    if (field && field != strip) dropView(field);
    field = strip;
    return this;
}

View* ContextCarrier::deviceContainingPt(PackedPoint p) {
    const Context* m = contextModel();
    if ((m && m->isImported()) || !containsPt(p)) return nullptr;
    // With the panel in front, or off the work area, the window itself is the device; the work
    // area is asked only about points on it.
    if (clientType_ != clientTypeDetail || !detailView_ || !detailView_->containsPt(p)) return this;
    return detailView_->deviceContainingPt(p);
}

// The context's program is emptied: the window shows its empty work area, and the panel
// goes with its saved text.
ContextCarrier* ContextCarrier::clear() {
    // Remembers whether the window was visible, so a hidden one is not brought up by being
    // cleared.
    const bool shown = !erased();
    if (shown) erase();
    // Dropped before detailView() is called below; otherwise that call would bring the old
    // program's frames back from the text.
    detailViewInfo_ = static_cast<char*>(sc_free(detailViewInfo_));
    ContextView* area = detailView_;
    if (area) {
        // The selection goes first, while its frames still exist.
        if (area->contextObjectsSelected()) area->unSelectAll();
        area->clear();
    }
    removeUserProgButtons();
    if (panelView_) panelView_->removeDependent(this);
    dropView(panelView_);
    panelViewInfo_ = static_cast<char*>(sc_free(panelViewInfo_));
    if (Context* m = contextModel()) m->clear();
    // No work area had been built. It is made now, after the context was emptied, so no old
    // objects are placed on it. Putting it in lays the window out again, hence the size kept and
    // set back.
    if (!area) {
        const PackedPoint keep = outsideExtent();
        setClientView(detailView());
        outsideExtent(keep);
    } else if (clientType_ != clientTypeDetail) {
        setClientView(area);
        clientViewExtent(area->outsideExtent());
    }
    if (shown) show();
    return this;
}

// Opening and closing

ContextCarrier* ContextCarrier::open() {
    MDIFrame* f = mainMDIFrame();
    if (!f) return this;
    // A window not yet in the main window's list is prepared and attached. One in the list is
    // activated, and a minimized one is also prepared before and restored after.
    if (!f->isInMDIWindowList(this)) {
        prepareToOpen();
        f->attachWindow(this);
        return this;
    }
    // Read before activating, since the later restore depends on the state the window had when the
    // call came.
    const bool minimized = isMinimized();
    if (minimized) prepareToOpen();
    f->activateWindow(this);
    if (minimized) restore();
    return this;
}

// Minimizing or closing this way also forgets a pending warp, so a later warpClose() does not
// override it.
ContextCarrier* ContextCarrier::minimize() {
    Window::minimize();
    syncUpCarbonCopies();
    return resetWarpState();
}

ContextCarrier* ContextCarrier::close() {
    Window::close();
    syncUpCarbonCopies();
    return resetWarpState();
}

ContextCarrier* ContextCarrier::warpOpen() {
    // Records the state only if none is held: 0 for not open, 1 for open, 2 for minimized. A
    // window closed before the run gets 0; a second warpOpen() finds 0, not 3, and leaves it, so
    // warpClose() still closes the window.
    if (warpState_ == 3) {
        MDIFrame* f = mainMDIFrame();
        warpState_ = !f || !f->isInMDIWindowList(this) ? 0 : isMinimized() ? 2 : 1;
    }
    return open();
}

ContextCarrier* ContextCarrier::warpClose() {
    // A window that has left the list in the meantime needs nothing put back. States 1 and 3 leave
    // it open as it is.
    if (MDIFrame* f = mainMDIFrame(); f && f->isInMDIWindowList(this)) {
        // Calls the base versions on purpose: the window's own close() and minimize() would also
        // tell the panel copies to rebuild.
        if (warpState_ == 0)
            Window::close();
        else if (warpState_ == 2)
            Window::minimize();
    }
    return resetWarpState();
}

ContextCarrier* ContextCarrier::resetWarpState() {
    warpState_ = 3;
    return this;
}

ContextCarrier* ContextCarrier::syncUpCarbonCopies() {
    // Does nothing while the context runs, so copied panels are not rebuilt in the middle of a
    // run.
    if (Context* m = contextModel(); m && !m->isRunning()) m->changed(Change::panelCopies);
    return this;
}

// Colours and fonts

ColorIndex ContextCarrier::backgroundColorIndex() { return shared.dialogBox; }
ColorIndex ContextCarrier::foregroundColorIndex() { return shared.dialogBoxText; }
FontIndex ContextCarrier::font() { return shared.objectText; }

// The colour goes to the window and to a built work area. It is not kept for one built later,
// which readView() gives the shared dialog colours, and the getter above goes on answering the
// shared colour.
View3d* ContextCarrier::backgroundColorIndex(ColorIndex c) {
    super::backgroundColorIndex(c);
    if (detailView_) detailView_->backgroundColorIndex(c);
    return this;
}

// Reaches only a work area that is built; without one the call has no effect.
View* ContextCarrier::foregroundColorIndex(ColorIndex c) {
    if (detailView_) detailView_->foregroundColorIndex(c);
    return this;
}

View* ContextCarrier::font(FontIndex f) {
    if (detailView_) detailView_->font(f);
    return this;
}

}  // namespace qel
