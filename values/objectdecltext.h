#pragma once

// The saved text of an Object value: not the object, which lives only while a program
// runs, but the declaration of the variable that holds it ("COM ON Lib.Class").

#include <string>

#include "runtime/comobjrecord.h"

namespace qel {

// The declared kind's word ("QEL ", "COM ", "ANY "), then, for a declared type, "ON " or
// "OFF " (events wanted or not) and the type. 999 for a kind that is none of the three.
std::string objectDeclarationText(const ComObjRec* record);

// Sets the record's declaration from such a text; an empty text changes nothing.
void readObjectDeclaration(ComObjRec* record, const char* text);

}  // namespace qel
