/*
 * Walks the tree of viewable windows from the root and hands each one to a callback, which either
 * stops the walk with a match or collects titles. Each search opens its own connection, whose
 * error handler stays installed for the whole walk, so a window that vanishes midway only fails
 * the call that asked about it.
 */
#include "toolkit/tests/xvfb/xwindowsearch.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <regex.h>

#include <functional>
#include <memory>

#include "toolkit/tests/xvfb/xserverlink.h"

namespace qel {
namespace {

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME; a window with neither gives an empty
// string.
std::string title(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length 1024 counts 32-bit units, so at most 4096 bytes of title are read.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        std::string text(reinterpret_cast<const char*>(data), count);
        XFree(data);
        // A property of another type ends up here with its own type and no bytes, and WM_NAME is
        // tried instead.
        if (type == utf8 && format == 8) return text;
    }
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return "";
    std::string text(name);
    XFree(name);
    return text;
}

std::string windowClass(Display* display, Window window) {
    XClassHint hint{nullptr, nullptr};
    if (!XGetClassHint(display, window, &hint)) return "";
    std::string text(hint.res_class ? hint.res_class : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return text;
}

bool viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Visits the viewable windows under `parent` depth first until `visit` answers true.
bool walk(Display* display, Window parent, const std::function<bool(Window)>& visit) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    // A parent that has vanished counts as having no match, and the walk goes on with its
    // siblings.
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return false;
    const std::unique_ptr<Window, int (*)(void*)> held(children, XFree);
    for (unsigned int i = 0; i < count; ++i) {
        // Skipping a window skips its subtree too: nothing below an unmapped window can be
        // viewable.
        if (!viewable(display, children[i])) continue;
        if (visit(children[i]) || walk(display, children[i], visit)) return true;
    }
    return false;
}

}  // namespace

unsigned long findVisibleWindow(const std::string& pattern, WindowField field) {
    regex_t wanted;
    if (regcomp(&wanted, pattern.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) return 0;
    // Set up only after regcomp succeeded, since regfree needs a compiled pattern.
    const std::unique_ptr<regex_t, void (*)(regex_t*)> held(&wanted, regfree);
    const XServerLink server;
    Display* display = server.display();
    if (!display) return 0;
    Window found = 0;
    walk(display, DefaultRootWindow(display), [&](Window window) {
        const std::string text = field == WindowField::name ? title(display, window) : windowClass(display, window);
        // Without the empty check a pattern such as ".*" would pick a window that has no title.
        if (text.empty() || regexec(&wanted, text.c_str(), 0, nullptr, 0) != 0) return false;
        found = window;
        return true;
    });
    return found;
}

std::vector<std::string> visibleWindowTitles() {
    std::vector<std::string> titles;
    const XServerLink server;
    Display* display = server.display();
    if (!display) return titles;
    walk(display, DefaultRootWindow(display), [&](Window window) {
        std::string text = title(display, window);
        if (!text.empty()) titles.push_back(std::move(text));
        // Answering false keeps the walk going through the whole tree.
        return false;
    });
    return titles;
}

}  // namespace qel
