/*
 * Describes the object's four settings to the base view as a table, in row order: three are text
 * fields and the dialog mode is a cycling field.
 */
#include "editor/pfileselect.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(PFileSelect, nullptr);

std::vector<PropertyFieldsView::Setting> PFileSelect::settings() {
    return {{"prompt", "Prompt", Field::text, "Prompt/Label"},
            {"initialDirectory", "Initial Directory", Field::text, "Initial Directory"},
            {"initialFile", "Initial File", Field::text, "Initial File/Wildcard"},
            {"dialogMode", "Dialog Mode", Field::cycle, "Select File For:"}};
}

}  // namespace qel
