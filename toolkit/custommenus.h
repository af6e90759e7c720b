#pragma once

// Custom menu files: entries that each name a place in the menu bar by a path of labels
// ("MENU->File->Save", "MENU->Window->END") and give one item in menu-definition text
// to insert there. Problems are reported on the standard error stream and never stop
// the start-up.

#include <string>
#include <vector>

namespace qel {

class MenuBar;
class MenuItem;

// Reads one file into the bar; a file that cannot be opened is passed over.
void menuLoadCustomMenus(const char* path, MenuBar* bar);
// Inserts the item before the item the path names, or at the end for END; false (the
// item stays the caller's) when the path names no place.
bool menuInsertCustomItem(MenuItem* item, MenuBar* bar, const char* path);
// The files to read, in order: those named, and the files of the folder whose extension
// is "mnu" in any case, except the menu file itself ("qel.mnu" in any case); sorted.
std::vector<std::string> customMenuFiles(const std::string& folder, const std::vector<std::string>& named);

}  // namespace qel
