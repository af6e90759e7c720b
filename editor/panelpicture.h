#pragma once

// Pictures of panels written to files, as the program's savePanelImage asks of a window.

#include "toolkit/dispdriver.h"

namespace qel {

class ContextCarrier;
class View;

// A copy of the context's window showing its panel or its work area, pictured; nil when
// it cannot be.
ImageHandle pictureOfContextWindow(ContextCarrier* window, bool panel);

// A picture of a copy of the view, detached and at origin (0,0), so that what is on the
// screen stays as it is; nil when none could be made.
ImageHandle pictureOfDetachedCopy(View* copy);

// Writes the picture (".bmp" in the name gives BMP, else the driver's JPEG) and frees it;
// 704 with the name when the file cannot be written or there is no picture to write.
void savePictureTo(ImageHandle picture, const char* name, int numColors);

}  // namespace qel
