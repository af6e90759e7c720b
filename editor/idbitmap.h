#pragma once

// A driver panel's bitmap: the picture its STRING component names, found as the Picture
// finds its file, at the record's size or, without one, at the picture's own. The
// record places its bottom-left corner, which stays put when another picture is named.

#include "editor/idwidget.h"
#include "toolkit/pixmapview.h"

namespace qel {

class StateVec;

class IdBitmap : public PixmapView, public IdWidget {
    QEL_CLASS(IdBitmap, PixmapView)
public:
    void stateVector(StateVec* s) { stateVector_ = s; }
    StateVec* stateVector() const { return stateVector_; }
    // Loads the picture the component names when it names another one; no picture for an
    // empty name or one that is not found.
    void showNamedPicture();
    void displayIdWidget();

private:
    StateVec* stateVector_ = nullptr;
};

}  // namespace qel
