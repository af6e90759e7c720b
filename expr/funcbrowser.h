#pragma once

// What the function browser of the development tools lists: the categories of the
// built-in functions and of the operators, the names in a category, and the call form,
// help topic and description of each.

#include <string>
#include <vector>

#include "values/functable.h"

namespace qel {

struct BrowserEntry {
    std::string name;
    int id;  // category id, function code or operator code
};

// "<All>" (id 1) included, in table order.
std::vector<BrowserEntry> funcCategoriesEnum();
std::vector<BrowserEntry> operatorCategoriesEnum();
// The display names and codes of the functions of a category (1: every listed function).
std::vector<BrowserEntry> funcNamesInCategory(int category);
std::vector<BrowserEntry> operatorNamesInCategory(int category);

// Nil when no row of the code has the text.
const char* funcPrototypeForCode(FuncCode code);
const char* funcHelpNameForCode(FuncCode code);
const char* funcDescriptionForCode(FuncCode code);
const char* operatorExampleForCode(int code);
const char* operatorHelpNameForCode(int code);
const char* operatorDescriptionForCode(int code);

}  // namespace qel
