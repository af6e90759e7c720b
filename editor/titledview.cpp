/*
 * Stacks a title bar over one client view and keeps the two acting as a single view. Colours are
 * passed on to the client and the model to both parts, while a move, size or drag asked of the
 * client becomes a change of the whole view. Layout happens in extent, which places the bar first
 * and leaves the remaining height to the client. Either part may be absent, so the methods test a
 * pointer before they use it.
 */
#include "editor/titledview.h"

#include <algorithm>

#include "editor/titlebar.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(TitledView, nullptr);

Object* TitledView::initialize() {
    super::initialize();
    borderWidth(2);
    titleBar_ = newTitleBar();
    titleBar_->attachTo(this);
    return this;
}

// Sub-views are not copied with a view: the copy gets copies of both parts.
Object* TitledView::copy() const {
    auto* twin = static_cast<TitledView*>(super::copy());
    // Both fields of the twin are set here, null included, so it ends up sharing neither part with
    // this view.
    twin->titleBar_ = titleBar_ ? static_cast<TitleBar*>(titleBar_->copy()) : nullptr;
    twin->client_ = client_ ? static_cast<View*>(client_->copy()) : nullptr;
    if (twin->titleBar_) twin->titleBar_->attachTo(twin);
    if (twin->client_) twin->client_->attachTo(twin);
    return twin;
}

Object* TitledView::free() {
    // The parts go and the fields are cleared before the base class runs, so nothing reached from
    // super::free can find a freed part through them.
    if (titleBar_) titleBar_->free();
    if (client_) client_->free();
    titleBar_ = nullptr;
    client_ = nullptr;
    return super::free();
}

// ---- The parts

View* TitledView::titleBar() { return titleBar_; }

TitledView* TitledView::titleBar(TitleBar* bar) {
    titleBar_ = bar;
    return this;
}

// Without a bar the text is dropped; a bar enabled later does not receive it.
TitledView* TitledView::title(const char* text) {
    if (titleBar_) titleBar_->str(text);
    return this;
}

TitleBar* TitledView::newTitleBar() {
    auto* bar = static_cast<TitleBar*>(TitleBar::new_());
    bar->disableEditing();
    return bar;
}

// A bar that exists is kept. A new one starts without the title or model of earlier calls, since
// title and model reach only the bar present at the time.
TitledView* TitledView::enableTitleBar() {
    if (!titleBar_) {
        titleBar_ = newTitleBar();
        titleBar_->attachTo(this);
    }
    return this;
}

TitledView* TitledView::disableTitleBar() {
    if (titleBar_) titleBar_->free();
    // The cleared field lets enableTitleBar build a fresh bar and makes the next extent start the
    // client at the top.
    titleBar_ = nullptr;
    return this;
}

TitledView* TitledView::setClientView(View* v) {
    if (client_) client_->removeFromSuperView();
    storeClient(v);
    return this;
}

TitledView* TitledView::clientView(View* v) {
    // Setting the present client again must not free it, as storeClient goes on to use v.
    if (client_ && client_ != v) client_->free();
    storeClient(v);
    return this;
}

// A titled view with a model keeps the title the model gave it.
void TitledView::storeClient(View* v) {
    client_ = v;
    // A null v leaves the view without a client and the title as it was.
    if (!v) return;
    if (!model() && titleBar_) titleBar_->str(v->name());
    v->attachTo(this);
}

// ---- Colours and model reach the parts

View3d* TitledView::backgroundColorIndex(ColorIndex c) {
    View3d::backgroundColorIndex(c);
    if (client_) client_->backgroundColorIndex(c, c, c);
    return this;
}

View* TitledView::backgroundColorIndex(ColorIndex a, ColorIndex b, ColorIndex c) {
    View3d::backgroundColorIndex(a, b, c);
    if (client_) client_->backgroundColorIndex(a, b, c);
    return this;
}

View* TitledView::foregroundColorIndex(ColorIndex c) {
    View3d::foregroundColorIndex(c);
    if (client_) client_->foregroundColorIndex(c);
    return this;
}

