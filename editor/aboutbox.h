#pragma once

// The box that names the product and its version: modeless and without an OK button
// while the environment starts, until the main window opens; modal with an OK button
// on request. Three right clicks in rhythm on it open the credits over the screen.

#include <string>

#include "toolkit/dlgbox.h"

namespace qel {

// "5.0", two blanks, the release date in parentheses.
std::string aboutVersionText();

// Right clicks in rhythm: each 701 to 1299 milliseconds after the one before.
struct CreditsGesture {
    long last = 0;
    int count = 0;
    // Takes a click at t milliseconds; true when it is the third in rhythm.
    bool rightClick(long t);
};

class AboutBox : public DlgBox {
    QEL_CLASS(AboutBox, DlgBox)
public:
    // The box with its texts; an OK button when modal.
    static AboutBox* create(bool modal);
    bool rightButtonDown() override;
    const CreditsGesture& gesture() const { return gesture_; }

private:
    CreditsGesture gesture_;
};

// The credits: bands from purple to dark teal over the whole driver, the names in
// white; a click closes them.
class CreditsView : public View {
    QEL_CLASS(CreditsView, View)
public:
    static CreditsView* showOn(DispDriver* d);
    void displayView(DispDriver& d, Region* region) override;
    bool leftButtonDown() override;
};

// modal: runs the box until OK or Escape. Otherwise shows the start-up box and returns.
void qelShowAbout(bool modal);
// The start-up box, nil when none is shown.
AboutBox* startupAbout();
// The main window is open: the start-up box goes.
void destroyStartupAbout();

}  // namespace qel
