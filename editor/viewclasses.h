#pragma once

// The frame and view classes the rows of model/kinds.def mark built and the open view of
// an object without a row, then the kinds' own classes, for binding the object-kind table
// at start-up: IPFiler::bindClasses(viewClassNamed). Naming the view classes here keeps
// them in programs that link the editor's library, which would otherwise drop a view
// nothing calls by its C++ name.

namespace qel {

class ClassRecord;

// The view or frame class of that name, else the kind's model class, else nil.
ClassRecord* viewClassNamed(const char* name);

}  // namespace qel
