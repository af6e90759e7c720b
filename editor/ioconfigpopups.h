#pragma once

// The questions the I/O objects ask when a program names an interface or instrument the
// configuration lacks, put through the editor's list box and device configuration dialog.

#include <string>
#include <vector>

#include "instio/ioconfigdialogs.h"

namespace qel {

// A modal list box with the title over the names, sized to them and centred on the main
// window.
ListChoice chooseFromListBox(const char* title, const std::vector<std::string>& names);

void installIOConfigPopups();

}  // namespace qel
