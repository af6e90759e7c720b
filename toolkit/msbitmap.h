#pragma once

// The off-screen bitmap driver: a view draws itself into an image with the drawing code
// of the screen driver, whose colour and font tables it borrows. It lives for one
// picture.

#include "toolkit/mswindow.h"

namespace qel {

class MSBitmap : public MSWindow {
    QEL_CLASS(MSBitmap, MSWindow)
public:
    // Borrows the tables of the display driver current now.
    Object* initialize() override;
    Object* free() override;

    // A picture of v at its outside size, an image of the window system that the caller
    // frees with freeInternalImage:; nil when drawing failed. v is left detached at
    // origin (0, 0).
    ImageHandle getImageOf(View* v);

private:
    bool borrowed_ = false;
};

}  // namespace qel