View* TitledView::model(Object* m) {
    View3d::model(m);
    if (titleBar_) titleBar_->model(m);
    if (client_) client_->model(m);
    return this;
}

// ---- Moving and sizing through the client

int TitledView::minimumClientWidth() { return titleBar_ ? titleBar_->defaultExtent().x() : 0; }

TitledView* TitledView::enclosingTitledView() const {
    auto* outer = dynamic_cast<TitledView*>(superView());
    // The cast gives null both for no super-view and for one of another class; the second test
    // rules out a view that lies in a titled view without being its client.
    return outer && outer->clientView() == this ? outer : nullptr;
}

TitledView* TitledView::clientViewOrigin(PackedPoint p) {
    if (!client_) return this;
    // The whole view moves by the distance the client has to go: a client at (10, 30) asked to
    // (15, 30) gives a d of (5, 0). In a nest the outer view is asked to put this one at its
    // present origin plus d, and so on up to the outermost, which moves.
    const PackedPoint d = p - client_->outsideOrigin();
    if (TitledView* outer = enclosingTitledView())
        outer->clientViewOrigin(outsideOrigin() + d);
    else
        moveBy(d);
    return this;
}

// A client that lays itself out may not take the size at once: asked twice at most.
TitledView* TitledView::clientViewExtent(PackedPoint e) {
    if (!client_) return this;
    for (int attempt = 0; attempt < 2 && client_->outsideExtent() != e; ++attempt) {
        // What surrounds the client is kept by adding only the difference: a whole of 200 by 120
        // around a client of 196 by 100, asked for 250 by 150, becomes 254 by 170. The second
        // attempt starts from the sizes then in force.
        const PackedPoint whole = outsideExtent() + (e - client_->outsideExtent());
        if (TitledView* outer = enclosingTitledView())
            outer->clientViewExtent(whole);
        else
            outsideExtent(whole);
    }
    return this;
}

// Only the client's request counts; it is passed on with this view in its place. If the super-view
// is a titled view with this one as its client, it passes the request further up in the same way.
View* TitledView::interactiveMove(View* v) {
    if (v && v == client_ && superView()) superView()->interactiveMove(this);
    return this;
}

View* TitledView::interactiveSize(View* v) {
    if (v && v == client_ && superView()) superView()->interactiveSize(this);
    return this;
}

View* TitledView::interactiveShape(View* v) {
    if (v && v == client_ && superView()) superView()->interactiveShape(this);
    return this;
}

bool TitledView::leftButtonDown() {
    if (superView()) superView()->interactiveMove(this);
    return true;
}

// ---- Layout

Rectangle* TitledView::extent(PackedPoint e) {
    Rectangle* r = View3d::extent(e);
    // Origin and inner size are read after the base class has taken e, so the parts are fitted to
    // what is then in force.
    const PackedPoint o = origin(), inner = extent();
    int y = o.y();
    if (titleBar_) {
        titleBar_->setDefaultExtent();
        titleBar_->outsideOrigin(o);
        // setDefaultExtent serves to find the bar's height; its width is replaced by the full
        // inner width.
        titleBar_->outsideExtent({inner.x(), titleBar_->outsideExtent().y()});
        y += titleBar_->outsideExtent().y();
    }
    if (client_) {
        client_->outsideOrigin({o.x(), y});
        // With a top at 10, an inner height of 100 and a bar 20 high, y is 30 and the client gets
        // 80. A bar taller than the view leaves 0, never a negative height.
        client_->outsideExtent({inner.x(), std::max<int>(o.y() + inner.y() - y, 0)});
    }
    return r;
}

PackedPoint TitledView::defaultExtent() {
    const PackedPoint base = View3d::defaultExtent();
    const PackedPoint bar = titleBar_ ? titleBar_->defaultExtent() : PackedPoint{0, 0};
    const PackedPoint client = client_ ? client_->defaultExtent() : PackedPoint{0, 0};
    // Widths overlap and heights add up: a bar of 80 by 20, a client of 60 by 50 and a base of 4
    // by 4 give 84 by 74.
    return {base.x() + std::max<int>(bar.x(), client.x()), base.y() + bar.y() + client.y()};
}

}  // namespace qel
