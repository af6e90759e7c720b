#pragma once

// What every owner of declared variables does alike with its table: contexts, user
// function libraries and the global declarations. The owner keeps the table; these
// say how a second declaration is refused, how an assignment is checked and stored,
// what a name answers and which fresh name is free.

#include <functional>
#include <string>

namespace qel {

class Container;
class DeclSymTab;
class Object;

// The table an owner's variables are in: a table itself, or the one the owner answers
// to "declaredVars" (a context, a library, the global declarations' class). Nil when
// none.
DeclSymTab* declaredVarsOf(Object* owner);

// 621 for a name declared twice in one scope, with the lines that say so; scopeLine is
// the last ("and the same Context scope"). The value, when given, is freed first.
[[noreturn]] void refuseSecondDeclaration(const Object* raiser, const char* name, Container* value,
                                          const char* scopeLine);

// Takes the value: checked against the declaration and converted (444, 999 for a name
// the table lacks), named as declared and stored. A variable that may not be
// overwritten (a control's) refuses it with 444.
void storeDeclaredValue(const Object* raiser, DeclSymTab* table, const char* name, Container* value);

// The value when set (found); notSetYet when declared without value; nil otherwise.
// The flags are only ever set.
Container* declaredValueIn(const DeclSymTab* table, const char* name, bool* notSetYet, bool* found);

// base1, base2, ...: the first the test does not call taken. Any length of base.
std::string firstFreeName(const char* base, const std::function<bool(const char*)>& taken);

}  // namespace qel
