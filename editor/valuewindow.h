#pragma once

// A variable's value shown in a modal, locked value window titled with its name: the
// Variables dialog and the Program Explorer both show variables so.

namespace qel {

class Container;

void showVariableValue(const char* name, Container* value, bool setYet);

}  // namespace qel
