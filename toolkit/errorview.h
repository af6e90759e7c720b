#pragma once

// Errors and cautions shown to the user on a display: the error dialog with the
// message, its information lines and the number, and the caution box with OK and,
// where the work may be abandoned, Abort. The last error dialog is kept so that it can
// be shown again. Without a display both go to the standard error stream. The state
// is the class's, one set for the process; the one instance is the receiver of the
// dialogs' buttons.

#include "runtime/depobject.h"

namespace qel {

class ClassRecord;
class OKBox;

class ErrorView : public DepObject {
    QEL_CLASS(ErrorView, DepObject)
public:
    // The reporter start-up puts in errorState.errorReporter.
    static ClassRecord* reporter();
    static ErrorView* instance();

    static void showError();
    void reportError() override { showError(); }
    static void showCaution(const char* text, Object* source);
    void reportCautionIn(const char* text, Object* source) override { showCaution(text, source); }
    // The dialogs the reports show, for the error state as it is now; not yet shown.
    static OKBox* errorDialog(int n, bool modal);
    static OKBox* cautionDialog(const char* text);
    static bool haveLastError();
    static void showLastError();
    static OKBox* getLastErrorDlgBox();
    // box (owned from now on) becomes the last error dialog, shown again on request.
    static void setLastErrorDlgBox(OKBox* box);
    static void copyErrorInfoToLastError();
    static OKBox* currentDialog();
    static void clearLastErrorMsg();
    static void clearLastError();
    static bool alreadyHaveAnError();
    static bool displayReachable();
    // A program started from the command line to run shows every error modally.
    static void runOptionGiven(bool flag);
    bool isInteractive() override { return displayReachable(); }

    // Go To is no longer offered (the run it came from ended).
    static void disableGoto();
    // The object the run's error dialog goes to; nil once that run ended, or when the
    // dialog offers no Go To.
    static Object* goToSource();

    // The buttons' messages.
    void accept();
    // The dialog stays in front of the window brought forward with the failed object.
    void goTo();
    void showCallStack();
    void exit() { accept(); }
    void help();
    void errorBeep() override;
};

}  // namespace qel
