/*
 * Asks the X server over its own connection for the cursor on show and copies size, hot spot and
 * pixels out of Xlib's memory; any failure yields the default, empty cursor.
 */
#include "toolkit/tests/xvfb/xshowncursor.h"

#include <X11/extensions/Xfixes.h>

#include <cstddef>

#include "toolkit/tests/xvfb/xserverlink.h"

namespace qel {

ShownCursor shownCursor() {
    ShownCursor shown;
    const XServerLink server;
    int event = 0, error = 0;
    if (!server.display() || !XFixesQueryExtension(server.display(), &event, &error)) return shown;
    XFixesCursorImage* image = XFixesGetCursorImage(server.display());
    if (!image) return shown;
    shown.width = image->width;
    shown.height = image->height;
    shown.hotX = image->xhot;
    shown.hotY = image->yhot;
    // Each pixel comes in a long, whatever its width.
    const std::size_t count = static_cast<std::size_t>(image->width) * image->height;
    // The cast keeps the low 32 bits, where the ARGB value sits when a long has 64.
    for (std::size_t i = 0; i < count; ++i) shown.pixels.push_back(static_cast<std::uint32_t>(image->pixels[i]));
    XFree(image);
    return shown;
}

}  // namespace qel
