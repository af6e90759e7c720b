#pragma once

// The open view of File Selection: the file dialog's title, the folder and the name or
// wildcard it starts with, and whether it picks a file to read or to write.

#include "editor/propertyfieldsview.h"

namespace qel {

class PFileSelect : public PropertyFieldsView {
    QEL_CLASS(PFileSelect, PropertyFieldsView)
public:
    std::vector<Setting> settings() override;
};

}  // namespace qel
