#pragma once

// The "Initial Value: " row that the constants' pages put on top of their
// "Initialization" group. The field edits a copy of the object's initial value (of its
// value while it has none), so that Cancel leaves the object as it was; OK hands the
// entry over.

namespace qel {

class Constant;
class GenField;
class InitVG;

void addInitialValueRow(InitVG* init, GenField* field, const Constant* m);
// The object's initial value takes the field's data; one without any takes a copy.
void takeInitialValue(Constant* m, GenField* field);

}  // namespace qel
