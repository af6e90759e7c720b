#pragma once

// The classes of this folder's kinds, the main program and user functions by name, for binding the object-kind table at
// start-up: IPFiler::bindClasses(kindClassNamed). Naming them here also keeps them in
// programs that link the library, which would otherwise drop a kind nothing calls.

namespace qel {

class ClassRecord;

// The kind's class, else any registered class of that name, else nil.
ClassRecord* kindClassNamed(const char* name);

}  // namespace qel
