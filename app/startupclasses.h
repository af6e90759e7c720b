#pragma once

// The classes the program reader finds by name at start-up: the main program and user
// functions, then every class of the runtime.

namespace qel {

class ClassRecord;

ClassRecord* startupClassNamed(const char* name);

}  // namespace qel
