/*
 * Implements the frame around an object in a work area: a border, an optional title bar, input and
 * output pin panels, and a client that is either the icon or the open view. setClientView chooses
 * which parts are attached and layout places them, so a change of size has to go through extent,
 * which calls layout. The stored rectangle is the outer one and includes the selection shadow
 * while selected_ is set; the geometry methods take border and shadow off or add them. Views not
 * on display stay owned by the frame until free or releaseViews.
 */
#include "editor/devcarrier.h"

#include <algorithm>

#include "editor/contextview.h"
#include "editor/framecolors.h"
#include "editor/iopanel.h"
#include "editor/ptabvg.h"
#include "editor/titlebar.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"

namespace qel {

// The strings are the names under which the methods can be called by message; "delete" is answered
// by cut.
QEL_DEFINE_CLASS(DevCarrier, nullptr, QEL_METHOD("defaultMenu", &DevCarrier::defaultMenu),
                 QEL_METHOD("printObject", &DevCarrier::printObject),
                 QEL_METHOD("plotObject", &DevCarrier::plotObject),
                 QEL_METHOD("restoreAllowed", &DevCarrier::restoreAllowed),
                 QEL_METHOD("notImported", &DevCarrier::notImported),
                 QEL_METHOD("minimizeAllowed", &DevCarrier::minimizeAllowed),
                 QEL_METHOD("cloneAllowed", &DevCarrier::cloneAllowed),
                 QEL_METHOD("replacementAllowed", &DevCarrier::replacementAllowed),
                 QEL_METHOD("deleteAllowed", &DevCarrier::deleteAllowed),
                 QEL_METHOD("moreDataInputsAllowed", &DevCarrier::moreDataInputsAllowed),
                 QEL_METHOD("moreDataOutputsAllowed", &DevCarrier::moreDataOutputsAllowed),
                 QEL_METHOD("moreControlInputsAllowed", &DevCarrier::moreControlInputsAllowed),
                 QEL_METHOD("exceptionHandlerAllowed", &DevCarrier::exceptionHandlerAllowed),
                 QEL_METHOD("deleteInputsAllowed", &DevCarrier::deleteInputsAllowed),
                 QEL_METHOD("deleteOutputsAllowed", &DevCarrier::deleteOutputsAllowed),
                 QEL_METHOD("restore", &DevCarrier::restore), QEL_METHOD("open", &DevCarrier::open),
                 QEL_METHOD("close", &DevCarrier::close), QEL_METHOD("clone", &DevCarrier::clone),
                 QEL_METHOD("replace", &DevCarrier::replace), QEL_METHOD("help", &DevCarrier::help),
                 QEL_METHOD("setProperties", &DevCarrier::setProperties),
                 QEL_METHOD("editDescription", &DevCarrier::editDescription),
                 QEL_METHOD("insertTemplate", &DevCarrier::insertTemplate), QEL_METHOD("delete", &DevCarrier::cut),
                 QEL_METHOD("addDataInput", &DevCarrier::addDataInput),
                 QEL_METHOD("addDataInputAt:", &DevCarrier::addDataInputAt),
                 QEL_METHOD("addDataOutput", &DevCarrier::addDataOutput),
                 QEL_METHOD("addDataOutputAt:", &DevCarrier::addDataOutputAt),
                 QEL_METHOD("addControlInput", &DevCarrier::addControlInput),
                 QEL_METHOD("addExceptionHandler", &DevCarrier::addExceptionHandler),
                 QEL_METHOD("deleteInput", &DevCarrier::deleteInput),
                 QEL_METHOD("deleteOutput", &DevCarrier::deleteOutput),
                 QEL_METHOD("deleteInputPin:", &DevCarrier::deleteInputPin),
                 QEL_METHOD("deleteOutputPin:", &DevCarrier::deleteOutputPin));

// Shared by all frames. The highlight adds this width on selecting and subtracts it on
// deselecting, so it must not change while a frame is selected.
int DevCarrier::shadowWidth_ = 6;
bool DevCarrier::snapToGridEnabled_ = true;

// Rounds towards larger values. Were the unit 5, half would be 2: 5 gives 9 / 5 = 1 and stays 5, 6
// gives 10 / 5 = 2 and becomes 10, and -7 is truncated to -5. An even unit would carry a positive
// multiple on to the next one.
int DevCarrier::snapUp(int v) {
    const int half = gridUnit / 2;
    return v + half > 0 ? gridUnit * ((v + 2 * half) / gridUnit) : gridUnit * (v / gridUnit);
}

Object* DevCarrier::initialize() {
    super::initialize();
    frameColors();
    shadowWidth_ = 6;
    clientType_ = clientUnknown;
    showTitle_ = true;
    // Goes through the setter, which also works out the two border shades; the text colour and
    // font are just noted, as there are no parts yet to pass them to.
    backgroundColorIndex(frameColors().object);
    fgColor_ = frameColors().text;
    textFont_ = frameColors().textFont;
    redrawOnResize(false);
    return this;
}

Object* DevCarrier::copy() const {
    auto* twin = static_cast<DevCarrier*>(super::copy());
    // The twin starts without lines or work area. The pointers to parts are cleared as well and
    // refilled below with copies, so that the two frames never free the same part.
    twin->inputConnections_ = twin->outputConnections_ = nullptr;
    twin->context_ = nullptr;
    twin->titleBar_ = nullptr;
    twin->inputPanel_ = twin->outputPanel_ = nullptr;
    twin->iconView_ = twin->openView_ = nullptr;
    // Each frame releases these strings in its own free, so they cannot be shared.
    twin->iconViewInfo_ = sc_strdup(iconViewInfo_);
    twin->openViewInfo_ = sc_strdup(openViewInfo_);
    auto twinOf = [&](View* v) -> View* {
        if (!v) return nullptr;
        auto* c = static_cast<View*>(v->copy());
        // Only a part attached here is attached in the twin. The view not on display is copied
        // too, but stays detached.
        if (v->superView() == this) c->attachTo(twin);
        return c;
    };
    twin->titleBar_ = static_cast<TitleBar*>(twinOf(titleBar_));
    twin->iconView_ = twinOf(iconView_);
    twin->openView_ = twinOf(openView_);
    twin->inputPanel_ = static_cast<IOPanel*>(twinOf(inputPanel_));
    twin->outputPanel_ = static_cast<IOPanel*>(twinOf(outputPanel_));
    // The panels point back to their frame and have to be turned to the new one.
    for (IOPanel* strip : {twin->inputPanel_, twin->outputPanel_})
        if (strip) strip->carrier(twin);
    return twin;
}

Object* DevCarrier::free() {
    unSelect();
    if (inputConnections_) inputConnections_ = static_cast<IdList*>(inputConnections_->free());
    if (outputConnections_) {
        // Only the output list has its contents freed; the input list goes without touching its
        // elements.
        outputConnections_->freeContents();
        outputConnections_ = static_cast<IdList*>(outputConnections_->free());
    }
    // The model may have been given another view by now; only if it still points here are it and
    // the work area told.
    if (NPortDevice* m = device(); m && m->viewIfExists() == this) {
        m->view(nullptr);
        if (context_) context_->detachDevice(this);
    }
    // A part is taken out of its super view before it is freed, so that no freed part is left
    // among the subviews when super::free runs.
    auto drop = [](auto*& v) {
        if (!v) return;
        v->removeFromSuperView();
        v->free();
        v = nullptr;
    };
    drop(titleBar_);
    drop(inputPanel_);
    drop(outputPanel_);
    drop(iconView_);
    drop(openView_);
    iconViewInfo_ = static_cast<char*>(sc_free(iconViewInfo_));
    openViewInfo_ = static_cast<char*>(sc_free(openViewInfo_));
    return super::free();
}

NPortDevice* DevCarrier::device() const { return static_cast<NPortDevice*>(model()); }

View* DevCarrier::model(Object* m) {
    auto* obj = static_cast<NPortDevice*>(m);
    if (obj) {
        // Slot 0 belongs to the sequence pin and the numbered pins start at 1, so an object with 3
        // inputs needs 4 slots.
        const int ins = obj->numInputs() + 1, outs = obj->numOutputs() + 1;
        if (inputConnections_ && inputConnections_->capacity() != ins) inputConnections_->capacity(ins);
        if (outputConnections_ && outputConnections_->capacity() != outs) {
            // The contents are freed before the resize, in keeping with free(), where this list
            // also owns its elements.
            outputConnections_->freeContents();
            outputConnections_->capacity(outs);
        }
    }
    super::model(m);
    // The link back to this frame is the one free() tests before it detaches.
    if (obj) obj->view(this);
    for (View* v : {iconView_, openView_, static_cast<View*>(titleBar_), static_cast<View*>(inputPanel_),
                    static_cast<View*>(outputPanel_)})
        if (v) v->model(m);
    return this;
}

DevCarrier* DevCarrier::context(FrameHost* host) { return context_ = host, this; }

// Geometry

int DevCarrier::titleHeight() const { return hasTitleBar() ? titleBar_->outsideHeight() : 0; }

// The outer size without the shadow: a selected frame stored as 106 by 56 with a shadow of 6 has a
// body of 100 by 50.
PackedPoint DevCarrier::bodyExtent() const {
    const int s = selected_ ? shadowWidth_ : 0;
    return extent_ - PackedPoint(s, s);
}

PackedPoint DevCarrier::origin() const { return origin_ + PackedPoint(borderWidth, borderWidth); }

// origin() and extent() describe the area inside the border, while origin_ and extent_ hold the
// outer rectangle. The setters of the same names convert the other way.
PackedPoint DevCarrier::extent() const { return bodyExtent() - PackedPoint(2 * borderWidth, 2 * borderWidth); }

Rectangle* DevCarrier::origin(PackedPoint p) {
    View::origin(p - PackedPoint(borderWidth, borderWidth));
    return this;
}

PackedPoint DevCarrier::minimumSize() {
    int pins = 0;
    if (snapToGridEnabled_ && device()) {
        const int n = std::max(device()->numInputs(), device()->numOutputs());
        // n pins need n + 1 grid steps, with one pixel more for an even n. Two inputs and three
        // outputs give n = 3, hence four steps and no extra pixel. The title bar comes on top of
        // that.
        pins = (n + 1) * gridUnit + (n % 2 == 0 ? 1 : 0);
    }
    const int s = selected_ ? shadowWidth_ : 0;
    return {30 + s, std::max(20, pins + titleHeight()) + s};
}

Rectangle* DevCarrier::extent(PackedPoint e) {
    const int s = selected_ ? shadowWidth_ : 0;
    const PackedPoint outside = e + PackedPoint(2 * borderWidth + s, 2 * borderWidth + s);
    // The minimum applies to the outer size, so the frame can end up larger than asked for;
    // clientViewExtent corrects for this.
    View::extent(PackedPoint::max(outside, minimumSize()));
    layout();
    return this;
}

// Works from the outside in: the title bar takes the top, the panels take the sides of what is
// left, and the client gets the rest. An icon has neither title bar nor panels and fills the whole
// inside.
void DevCarrier::layout() {
    const PackedPoint inside = origin(), size = extent();
    int left = inside.x(), top = inside.y(), w = size.x(), h = size.y();
    if (clientType_ == clientOpen) {
        if (hasTitleBar()) {
            const int t = std::min<int>(titleBar_->defaultExtent().y(), h);
            titleBar_->outsideExtent({w, t});
            titleBar_->outsideOrigin(inside);
            top += t;
            h -= t;
        }
        if (inputPanel_ && terminalsDisplayed_) {
            // The input panel may take half the width at most, and the output panel below no more
            // than what remains. With 40 pixels and two panels of 30, each gets 20 and the client
            // 0, never less.
            const int p = std::min(w / 2, snapUp(inputPanel_->defaultExtent().x()));
            inputPanel_->outsideOrigin({left, top});
            inputPanel_->outsideExtent({p, h});
            left += p;
            w -= p;
        } else if (inputPanel_) {
            // A panel whose pins are hidden is kept as a strip of no width on the frame's edge,
            // over the full height including the title; the output panel gets the same on the
            // right.
            inputPanel_->outsideOrigin(inside);
            inputPanel_->outsideExtent({0, size.y()});
        }
        if (outputPanel_ && terminalsDisplayed_) {
            const int p = std::min(w, snapUp(outputPanel_->defaultExtent().x()));
            w -= p;
            outputPanel_->outsideOrigin({left + w, top});
            outputPanel_->outsideExtent({p, h});
        } else if (outputPanel_) {
            outputPanel_->outsideOrigin({inside.x() + size.x(), inside.y()});
            outputPanel_->outsideExtent({0, size.y()});
        }
    }
    View* client = clientView();
    // A client attached elsewhere, or not at all, is not this frame's to place.
    if (!client || client->superView() != this) return;
    if (client->outsideExtent() != PackedPoint(w, h)) client->outsideExtent({w, h});
    if (client->outsideOrigin() != PackedPoint(left, top)) client->outsideOrigin({left, top});
}

namespace {

// A missing panel counts as having no size; layout rounds the widths in the same way, so the two
// agree.
PackedPoint snappedDefault(IOPanel* strip) {
    if (!strip) return {};
    const PackedPoint d = strip->defaultExtent();
    return {DevCarrier::snapUp(d.x()), DevCarrier::snapUp(d.y())};
}

}  // namespace

PackedPoint DevCarrier::defaultExtent() {
    View* client = clientView();
    const PackedPoint c = PackedPoint::max(client ? client->defaultExtent() : PackedPoint(), {10, 10});
    int w = c.x(), h = c.y();
    if (clientType_ == clientOpen) {
        const PackedPoint t = hasTitleBar() ? titleBar_->defaultExtent() : PackedPoint();
        PackedPoint i, u;
        if (terminalsDisplayed_) i = snappedDefault(inputPanel_), u = snappedDefault(outputPanel_);
        // A title of 80 by 20, two panels of 15 by 40 and a client of 60 by 30 give a width of
        // max(80, 90) = 90 and a height of 20 + 40 = 60, before border and shadow.
        w = std::max<int>(t.x(), i.x() + u.x() + c.x());
        h = t.y() + std::max<int>({i.y(), u.y(), c.y()});
    }
    const int s = selected_ ? shadowWidth_ : 0;
    return PackedPoint::max({w + 2 * borderWidth + s, h + 2 * borderWidth + s}, minimumSize());
}

// What the frame adds around its client; clientViewExtent uses it as the first estimate of the
// outer size.
PackedPoint DevCarrier::nonClientExtent() {
    const int b = 2 * borderWidth + (selected_ ? shadowWidth_ : 0);
    if (clientType_ == clientIcon) return {b, b};
    int w = b;
    if (terminalsDisplayed_)
        for (IOPanel* strip : {inputPanel_, outputPanel_})
            if (strip) w += snapUp(strip->defaultExtent().x());
    return {w, b + (hasTitleBar() ? titleBar_->defaultExtent().y() : 0)};
}

// Moves the whole frame so that its client lands on p. If this frame is itself the client of
// another, the move is handed to the enclosing frame, which must then be a DevCarrier: a client at
// (20,30) wanted at (25,30) shifts the outermost one by (5,0).
DevCarrier* DevCarrier::clientViewOrigin(PackedPoint p) {
    View* client = clientView();
    if (!client || client->outsideOrigin() == p) return this;
    const PackedPoint d = p - client->outsideOrigin();
    if (superView() && superView()->clientView() == this)
        static_cast<DevCarrier*>(superView())->clientViewOrigin(outsideOrigin() + d);
    else
        moveBy(d);
    return this;
}

DevCarrier* DevCarrier::clientViewExtent(PackedPoint e) {
    View* client = clientView();
    PackedPoint target = e + nonClientExtent();
    // The minimum size or the panels may leave the client with another size than planned. Each
    // round adds the difference: a client of 90 where 100 was asked for makes the frame 10 wider.
    // Three rounds bound the search where no exact fit exists.
    for (int attempt = 0; attempt < 3; ++attempt) {
        outsideExtent(target);
        if (!client || client->outsideExtent() == e) break;
        target = outsideExtent() + e - client->outsideExtent();
    }
    return this;
}

// The centre of the body below the title bar, without the shadow. Snapping aligns this point, and
// toAltView holds it still.
PackedPoint DevCarrier::pinCenter() {
    const PackedPoint b = bodyExtent();
    const int t = titleHeight();
    return {origin_.x() + b.x() / 2, origin_.y() + t + (b.y() - t) / 2};
}

// The move that brings the centre of a frame at p with outer size s onto the grid counted from the
// work area's anchor. The title bar and shadow are left out, as in pinCenter. Were the unit 10, a
// centre 23 from the anchor would round to 20 and give -3, and one at -27 would round to -30 and
// also give -3.
PackedPoint DevCarrier::snapDeltaForSize(PackedPoint p, PackedPoint s) {
    int bodyH = s.y(), top = p.y(), bodyW = s.x();
    if (hasTitleBar()) {
        bodyH -= titleBar_->outsideHeight();
        top += titleBar_->outsideHeight();
    }
    if (selected_) bodyW -= shadowWidth_, bodyH -= shadowWidth_;
    const PackedPoint anchor = context_ ? context_->anchorPt() : PackedPoint();
    const int dx0 = bodyW / 2 + p.x() - anchor.x(), dy0 = top + bodyH / 2 - anchor.y();
    auto round = [](int d) {
        return (d > 0 ? (d + gridUnit / 2) / gridUnit : (d - gridUnit / 2) / gridUnit) * gridUnit;
    };
    return {round(dx0) - dx0, round(dy0) - dy0};
}

DevCarrier* DevCarrier::snapToGrid() {
    if (!snapToGridEnabled_) return this;
    const PackedPoint d = snapDeltaForSize(outsideOrigin(), outsideExtent());
    if (!d.isZero()) moveBy(d);
    return this;
}

View* DevCarrier::moveToSize(PackedPoint p, PackedPoint s) {
    if (snapToGridEnabled_) View::moveToSize(p + snapDeltaForSize(p, s), s);
    setModified();
    return this;
}

bool DevCarrier::containsPt(PackedPoint p) const {
    // The last pixel that belongs to the body: one of width 100 starting at 0 ends at 99. Border
    // and shadow do not count as inside.
    const PackedPoint corner = origin_ + bodyExtent() - onePoint;
    return p.x() >= origin_.x() + borderWidth && p.x() <= corner.x() - borderWidth &&
           p.y() >= origin_.y() + borderWidth && p.y() <= corner.y() - borderWidth;
}

PackedPoint DevCarrier::visualExtent() { return bodyExtent(); }

DevCarrier* DevCarrier::visualOrigin(PackedPoint p) { return outsideOrigin(p), this; }

// Takes the size as seen, without the shadow, and adds the shadow back for the stored rectangle.
DevCarrier* DevCarrier::visualExtent(PackedPoint e) {
    const int s = selected_ ? shadowWidth_ : 0;
    return outsideExtent(e + PackedPoint(s, s)), this;
}

// p is the last pixel inside, hence the added point: origin 10 and corner 19 make a size of 10.
DevCarrier* DevCarrier::visualCorner(PackedPoint p) { return visualExtent(p - visualOrigin() + onePoint); }

bool DevCarrier::canStretchX() { return clientView() ? clientView()->canStretchX() : true; }
bool DevCarrier::canStretchY() { return clientView() ? clientView()->canStretchY() : true; }

// Client views

View* DevCarrier::clientView() {
    if (clientType_ == clientIcon) return iconView_;
    if (clientType_ == clientOpen) return openView_;
    // A null answer stands for a frame whose client has not been chosen yet.
    return nullptr;
}

DevCarrier* DevCarrier::iconView(View* v) {
    // The frame owns its views, so the one replaced is freed here; setting the same view again
    // must not free it.
    if (iconView_ && iconView_ != v) iconView_->removeFromSuperView(), iconView_->free();
    iconView_ = v;
    if (v && model()) v->model(model());
    return this;
}

DevCarrier* DevCarrier::openView(View* v) {
    if (openView_ && openView_ != v) openView_->removeFromSuperView(), openView_->free();
    openView_ = v;
    if (v && model()) v->model(model());
    return this;
}

DevCarrier* DevCarrier::setClientView(std::int32_t type) {
    View* v = type == clientIcon ? iconView_ : type == clientOpen ? openView_ : nullptr;
    // The view must already exist. One that is attached here is the present client, and nothing is
    // rebuilt.
    if (!v || v->superView() == this) return this;
    for (View* part : {static_cast<View*>(titleBar_), static_cast<View*>(inputPanel_),
                       static_cast<View*>(outputPanel_), iconView_, openView_})
        if (part && part->superView() == this) part->removeFromSuperView();
    // Set before the parts are attached, because clientView, hasTitleBar and layout all go by it.
    clientType_ = type;
    v->attachTo(this);
    if (type == clientOpen) {
        if (showTitle_) {
            ensureTitleBar()->attachTo(this);
        }
        if (terminalsDisplayed_) {
            if (!inputPanel_) inputPanel(defaultInputPanel());
            if (!outputPanel_) outputPanel(defaultOutputPanel());
            for (IOPanel* strip : {inputPanel_, outputPanel_})
                if (strip->superView() != this) strip->attachTo(this);
        }
    }
    // Each part goes behind the one before it, so the title bar ends in front of the panels and
    // the client lies at the very back.
    for (View* part : {static_cast<View*>(titleBar_), static_cast<View*>(inputPanel_),
                       static_cast<View*>(outputPanel_), iconView_, openView_})
        if (part && part->superView() == this) part->moveToBack();
    return this;
}

DevCarrier* DevCarrier::toAltView(std::int32_t type) {
    View* v = type == clientIcon ? iconView() : openView();
    if (!v) return this;
    // The focused view may sit in the client about to be detached, so the focus is released before
    // the switch.
    if (currentDispDriver) currentDispDriver->setFocus(static_cast<View*>(nullptr));
    const PackedPoint centre = pinCenter();
    const bool shown = !erased() && isAttachedToDisplay();
    if (shown) erase();
    setClientView(type);
    const PackedPoint e = v->outsideExtent();
    // A view that was never given a size gets the default one; otherwise the view keeps its own
    // size and the frame is fitted around it.
    if (e.x() < 1 || e.y() < 1)
        setDefaultExtent();
    else
        clientViewExtent(e);
    // Puts the pin centre back where it was: if it went from (100,80) to (90,95), the frame moves
    // by (10,-15).
    moveBy(centre - pinCenter());
    moveToFront();
    if (shown) show();
    if (!erased()) {
        // The pins moved with the new view, and the frame may now reach past the area's scroll range.
        updateLines(type == clientIcon);
        if (ContextView* area = workArea()) area->computeBounds();
    }
    return this;
}

DevCarrier* DevCarrier::open() { return clientType_ == clientIcon && openView() ? toAltView(clientOpen) : this; }

View* DevCarrier::openViewOfIcon() {
    // A file that kept only the icon leaves the open view to be made from the kind.
    if (!openViewAvailable()) openViewInfo_ = sc_strdup("");
    return openView();
}

DevCarrier* DevCarrier::restore() {
    if (clientType_ == clientIcon) openViewOfIcon();
    return open();
}

DevCarrier* DevCarrier::close() {
    // An object placed open from a menu, or read from a file that kept only its open view,
    // has no icon yet: it is made from the kind.
    if (clientType_ != clientIcon && !iconViewAvailable()) iconViewInfo_ = sc_strdup("");
    return iconView() && clientType_ != clientIcon ? toAltView(clientIcon) : this;
}

// Hands both views over without freeing them, unlike free(); from here on their owner is the
// caller.
DevCarrier* DevCarrier::releaseViews() {
    for (View** v : {&iconView_, &openView_}) {
        if (*v) (*v)->removeFromSuperView();
        *v = nullptr;
    }
    return this;
}

// Title bar

TitleBar* DevCarrier::defaultTitleBar() {
    TitleBar* bar = TitleBar::new_();
    bar->enableSystemMenu();
    bar->model(model());
    bar->enableClose();
    // The shortcut is withheld only for a locked object; a frame without a model still gets it.
    if (!device() || !device()->isLocked()) bar->enablePropertiesShortcut();
    const FrameColors& fc = frameColors();
    bar->font(fc.titleFont);
    bar->backgroundColorIndex(fc.title);
    bar->foregroundColorIndex(fc.titleText);
    return bar;
}

View* DevCarrier::titleBar() { return titleBar_; }

bool DevCarrier::hasTitleBar() const { return titleBar_ && showTitle_ && clientType_ != clientIcon; }

// For an icon this tells whether the open view will have a title bar once it is shown.
bool DevCarrier::openViewHasTitleBar() const { return clientType_ == clientIcon ? showTitle_ : hasTitleBar(); }

// On an icon only the wish is noted; setClientView attaches the bar when the frame opens.
DevCarrier* DevCarrier::enableTitleBar() {
    showTitle_ = true;
    if (clientType_ != clientIcon && ensureTitleBar()->superView() != this) titleBar_->attachTo(this);
    return this;
}

DevCarrier* DevCarrier::disableTitleBar() {
    showTitle_ = false;
    // The bar is detached but kept, so its colours and font are still there when it is shown
    // again.
    if (clientType_ != clientIcon && titleBar_) titleBar_->removeFromSuperView();
    return this;
}

DevCarrier* DevCarrier::toggleTitleBar() {
    const bool wasErased = erased();
    if (!wasErased) erase();
    View* client = clientView();
    const PackedPoint o = client ? client->outsideOrigin() : outsideOrigin();
    const PackedPoint e = client ? client->outsideExtent() : outsideExtent();
    if (hasTitleBar())
        disableTitleBar();
    else
        enableTitleBar();
    // The client keeps its place and size while the frame grows or shrinks around it. The size
    // comes first, since the new layout shifts the client and the origin call then puts it back.
    clientViewExtent(e);
    clientViewOrigin(o);
    if (!wasErased) show();
    setModified();
    return this;
}

TitleBar* DevCarrier::ensureTitleBar() {
    if (!titleBar_) titleBar_ = defaultTitleBar();
    return titleBar_;
}

// The icon shows the title colours and font too.
DevCarrier* DevCarrier::titleBarBackgroundColorIndex(ColorIndex c) {
    // Makes the bar if there is none yet, so the colour is kept even while no title is shown.
    ensureTitleBar()->backgroundColorIndex(c);
    if (iconView_) iconView_->backgroundColorIndex(c, c, c);
    return this;
}

DevCarrier* DevCarrier::titleBarForegroundColorIndex(ColorIndex c) {
    ensureTitleBar()->foregroundColorIndex(c);
    if (iconView_) iconView_->foregroundColorIndex(c);
    return this;
}

DevCarrier* DevCarrier::titleBarFont(FontIndex f) {
    ensureTitleBar()->font(f);
    if (iconView_) iconView_->font(f);
    return this;
}

// Colours and fonts

DevCarrier* DevCarrier::backgroundColorIndex(ColorIndex c) {
    bgColor_ = c;
    // Without a driver and colour table no shades can be allocated; the two keep their former
    // values, which are then passed on with the new colour.
    if (currentDispDriver && currentDispDriver->colorTable())
        currentDispDriver->alloc3dColorsByIndexTsBs(c, &topColor_, &bottomColor_);
    for (IOPanel* strip : {inputPanel_, outputPanel_})
        if (strip) strip->backgroundColorIndex(c);
    if (openView_) openView_->backgroundColorIndex(c, topColor_, bottomColor_);
    return this;
}

View* DevCarrier::foregroundColorIndex(ColorIndex c) {
    fgColor_ = c;
    for (IOPanel* strip : {inputPanel_, outputPanel_})
        if (strip) strip->foregroundColorIndex(c);
    if (openView_) openView_->foregroundColorIndex(c);
    return this;
}

// The frame's own colour and font stay unused while the open view has none.
ColorIndex DevCarrier::foregroundColorIndex() {
    // Only a PTabVG can tell whether it has a colour of its own; for other open views, or none,
    // the general text colour is answered.
    PTabVG* open = openView_ && openView_->isKindOf(PTabVG::classRecord()) ? static_cast<PTabVG*>(openView_) : nullptr;
    return open && open->haveForegroundColor() ? open->foregroundColorIndex() : frameColors().text;
}

View* DevCarrier::font(FontIndex f) {
    textFont_ = f;
    if (openView_) openView_->font(f);
    return this;
}

FontIndex DevCarrier::font() {
    PTabVG* open = openView_ && openView_->isKindOf(PTabVG::classRecord()) ? static_cast<PTabVG*>(openView_) : nullptr;
    return open && open->haveForegroundFont() ? open->font() : frameColors().textFont;
}

// Selection

DevCarrier* DevCarrier::showSelectHighlight() {
    if (selected_) return this;
    selected_ = true;
    // Calls the base setter on purpose: only the stored rectangle grows, by the width bodyExtent
    // now takes off again, so a body of 100 by 50 stays that size and nothing is laid out anew.
    View::extent(extent_ + PackedPoint(shadowWidth_, shadowWidth_));
    return this;
}

DevCarrier* DevCarrier::hideSelectHighlight() {
    // Without this test a second call would take the shadow off twice and shrink the body.
    if (!selected_) return this;
    selected_ = false;
    View::extent(extent_ - PackedPoint(shadowWidth_, shadowWidth_));
    return this;
}

DevCarrier* DevCarrier::showDownStreamFrom(bool flag) {
    downStreamFrom_ = flag;
    return repaintBorder();
}

DevCarrier* DevCarrier::setModified() {
    if (device()) device()->setModified();
    return this;
}

// A frame without a model counts as not imported.
bool DevCarrier::notImported() const { return !device() || !device()->isImported(); }

}  // namespace qel
