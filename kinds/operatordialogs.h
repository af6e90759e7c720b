#pragma once

// What the dialog objects ask the operator, answered by the editor's modal pop-ups over
// the running program. Until the editor fills the hook, or while no display can be
// reached, a dialog object cannot ask and raises 914: a run without a screen stops
// there instead of waiting for a window nobody sees.

#include <string>
#include <vector>

namespace qel {

// Where the pop-up opens and how long it may stay: timeout in seconds, 0 for none.
struct PopupPlace {
    std::string title;
    bool showTitle = true;
    int x = 200, y = 200;
    bool centered = false;
    double timeout = 0;
};

// The operator's answer: the index of the button chosen (0 first), timedOut after the
// time-out, stopped after the main tool bar's Stop button; where the pop-up was left.
struct PopupAnswer {
    int chosen = -1;
    bool timedOut = false;
    bool stopped = false;
    int x = 200, y = 200, width = -1, height = -1;
};

struct MessageRequest {
    PopupPlace place;
    std::string message;
    int symbol = 2;  // Question, Exclamation, Information, Stop, Blank, Custom
    std::vector<std::string> buttons;
    int defaultButton = 0;
};

struct OperatorDialogs {
    // Each answers false when no pop-up can be shown.
    bool (*messageBox)(const MessageRequest& request, PopupAnswer& answer) = nullptr;
};

OperatorDialogs& operatorDialogs();

}  // namespace qel
