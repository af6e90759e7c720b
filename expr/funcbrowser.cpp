/*
 * Supplies a browser of functions and operators with its lists and texts. A caller takes a
 * category id from a category list, passes it to the matching names function, and uses an entry's
 * code to ask for the prototype or example, the help name or the description. Operators come from
 * the table here and functions from funcTable, and both are scanned in order up to a closing row
 * with a null name. A code that is not found gives null.
 */
#include "expr/funcbrowser.h"

#include <chrono>
#include <cstdio>

namespace qel {

namespace {

// id is what the names functions compare with a row's category. A null name ends a list.
struct Category {
    int id;
    const char* name;
};

// The names functions test for the number 1 to return all categories, so the id of <All> cannot
// change here alone.
constexpr Category funcCategories[] = {
    {1, "<All>"},   {2, "Bitwise"},      {3, "Real Parts"}, {4, "Complex Parts"}, {5, "String"},
    {6, "Generate"}, {7, "Power"},       {8, "Trig"},       {9, "Time & Date"},   {10, "Array"},
    {11, "Matrix"}, {12, "Probability & Statistics"},       {13, "Calculus"},     {14, "Data Filtering"},
    {15, "Bessel"}, {16, "Signal Processing"},              {17, "System Information"},
    {18, "Panel"},  {19, "Type Conversion"},                {20, "ActiveX Automation"}, {0, nullptr},
};

constexpr Category operatorCategories[] = {{1, "<All>"},      {2, "Arithmetic"}, {3, "Assignment"},
                                           {4, "Comparison"}, {5, "Logical"},    {6, "Miscellaneous"},
                                           {0, nullptr}};

// code is the key for later lookups and must be unique, since operatorRow returns the first match.
// category holds an id from operatorCategories.
struct OperatorRow {
    int code;
    int category;
    const char* label;
    const char* example;
    const char* helpName;
    const char* description;
};

// Named because operatorDescriptionForCode treats this row apart from the others.
constexpr int piRow = 4010;

// Rows are handed out in this order, so DIV (106) is listed before MOD (105). New rows go before
// the last one, whose null label stops the scans.
constexpr OperatorRow operatorTable[] = {
    {100, 2, "+", "A + B", "add", "Adds two numbers"},
    {101, 2, "-", "A - B", "subtract", "Subtracts B from A"},
    {102, 2, "*", "A * B", "multiply", "Multiplies two numbers"},
    {103, 2, "/", "A / B", "divide", "Divides B into A"},
    {104, 2, "^", "A ^ B", "exponent", "Raises A to the power B"},
    {106, 2, "DIV", "A DIV B", "truncated-division", "Integer divides B into A"},
    {105, 2, "MOD", "A MOD B", "modulo", "Modulo A into B"},
    {10, 4, "!=", "A != B", "not-equal-to", "returns 1 if A is not equal to B"},
    {11, 4, "==", "A == B", "equal-to", "returns 1 if A is exactly equal to B"},
    {12, 4, "<", "A < B", "less-than", "returns 1 if A is less than B"},
    {13, 4, ">", "A > B", "greater-than", "returns 1 if  A is greater than B"},
    {14, 4, "<=", "A <= B", "less-than-or-equal-to", "returns 1 if A is less than or equal to B"},
    {15, 4, ">=", "A >= B", "greater-than-or-equal-to", "returns 1 if A is greater than or equal to B"},
    {19, 4, "~=", "A ~= B", "almost-equal-to", "returns 1 if A is approximately equal to B"},
    {23, 5, "AND", "a AND b", "AND", "returns 1 if a AND b are true (non-zero)"},
    {20, 5, "NOT", "NOT a", "NOT", "returns 1 if a is NOT true (non-zero)"},
    {21, 5, "OR", "a OR b", "OR", "returns 1 if a OR b are true (non-zero)"},
    {22, 5, "XOR", "a XOR b", "XOR", "returns 1 if one and only one of a OR b is true (non-zero)"},
    {3013, 3, "a[2]=b", "a[2]=b", "Assignment", "Assignment to modify part of an array"},
    {3040, 3, "a[2, *, 5:6, 4]=b", "a[2, *, 5:6, 4]=b", "Assignment", "Assignment to modify part of a complicated array"},
    {3041, 3, "rec.field=b", "rec.field=b", "Assignment", "Assignment to modify part of a record"},
    {3042, 3, "rec.field[2]=b", "rec.field[2]=b", "Assignment", "Assignment to modify part of a field of a record"},
    {3043, 3, "rec[2].field=b", "rec[2].field=b", "Assignment", "Assignment to modify part of a record array"},
    {3044, 3, "globalA=2*b+3", "globalA=2*b+3", "Assignment",
     "Assignment to modify a global/variable (do a Set Variable)"},
    {3045, 3, "tmp=a; a=b; b=tmp", "tmp=a; a=b; b=tmp", "Assignment", "Assignment to swap values using a local"},
    {3046, 3, "tmp=a[2]; a[2]=a[3]; a[3]=tmp", "tmp=a[2]; a[2]=a[3]; a[3]=tmp", "Assignment",
     "Assignment to swap values using a local"},
    {3047, 3, "object.value = 1", "object.value=a", "Assignment", "Set a Property on an ActiveX Object"},
    {piRow, 6, "PI", "PI", "Misc_Ops",
     "A transcendental number, representing the ratio of the curcumference to the diameter of a circle"},
    {4011, 6, "(a ? b : c)", "(a ? b : c)", "Misc_Ops", "Outputs b if a is true (non-zero), else outputs c"},
    {3081, 6, "[1, 2, 3]", "[1, 2, 3]", "Misc_Ops", "Create a 1-dimensional array from scalars"},
    {3079, 6, "[a, b, c]", "[a, b, c]", "Misc_Ops", "Create an array of any dimension from matching-shape parts"},
    {3080, 6, "a[2]", "a[2]", "Misc_Ops", "Return part of an array"},
    {3078, 6, "a[5, 3:4, *]", "a[5, 3:4, *]", "Misc_Ops", "Return part of an array"},
    {3090, 6, "rec.field", "rec.field", "Misc_Ops", "Return one field of a Record"},
    {3092, 6, "object.value", "object.value", "Misc_Ops", "Get a Property on an ActiveX Object"},
    {0, 0, nullptr, nullptr, nullptr, nullptr},
};

// Counts 35 operators and the closing row. Adding or dropping a row without changing this number
// stops the build.
static_assert(std::size(operatorTable) == 36);

std::vector<BrowserEntry> categoriesOf(const Category* rows) {
    std::vector<BrowserEntry> out;
    for (const Category* c = rows; c->name; ++c) out.push_back({c->name, c->id});
    return out;
}

// The closing row is not compared, so code 0 gives null instead of that row.
const OperatorRow* operatorRow(int code) {
    for (const OperatorRow* row = operatorTable; row->label; ++row)
        if (row->code == code) return row;
    return nullptr;
}

template <class Field>
const char* firstFuncField(FuncCode code, Field field) {
    // field points to a member of FuncTableRow, so one search serves three texts. A row with the
    // right code but a null field is passed over, and a later row with the same code can still
    // supply the text.
    for (const FuncTableRow* row = funcTable; row->lookupName; ++row)
        if (row->funcCode == code && row->*field) return row->*field;
    return nullptr;
}

}  // namespace

std::vector<BrowserEntry> funcCategoriesEnum() { return categoriesOf(funcCategories); }
std::vector<BrowserEntry> operatorCategoriesEnum() { return categoriesOf(operatorCategories); }

std::vector<BrowserEntry> funcNamesInCategory(int category) {
    std::vector<BrowserEntry> out;
    // Category 0 keeps a function out of the lists, even out of <All>, though the lookups by code
    // can still find it. An unknown category gives an empty list.
    for (const FuncTableRow* row = funcTable; row->lookupName; ++row)
        if (row->category != 0 && (category == 1 || row->category == category))
            out.push_back({row->displayName, static_cast<int>(row->funcCode)});
    return out;
}

std::vector<BrowserEntry> operatorNamesInCategory(int category) {
    std::vector<BrowserEntry> out;
    // Category 0 needs no test here, because in operatorTable it occurs just in the closing row,
    // where the loop has already stopped.
    for (const OperatorRow* row = operatorTable; row->label; ++row)
        if (category == 1 || row->category == category) out.push_back({row->label, row->code});
    return out;
}

const char* funcPrototypeForCode(FuncCode code) { return firstFuncField(code, &FuncTableRow::prototype); }
// The display name doubles as the help name, unlike the operators, which have a field for it.
const char* funcHelpNameForCode(FuncCode code) { return firstFuncField(code, &FuncTableRow::displayName); }
const char* funcDescriptionForCode(FuncCode code) { return firstFuncField(code, &FuncTableRow::description); }

// The text belongs to the static table, so it stays valid and the caller must not free it.
const char* operatorExampleForCode(int code) {
    const OperatorRow* row = operatorRow(code);
    return row ? row->example : nullptr;
}

const char* operatorHelpNameForCode(int code) {
    const OperatorRow* row = operatorRow(code);
    return row ? row->helpName : nullptr;
}

const char* operatorDescriptionForCode(int code) {
    const OperatorRow* row = operatorRow(code);
    if (!row) return nullptr;
    // The text for this row depends on the clock, so two calls with the same code may differ.
    if (code == piRow) {
        // One second in ten, when the units digit of the seconds is 9.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const double seconds = std::chrono::duration<double>(now).count();
        char text[64];
        // %f prints six decimals, so 1700000009.25 becomes 1700000009.250000, and the 9 before the
        // point selects the other text. Testing point > text below keeps point[-1] inside the
        // buffer.
        std::snprintf(text, sizeof text, "%f", seconds);
        const char* point = text;
        while (*point && *point != '.') ++point;
        if (point > text && point[-1] == '9') return "blueberry, cherry, pumpkin...";
    }
    return row->description;
}

}  // namespace qel
