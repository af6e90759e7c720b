/*
 * Puts errors and cautions on the screen as dialogs, and keeps the last error's dialog so that it
 * can be shown again. The runtime calls in through Reporter, which leads to showError or
 * showCaution; these build a box, run it under escGuard and then clear the shared error data. One
 * static record holds the current and last boxes, the Go To target and the flags that catch an
 * error raised while another is being reported. Button presses come back through the single
 * instance as accept, goTo, showCallStack or help.
 */
#include "toolkit/errorview.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/scinstall.h"
#include "runtime/strarray.h"
#include "runtime/block.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/help.h"
#include "toolkit/keptfocus.h"
#include "toolkit/okbox.h"
#include "toolkit/toolkithost.h"

namespace qel {

QEL_DEFINE_CLASS(ErrorView, nullptr, QEL_METHOD("accept", &ErrorView::accept), QEL_METHOD("exit", &ErrorView::exit),
                 QEL_METHOD("help", &ErrorView::help), QEL_METHOD("goTo", &ErrorView::goTo),
                 QEL_METHOD("showCallStack", &ErrorView::showCallStack));

namespace {

struct Colors {
    // A cautionBar of -1 means that no colour has been allocated yet; allocColors tests this one
    // field for the whole set.
    ColorIndex cautionBar = -1, cautionText, errorBar, errorText, darkRed, medRed, modalBar, modalText;
};

struct State {
    bool modal = false;
    // After showError has put up a non-modal error, current and last name the same box.
    // clearLastErrorMsg therefore frees it once, through last, and merely forgets current.
    OKBox* current = nullptr;
    OKBox* last = nullptr;
    bool runErrorSeen = false;
    bool reporting = false;
    bool cautioning = false;
    bool runOption = false;
    // The object the current dialog's Go To shows, and the button; nil when none.
    Object* goToSource = nullptr;
    Button* goToButton = nullptr;
    std::string helpTopic;
    Colors colors;
};
State state;

// Hang-up, quit and terminate close the dialog and go on with their own code.
bool endsTheSession(int code) { return code == 972 || code == 973 || code == 982; }

void allocColors() {
    Colors& c = state.colors;
    if (c.cautionBar != -1) return;
    DispDriver* d = currentDispDriver;
    c.cautionBar = d->allocColorByName("Caution Title Bar");
    c.cautionText = d->allocColorByName("Caution Title Bar Text");
    c.errorBar = d->allocColorByName("Error Title Bar");
    c.errorText = d->allocColorByName("Error Title Bar Text");
    c.darkRed = d->allocColorByName("Dark Red");
    c.medRed = d->allocColorByName("Med Red");
    c.modalBar = d->allocColorByName("Modal Error Title Bar");
    c.modalText = d->allocColorByName("Modal Error Title Bar Text");
}

void printInfo(OKBox* box, StrArray* info) {
    if (!info) return;
    for (int i = 0; i < info->size(); ++i) box->print(info->strAt(i));
    box->print("");
}

// A box as the reports build it: wide margins, a borderless text measured line by line.
OKBox* newReportBox() {
    OKBox* box = OKBox::new_();
    box->fieldVG()->edgeTopBottomLeftRight(10, 10, 10, 10);
    box->textView()->borderWidth(0);
    box->useSlowDefaultExtent(true);
    return box;
}

void takeOffScreen(OKBox* box) {
    // Does nothing for a null box or one that is not on the screen. The box is not freed, so it
    // can be attached again.
    if (!box || !box->superView()) return;
    box->erase();
    box->removeFromSuperView();
}

class Reporter : public ClassRecord {
public:
    void reportError() override { ErrorView::showError(); }
    void reportCautionIn(const char* text, Object* source) override { ErrorView::showCaution(text, source); }
    bool isInteractive() override { return ErrorView::displayReachable(); }
};

}  // namespace

ClassRecord* ErrorView::reporter() {
    static Reporter r;
    return &r;
}

ErrorView* ErrorView::instance() {
    static ErrorView* one = ErrorView::new_();
    return one;
}

void ErrorView::runOptionGiven(bool flag) { state.runOption = flag; }
bool ErrorView::displayReachable() { return currentDispDriver && !currentDispDriver->erased(); }
OKBox* ErrorView::getLastErrorDlgBox() { return state.last; }
OKBox* ErrorView::currentDialog() { return state.current; }
bool ErrorView::alreadyHaveAnError() { return state.current || state.last; }

bool ErrorView::haveLastError() {
    // While a non-modal error is still on the screen there is nothing to bring back. Otherwise the
    // last box counts only when it is off the screen.
    if (!state.modal && state.current && state.current->superView()) return false;
    return state.last && !state.last->superView();
}

void ErrorView::showLastError() {
    if (!state.last) return;
    state.last->title("Last Run Time Error");
    state.last->setDefaultExtent();
    state.last->attachTo(currentDispDriver);
    state.last->show();
}

// The dialog's OK takes it off the screen, so that it can be shown again.
void ErrorView::setLastErrorDlgBox(OKBox* box) {
    // The box held until now is freed here, so the argument must be a different one. The Go To
    // target of the old box goes with it.
    clearLastError();
    state.last = box;
    state.modal = false;
    if (Button* ok = box ? box->buttonNamed("OK") : nullptr)
        ok->action(Block::new_()->receiverSelector(instance(), Selector("accept")));
}

// The current error becomes the last one without being shown, as a syntax error that
// "View Last Error" brings back.
void ErrorView::copyErrorInfoToLastError() {
    allocColors();
    OKBox* box = errorDialog(escGetCode(), false);
    // A set goToButton means that errorDialog added Go To and Call Stack together, so both are
    // removed together.
    if (state.goToButton) {
        box->removeButton("Go To");
        box->removeButton("Call Stack");
        state.goToButton = nullptr;
        state.goToSource = nullptr;
    }
    box->title("Syntax Error");
    box->titleBarBackgroundColorIndex(state.colors.errorBar)->titleBarForegroundColorIndex(state.colors.errorText);
    box->setDefaultExtent();
    if (currentDispDriver) box->centerWithin(currentDispDriver);
    setLastErrorDlgBox(box);
}

void ErrorView::clearLastErrorMsg() {
    if (state.current && state.current->superView())
        takeOffScreen(state.current);
    else
        takeOffScreen(state.last);
    state.current = nullptr;
    if (state.last) {
        state.goToButton = nullptr;
        state.goToSource = nullptr;
        state.last = static_cast<OKBox*>(state.last->free());
    }
}

void ErrorView::disableGoto() {
    if (state.goToButton) state.goToButton->disableEditing();
    state.goToSource = nullptr;
}

Object* ErrorView::goToSource() { return state.goToSource; }

void ErrorView::goTo() {
    OKBox* box = state.current;
    Object* source = state.goToSource;
    if (!box || !source) return;
    box->forgetBackground();
    takeOffScreen(box);
    toolkitHost().goTo(source);
    box->attachTo(currentDispDriver);
    box->display();
}

void ErrorView::showCallStack() { toolkitHost().showCallStack(); }

void ErrorView::clearLastError() {
    clearLastErrorMsg();
    // showError calls only clearLastErrorMsg, so this mark lasts from one error to the next.
    // Clearing it here lets the next error of a run appear beside the work again.
    state.runErrorSeen = false;
}

void ErrorView::accept() {
    if (state.current) {
        // A modal box is waiting inside edit() in showError and has to be told to end. A non-modal
        // one is only taken off the screen and stays in last, from where showLastError can bring
        // it back.
        if (state.modal)
            state.current->accept();
        else
            takeOffScreen(state.current);
        state.current = nullptr;
        return;
    }
    takeOffScreen(state.last);
}

void ErrorView::help() {
    if (errorState.errorHelpFile[0] == '\0') Help::help(state.helpTopic.c_str());
}

void ErrorView::errorBeep() { currentDispDriver->beepFrequencyDuration(50, 400, 100); }

OKBox* ErrorView::errorDialog(int n, bool modal) {
    allocColors();
    OKBox* box = newReportBox();
    // The box's own OK is replaced: a modal box gets one that sends accept to the instance, a
    // non-modal box gets Close further down.
    box->removeButton("OK");
    if (modal) box->addButtonMessageReceiver("OK", "accept", instance());
    box->exitReceiver(instance());
    const Colors& c = state.colors;
    const bool serious = errSeriousError(n);
    if (serious) {
        box->title("Xo Qel Serious Error");
        box->backgroundColorIndex(c.medRed);
        box->foregroundColorIndex(c.errorText);
        box->titleBarBackgroundColorIndex(c.darkRed)->titleBarForegroundColorIndex(c.errorText);
    } else if (!modal || runOnly) {
        box->title("Xo Qel Run Time Error");
        box->titleBarBackgroundColorIndex(c.errorBar)->titleBarForegroundColorIndex(c.errorText);
    } else {
        box->title("Xo Qel Error");
        box->titleBarBackgroundColorIndex(c.modalBar)->titleBarForegroundColorIndex(c.modalText);
    }
    box->print("");
    box->printLines(errorState.errorMessageBuffer);
    box->print("");
    printInfo(box, errorState.errorInfo);
    char last[errorMessageSize + errorSourceNameSize + 40];
    // The line reads "Error number: 700", for example, and names the source class only when one is
    // known and the debug level is above 0.
    if (errorState.errorSourceClassName[0] && errorState.debugLevel > 0)
        std::snprintf(last, sizeof last, "Error number: %ld   source: %s", long(n), errorState.errorSourceClassName);
    else
        std::snprintf(last, sizeof last, "Error number: %ld", long(n));
    box->print(last);
    state.goToButton = nullptr;
    state.goToSource = nullptr;
    // The target is copied into state because showError sets errorState.errorSource to null while
    // the box is still on the screen.
    if (!modal && toolkitHost().canGoTo(errorState.errorSource)) {
        state.goToSource = errorState.errorSource;
        state.goToButton = box->addButtonMessageReceiver("Go To", "goTo", instance());
        Button* stack = box->addButtonMessageReceiver("Call Stack", "showCallStack", instance());
        if (!toolkitHost().callStackAvailable()) stack->disableEditing();
    }
    Button* closing = modal ? box->buttonNamed("OK") : box->addButtonMessageReceiver("Close", "accept", instance());
    closing->retainFocusAfterEdit(false);
    // Serious errors share one topic, while 700, if it has a topic, becomes "error-700". An empty
    // topic leaves out the Help button.
    state.helpTopic = serious ? "error_950_999" : errHasHelpTopic(n) ? "error-" + std::to_string(n) : "";
    if (!state.helpTopic.empty() && !runOnly) box->addHelpButtonMessageReceiver("Help", "help", instance());
    box->setDefaultExtent();
    return box;
}

void ErrorView::showError() {
    const int n = escGetCode();
    // Must be asked before the clearing below, which empties both pointers. An error that comes
    // while an earlier one is still held is therefore modal.
    state.modal = alreadyHaveAnError();
    clearLastErrorMsg();
    DispDriver* d = currentDispDriver;
    // An error raised while one is being reported goes to stderr, since a further dialog could
    // fail in the same way and recurse without end.
    if (state.reporting) {
        if (errorState.errorSourceClassName[0])
            std::fprintf(stderr, "Recursive error: %s   %s\n", errorState.errorSourceClassName,
                         errorState.errorMessageBuffer);
        else
            std::fprintf(stderr, "Recursive error: %s\n", errorState.errorMessageBuffer);
        if (d) d->clearLocks();
        state.reporting = false;
        return;
    }
    state.reporting = true;
    if (!displayReachable()) {
        // The base method is named outright, so the call cannot be dispatched to an override such
        // as Reporter's, which would come back here.
        Object::classRecord()->ClassRecord::reportError();
        state.reporting = false;
        return;
    }
    displayDisableCount = 0;
    d->repairDamagedArea();
    // The first error of a run shows beside the work; every other one modally, as is every
    // one of the run-only edition and of a run started from the command line.
    const bool running = toolkitHost().errorOccurred();
    if (!running || state.runErrorSeen || runOnly || state.runOption) state.modal = true;
    if (running) state.runErrorSeen = true;
    if (errSeriousError(n)) toolkitHost().seriousErrorHappened();

    // A modal box takes the focus and leaves none: the field being typed into when the
    // error came gets it back.
    const KeptFocus kept(d);
    OKBox* box = errorDialog(n, state.modal);
    state.current = box;
    Button* closing = box->buttonNamed(state.modal ? "OK" : "Close");
    d->clearLocks();
    box->centerWithin(d);
    box->attachTo(d);
    escGuard(
        [&] {
            // edit returns once the modal box is closed, while show returns at once and leaves its
            // box on the screen.
            if (state.modal) {
                box->edit();
            } else {
                box->show();
                d->setFocus(closing);
            }
        },
        [&](int code) {
            if (endsTheSession(code)) {
                if (state.modal) box->stopEdit();
                box->erase();
                // escRaise leaves this function, so the flag is cleared first. Left set, it would
                // send the next error to stderr as a recursive one.
                state.reporting = false;
                escRaise(code);
            }
            std::fprintf(stderr, "Recursive Error: %s\n", errorState.errorMessageBuffer);
            errClear();
        });
    state.last = box;
    if (state.modal) {
        box->stopEdit();
        box->erase();
        kept.giveBack();
    }
    // The box already holds the printed text, so the shared lines can go. The source is reset so
    // that the next error does not name it.
    errReleaseLines(errorState.errorInfo);
    errorState.errorSourceClassName[0] = '\0';
    errorState.errorSource = nullptr;
    state.reporting = false;
}

OKBox* ErrorView::cautionDialog(const char* text) {
    allocColors();
    OKBox* box = newReportBox();
    if (errorState.cautionAsNotify) {
        box->title("Information");
    } else {
        // Abort follows OK as button 1, the number showCaution tests. A notice has no Abort and so
        // offers no way to stop the running code.
        if (errorState.cautionCancel) box->addButtonMessage("Abort", "cancel");
        box->title("Xo Qel Caution");
        box->titleBarBackgroundColorIndex(state.colors.cautionBar)->titleBarForegroundColorIndex(state.colors.cautionText);
    }
    box->setDefaultButton(0);
    box->print("");
    box->printLines(text);
    box->print("");
    printInfo(box, errorState.cautionInfo);
    return box;
}

void ErrorView::showCaution(const char* text, Object* source) {
    bool abort = false;
    // With cautions turned off no box is shown, yet the settings and info lines are still reset
    // below.
    if (errorState.cautionDisplay) {
        DispDriver* d = currentDispDriver;
        // A caution inside a caution is printed to stderr, and the work is given up with escape 0,
        // the same code that Abort raises.
        if (state.cautioning) {
            std::fprintf(stderr, "Recursive warning: \n%s (0x%lx): %s\n", source ? source->name() : "nil",
                         reinterpret_cast<unsigned long>(source), text);
            if (d) d->clearLocks();
            state.cautioning = false;
            escRaise(0);
        }
        state.cautioning = true;
        if (!displayReachable()) {
            Object::classRecord()->ClassRecord::reportCautionIn(text, source);
            state.cautioning = false;
            return;
        }
        // Drawing may be disabled when a caution comes. The count is set to 0 for the dialog and
        // put back afterwards, so that the callers' enabling calls still balance.
        const std::int32_t disabled = displayDisableCount;
        displayDisableCount = 0;
        OKBox* box = cautionDialog(text);
        errReleaseLines(errorState.cautionInfo);
        d->clearLocks();
        // No larger than the display; the text scrolls where it must.
        const PackedPoint want = box->defaultExtent(), room = d->extent();
        // Each direction is limited by itself: 900 by 300 wanted on a display of 800 by 600 gives
        // 800 by 300.
        box->outsideExtent({std::min(want.x(), room.x()), std::min(want.y(), room.y())});
        box->centerWithin(d);
        bool failed = false;
        escGuard([&] { abort = box->edit() == nullptr && box->selectedButton() == 1; }, [&](int) { failed = true; });
        box->free();
        displayDisableCount = disabled;
        state.cautioning = false;
        if (failed) box->propagateError();
    }
    state.cautioning = false;
    // The notice setting is used up here, and resetCautionCancel gives the next caution its Abort
    // button back.
    errorState.cautionAsNotify = false;
    if (errorState.resetCautionCancel) errorState.cautionCancel = true;
    errClearOnlyInfo();
    // Raised last, after the flags and info are reset, because nothing that follows it in this
    // function would run.
    if (abort) escRaise(0);
}

}  // namespace qel
