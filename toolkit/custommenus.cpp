/*
 * Turns custom menu files into items of the menu bar. For each entry, readEntries takes the path
 * token, lets a new MenuItem parse its own definition from the same reader, and hands both to
 * menuInsertCustomItem, which walks the path down from the bar. An item belongs to this code until
 * insertion succeeds; after a failure or an exception it is freed here.
 */
#include "toolkit/custommenus.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "runtime/sctext.h"
#include "toolkit/menubar.h"
#include "toolkit/menuitem.h"
#include "toolkit/menureader.h"

namespace qel {

namespace {

constexpr const char prefix[] = "MENU->";
constexpr std::size_t prefixLength = sizeof prefix - 1;

void invalidFormat(const char* text) {
    std::fprintf(stderr, "Invalid custom menu format: '%s'\n", text);
    std::fputs("  Hint: It must start with the characters: 'MENU->'\n", stderr);
}

void notFound(const char* what, const char* preposition, const char* path) {
    std::fputs("Qel could not find correct position for this menu item:\n", stderr);
    if (!std::strcmp(preposition, "in"))
        std::fprintf(stderr, "  '%s' (in '%s').\n", what, path);
    else
        std::fprintf(stderr, "  '%s' (from '%s')\n", what, path);
}

int offsetOf(const MenuView* menu, const std::string& name) {
    // A null menu, as when a path goes through an item without a submenu, counts as not found.
    return menu ? menu->offsetOfMenuItemNamedNumCharsToMatch(name.c_str(), static_cast<std::int16_t>(name.size())) : -1;
}

void readEntries(MenuReader* reader, MenuBar* bar) {
    while (const char* token = menuNextToken(reader)) {
        if (!std::strcmp(token, "#")) {
            menuSkipLine(reader);
            continue;
        }
        if (!std::strcmp(token, ")")) continue;
        // A token without the prefix ends the reading of this file, while items inserted earlier
        // stay in the bar.
        if (std::strncmp(token, prefix, prefixLength) != 0) {
            invalidFormat(token);
            return;
        }
        // Copied because the reader moves on before the path is used.
        const std::string path = token;
        menuNextToken(reader);
        MenuItem* item = MenuItem::new_();
        try {
            item->parseFrom(reader);
        } catch (...) {
            item->free();
            throw;
        }
        if (!menuInsertCustomItem(item, bar, path.c_str())) item->free();
    }
}

}  // namespace

void menuLoadCustomMenus(const char* path, MenuBar* bar) {
    const int fd = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) return;
    MenuReader* reader = menuReaderOnFile(fd);
    try {
        readEntries(reader, bar);
    } catch (...) {
        menuNextToken(reader);
        menuFreeReader(reader);
        ::close(fd);
        throw;
    }
    // Clears a push-back the last item left.
    menuNextToken(reader);
    menuFreeReader(reader);
    ::close(fd);
}

bool menuInsertCustomItem(MenuItem* item, MenuBar* bar, const char* path) {
    if (!path || std::strncmp(path, prefix, prefixLength) != 0) {
        invalidFormat(path ? path : "");
        return false;
    }
    MenuView* menu = bar;
    bool top = true;
    std::string rest = path + prefixLength;
    // For "MENU->File->Save", rest starts as "File->Save"; the loop finds "File" in the bar, steps
    // into its submenu and leaves "Save" for the lookup below.
    for (std::size_t arrow = rest.find("->"); arrow != std::string::npos; arrow = rest.find("->")) {
        const int i = offsetOf(menu, rest.substr(0, arrow));
        top = false;
        if (i < 0) {
            notFound(rest.c_str(), "in", path);
            return false;
        }
        menu = menu->subMenuViewAt(i);
        rest = rest.substr(arrow + 2);
    }
    // END gives the index just past the last item, so the insertion appends; another label gives
    // its own index, so the new item lands before it.
    const int position = rest == "END" ? (menu ? menu->size() : -1) : offsetOf(menu, rest);
    if (position < 0) {
        notFound(rest.c_str(), "from", path);
        return false;
    }
    // top is still true only when the path has a single label, which puts the item directly in the
    // bar.
    if (top) item->leftMargin(6)->disableSubMenuMarker();
    menu->insertItemAtIndex(item, static_cast<std::int16_t>(position));
    // The parent shows whether the menu took the item; on false the caller still has to free it.
    return item->parentMenu() == menu;
}

std::vector<std::string> customMenuFiles(const std::string& folder, const std::vector<std::string>& named) {
    std::vector<std::string> files = named;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty range, leaving just the
    // named files.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (sc_strieq(ext.c_str(), ".mnu") && !sc_strieq(name.c_str(), "qel.mnu") && !entry.is_directory(ec))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace qel
