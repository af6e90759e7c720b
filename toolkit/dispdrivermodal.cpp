// DispDriver: function-key focus, the modal stack and the modeless views, whose title
// bars show the inactive colours while another window has the user's attention.

#include <algorithm>
#include <vector>

#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/toolkithost.h"

namespace qel {

namespace {

// Title-bar colours put aside while the bar shows the inactive ones.
struct SavedTitle {
    ColorIndex background = -1;
    ColorIndex foreground = -1;
    // False means no colours were put aside, and restoreTitle then leaves the bar alone.
    bool saved = false;
};

struct ModalEntry {
    View* view;
    SavedTitle below;  // the colours of the modal view under this one
};

struct ModelessEntry {
    View* view;
    SavedTitle title;
};

// At most modalStackSize entries: a dialog beyond them is refused before it runs. The
// modal count is kept by the driver.
constexpr std::size_t modalStackSize = 30;
std::vector<ModalEntry> modalStack;
std::vector<ModelessEntry> modelessViews;
bool modelessColorsSaved = false;
// Colours of the top modal view's bar while the driver is inactive. Its own ModalEntry has no room
// for them, as that one keeps the colours of the view beneath.
SavedTitle savedModalTitle;
ColorIndex inactiveTitleBackground = -1;
ColorIndex inactiveTitleText = -1;
bool driverActive = false;

void allocInactiveTitleColors(DispDriver* d) {
    // -1 marks the colours as not yet allocated, so the names are looked up on first need.
    if (inactiveTitleBackground != -1) return;
    inactiveTitleBackground = d->allocColorByName("Dialog Box Inactive Title Bar");
    inactiveTitleText = d->allocColorByName("Dialog Box Inactive Title Bar Text");
}

// Gives the bar the inactive colours and answers the ones it had.
SavedTitle deactivateTitle(DispDriver* d, View* bar) {
    SavedTitle s;
    if (!bar) return s;
    allocInactiveTitleColors(d);
    s = {static_cast<ColorIndex>(msgSend(bar, "backgroundColorIndex")),
         static_cast<ColorIndex>(msgSend(bar, "foregroundColorIndex")), true};
    msgSend(bar, "backgroundColorIndex:", inactiveTitleBackground);
    msgSend(bar, "foregroundColorIndex:", inactiveTitleText);
    bar->repaint();
    return s;
}

void restoreTitle(View* bar, const SavedTitle& s) {
    if (!bar || !s.saved) return;
    msgSend(bar, "backgroundColorIndex:", s.background);
    msgSend(bar, "foregroundColorIndex:", s.foreground);
    bar->repaint();
}

}  // namespace

DispDriver* DispDriver::addFuncKeyFocus(View* v) {
    if (!funcKeyFocus_) funcKeyFocus_ = Collection::new_();
    funcKeyFocus_->add(v);
    return this;
}

DispDriver* DispDriver::removeFuncKeyFocus(View* v) {
    if (!funcKeyFocus_) return this;
    funcKeyFocus_->remove(v);
    // An empty list is freed rather than kept; processEvent tests the pointer before it walks the
    // list.
    if (funcKeyFocus_->isEmpty()) funcKeyFocus_ = static_cast<Collection*>(funcKeyFocus_->free());
    return this;
}

// A count and not a flag, so nested dialogs each add one and the last to go brings it back to 0.
// Above 0 it also stops the idle calls in readEvent.
DispDriver* DispDriver::setModalBehavior() {
    ++modalCount_;
    return this;
}

DispDriver* DispDriver::clearModalBehavior() {
    --modalCount_;
    return this;
}

View* DispDriver::topModalView() { return modalStack.empty() ? nullptr : modalStack.back().view; }

DispDriver* DispDriver::addingModalView(View* v) {
    // Raises before the count or the stack is touched, so a refused dialog leaves nothing to undo.
    if (modalStack.size() >= modalStackSize) raiseNamed(this, NamedError::tooManyNestedDialogs);
    setModalBehavior();
    ModalEntry entry{v, {}};
    if (modalStack.empty()) {
        toolkitHost().deactivateMDIWindows();
        deactivateModelessViews();
    } else {
        // With A open and B arriving, A's colours go into B's entry; removing B gives them back to
        // A.
        entry.below = deactivateTitle(this, modalStack.back().view->titleBar());
    }
    modalStack.push_back(entry);
    return this;
}

// Pops the top entry, whatever v is.
DispDriver* DispDriver::removingModalView(View*) {
    // Each call takes one off the count, even with an empty stack, so calls must match those of
    // addingModalView.
    clearModalBehavior();
    if (modalStack.empty()) return this;
    const ModalEntry popped = modalStack.back();
    modalStack.pop_back();
    if (modalStack.empty()) {
        toolkitHost().activateMDIWindows();
        activateModelessViews();
    } else {
        restoreTitle(modalStack.back().view->titleBar(), popped.below);
    }
    return this;
}

DispDriver* DispDriver::addingModelessView(View* v) {
    const bool listed = std::any_of(modelessViews.begin(), modelessViews.end(),
                                    [v](const ModelessEntry& e) { return e.view == v; });
    // Windows in the MDI list are left out, as they are switched through the host's own calls. A
    // view is listed once at most; a second entry would save the inactive colours as if they were
    // its own.
    if (!listed && v->titleBarCanBeDeactivated() && !toolkitHost().isInMDIWindowList(v))
        modelessViews.push_back({v, {}});
    if (v->couldTakeFocus()) setFocus(v);
    return this;
}

DispDriver* DispDriver::removingModelessView(View* v) {
    if (v->titleBarCanBeDeactivated())
        std::erase_if(modelessViews, [v](const ModelessEntry& e) { return e.view == v; });
    View* f = keyboardFocus_;
    // Focus moves only if it lay in v or below it. The search runs from the last subview back and
    // passes over v, which may still be among them; if no other view can take the focus, it is set
    // to null.
    if (f && (f == v || f->isDescendentOf(v))) {
        View* next = nullptr;
        for (int i = subViews() ? subViews()->size() - 1 : -1; i >= 0 && !next; --i) {
            auto* sub = static_cast<View*>(subViews()->at(i));
            if (sub != v && sub->couldTakeFocus()) next = sub;
        }
        setFocus(next);
    }
    return this;
}

DispDriver* DispDriver::windowActivated() {
    if (driverActive) return this;
    allocInactiveTitleColors(this);
    toolTipsEnabled(true);
    if (modalCount_ > 0) {
        if (!modalStack.empty()) restoreTitle(modalStack.back().view->titleBar(), savedModalTitle);
        savedModalTitle = {};
    } else {
        toolkitHost().activateMDIWindows();
        activateModelessViews();
    }
    driverActive = true;
    return this;
}

DispDriver* DispDriver::windowDeactivated() {
    // A second notice in a row must stop here, or the inactive colours of a modal title would be
    // saved as its real ones.
    if (!driverActive) return this;
    toolTipsEnabled(false);
    unClipCursor();
    if (modalCount_ > 0 && !modalStack.empty()) {
        savedModalTitle = deactivateTitle(this, modalStack.back().view->titleBar());
    } else {
        toolkitHost().deactivateMDIWindows();
        deactivateModelessViews();
    }
    driverActive = false;
    return this;
}

DispDriver* DispDriver::deactivateModelessViews() {
    // Both a deactivated driver window and the first dialog to open ask for this. The flag lets
    // only the first request save colours; another pass would put aside the inactive ones.
    if (modelessViews.empty() || modelessColorsSaved) return this;
    for (ModelessEntry& e : modelessViews) e.title = deactivateTitle(this, e.view->titleBar());
    modelessColorsSaved = true;
    return this;
}

DispDriver* DispDriver::activateModelessViews() {
    if (!modelessColorsSaved) return this;
    // Undone in reverse order: should two entries share a title bar, the one that saved its
    // original colours is restored last and wins.
    for (auto e = modelessViews.rbegin(); e != modelessViews.rend(); ++e) {
        restoreTitle(e->view->titleBar(), e->title);
        e->title = {};
    }
    modelessColorsSaved = false;
    return this;
}

}  // namespace qel
