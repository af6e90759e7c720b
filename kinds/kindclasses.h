#pragma once

// The model classes the rows of model/kinds.def mark built (this folder's kinds, the main
// program, user objects and functions) by name, for binding the object-kind table at
// start-up: IPFiler::bindClasses(kindClassNamed). Naming them here also keeps them in
// programs that link the library, which would otherwise drop a kind nothing calls.

namespace qel {

class ClassRecord;

// The model class a row names, else nil.
ClassRecord* kindClassNamed(const char* name);

}  // namespace qel
