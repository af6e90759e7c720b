/*
 * Runs a modal browser made of three dependent lists and a description pane, and turns the chosen
 * line into text to insert. Control runs one way: a change of type refills the categories, then
 * the members, then the call line and description, each handler ending with a call to the next.
 * The id vectors are filled in the same order as their lists, so a highlighted line also indexes
 * them. A caller picks the mode, calls createViews, runs editAt and then reads functionString.
 */
#include "editor/funcdlg.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/listview.h"
#include "expr/funcbrowser.h"
#include "extcall/dllfunc.h"
#include "extcall/rpcfunc.h"
#include "model/context.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"
#include "toolkit/stringview.h"
#include "toolkit/textview.h"

namespace qel {

// The lists' change actions and the Help button reach these methods by the names registered here,
// so a renamed method needs its selector text changed as well.
QEL_DEFINE_CLASS(FuncDlg, nullptr, QEL_METHOD("funcTypeChanged", &FuncDlg::funcTypeChanged),
                 QEL_METHOD("funcGroupChanged", &FuncDlg::funcGroupChanged),
                 QEL_METHOD("funcListChanged", &FuncDlg::funcListChanged),
                 QEL_METHOD("functionSelected", &FuncDlg::functionSelected), QEL_METHOD("help", &FuncDlg::help));

namespace {

// Position of the first button added in initialize; the cancel button follows at 1.
constexpr int confirmButton = 0;
// Shown as a category and also recognised by its text, in funcGroupChanged and funcListChanged.
constexpr const char* allLine = "<All>";

struct TypeRow {
    int code;
    const char* label;
    bool userFunction;
};

// In list order.
constexpr TypeRow typeRows[] = {
    {FuncDlg::operators, "Operators", false},
    {FuncDlg::builtInFunctions, "Built-in Functions", false},
    {FuncDlg::localUserFunctions, "Local User Functions", true},
    {FuncDlg::importedUserFunctions, "Imported User Functions", true},
    {FuncDlg::remoteFunctions, "Remote User Functions", true},
    {FuncDlg::compiledFunctions, "Compiled Functions", true},
    {FuncDlg::activeXObjects, "ActiveX Objects", false},
};

// A range test that holds as long as the library kinds have adjacent codes; compiled functions lie
// inside it too.
bool isLibraryKind(int type) { return type >= FuncDlg::localUserFunctions && type <= FuncDlg::remoteFunctions; }

// Takes over the array, so the strings are copied out before it goes. A null array gives no lines.
std::vector<std::string> funcdlgLinesOf(StrArray* owned) {
    Owned<StrArray> names(owned);
    std::vector<std::string> out;
    for (int i = 0; names && i < names->size(); ++i) out.emplace_back(names->strAt(i));
    return out;
}

void sortIgnoringCase(std::vector<std::string>& lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return sc_stricmp(a.c_str(), b.c_str()) < 0; });
}

// Compares with case, unlike the library and function names above.
void sortByName(std::vector<BrowserEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BrowserEntry& a, const BrowserEntry& b) { return a.name < b.name; });
}

// Words laid into lines no wider than width on the display (a fixed guess without one).
std::vector<std::string> wrapped(const std::string& text, int width, FontIndex font) {
    auto widthOf = [font](const std::string& s) {
        return currentDispDriver ? currentDispDriver->widthOfStringInFont(s.c_str(), font) : int(s.size()) * 7;
    };
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The test includes the end of the text, so an empty text gives one empty line and "a\n" gives
    // "a" and an empty line.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line;
        std::size_t at = start;
        while (at < end) {
            const std::size_t space = std::min(text.find(' ', at), end);
            const std::string word = text.substr(at, space - at);
            const std::string longer = line.empty() ? word : line + " " + word;
            // A word too wide by itself still gets a line, since an empty line is not broken. At 7
            // units a character and a width of 70, "alpha beta gamma" becomes "alpha beta"
            // (exactly 70) and "gamma".
            if (!line.empty() && widthOf(longer) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            at = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string joined(const StrArray* lines) {
    std::string text;
    for (int i = 0; lines && i < lines->size(); ++i) text += (i ? "\n" : "") + std::string(lines->strAt(i));
    return text;
}

}  // namespace

Object* FuncDlg::initialize() {
    super::initialize();
    setButtonsHorizontal();
    // The order of adding fixes the button positions used by confirmButton and userFunctionsOnly.
    // The first label stays empty until funcTypeChanged sets it.
    addOKButton("");
    addCancelButton("Close");
    addButtonMessageReceiver("Help", "help", this);
    setDefaultButton(confirmButton);
    title("Function & Object Browser");
    allowUserResize(true);
    return this;
}

FuncDlg* FuncDlg::userFunctionsOnly(bool flag) {
    userFunctionsOnly_ = flag;
    buttonAt(1)->label(flag ? "Cancel" : "Close");
    title(flag ? "Select Function" : "Function & Object Browser");
    return this;
}

// Builds a heading over a list, adds it to the row and registers the list as a field of the
// dialog. A change in the list sends the given selector to the owner, which is how the lists drive
// one another.
ListView* FuncDlg::column(ViewGroup* row, const char* label, Selector changed, FuncDlg* owner) {
    auto* group = ViewGroup::new_();
    group->makeVertical();
    StringView* heading = StringView::new_();
    heading->str(label);
    heading->leftJustify();
    heading->setDefaultExtent();
    heading->attachTo(group);
    ListView* list = ListView::new_();
    list->privateModel(StrArray::new_());
    list->numLines(10);
    list->changeAction(Block::new_()->receiverSelector(owner, changed));
    list->attachTo(group);
    group->attachTo(row);
    owner->addField(list);
    return list;
}

FuncDlg* FuncDlg::createViews(RootContext* program) {
    program_ = program;
    fieldVG()->makeVertical()->edgeTopBottomLeftRight(10, 10, 10, 10);
    // Columns of one width: a long type name leaves the categories and members room.
    auto* row = ViewGroup::new_();
    row->makeHorizontal()->viewsSameSize(true);
    row->attachTo(fieldVG());
    typeList_ = column(row, "Type:", "funcTypeChanged", this);
    categoryList_ = column(row, "Category:", "funcGroupChanged", this);
    memberList_ = column(row, "Member:", "funcListChanged", this);
    // Selecting a member confirms the dialog, while merely moving the highlight goes through
    // funcListChanged.
    memberList_->selectedAction(Block::new_()->receiverSelector(this, "functionSelected"));
    memberList_->kbdFindEnabled(true);

    descriptionView_ = TextView::new_();
    descriptionView_->leftJustify();
    descriptionView_->privateModel(StrArray::new_());
    descriptionView_->numLines(5);
    descriptionView_->enableVScrollbar();
    descriptionView_->attachTo(fieldVG());

    for (const TypeRow& t : typeRows) {
        if (userFunctionsOnly_ && !t.userFunction) continue;
        // Codes are kept for the rows really added, because the user-functions-only mode leaves
        // some out and so shifts the line numbers.
        typeCodes_.push_back(t.code);
        typeList_->addStr(t.label);
    }
    const int initial = userFunctionsOnly_ ? localUserFunctions : activeXObjects;
    // Highlighting this line sets off the refilling of the other lists, so it must come after all
    // the views and type codes exist.
    typeIndex(int(std::find(typeCodes_.begin(), typeCodes_.end(), initial) - typeCodes_.begin()));
    return this;
}

Rectangle* FuncDlg::extent(PackedPoint e) {
    const PackedPoint before = extent();
    Rectangle* r = super::extent(e);
    // The description is wrapped to the view's width and has to be laid out again after a real
    // change of size. The extent may be set before createViews, when there is no view to update.
    if (descriptionView_ && extent() != before) updateDescriptionArea();
    return r;
}

void FuncDlg::startEdit() {
    moveFocusTo(memberList_);
    super::startEdit();
}

namespace {

// A missing list or a line outside it leaves the highlight alone, so the -1 of a fresh Place keeps
// the current choice.
FuncDlg* highlightIfThere(FuncDlg* dialog, ListView* list, int line) {
    if (list && line >= 0 && line < list->modelSize()) list->highlightAndShow(line);
    return dialog;
}

}  // namespace

FuncDlg* FuncDlg::typeIndex(int line) { return highlightIfThere(this, typeList_, line); }
FuncDlg* FuncDlg::catIndex(int line) { return highlightIfThere(this, categoryList_, line); }
FuncDlg* FuncDlg::funcIndex(int line) { return highlightIfThere(this, memberList_, line); }
int FuncDlg::typeIndex() const { return typeList_ ? typeList_->highlightedLine() : -1; }
int FuncDlg::catIndex() const { return categoryList_ ? categoryList_->highlightedLine() : -1; }
int FuncDlg::funcIndex() const { return memberList_ ? memberList_->highlightedLine() : -1; }

int FuncDlg::funcType() const {
    const int line = typeIndex();
    return line >= 0 && line < int(typeCodes_.size()) ? typeCodes_[std::size_t(line)] : 0;
}

const char* FuncDlg::lineOf(const ListView* list, int line) const {
    return line >= 0 && line < list->modelSize() ? list->formattedStrAt(line) : nullptr;
}

const char* FuncDlg::chosenMember() const { return lineOf(memberList_, funcIndex()); }

void FuncDlg::refill(ListView* list, const std::vector<std::string>& lines) {
    list->clear();
    for (const std::string& line : lines) list->addStr(line.c_str());
    list->disableImages();
    list->layoutScrollbars();
    if (list->isAttachedToDisplay()) list->repaint();
}

// Library kinds leave categoryIds_ empty, as their category is identified by its text; the
// built-in kinds need the ids to fetch members.
void FuncDlg::fillCategories(int type) {
    std::vector<std::string> lines;
    categoryIds_.clear();
    if (type == builtInFunctions || type == operators) {
        std::vector<BrowserEntry> entries = type == operators ? operatorCategoriesEnum() : funcCategoriesEnum();
        // Sorting comes before the split into names and ids, so that both keep the same order.
        sortByName(entries);
        for (const BrowserEntry& e : entries) {
            lines.push_back(e.name);
            categoryIds_.push_back(e.id);
        }
    } else if (type == localUserFunctions) {
        // Local functions are offered under this one category, and under none when the program has
        // no local functions.
        if (program_ && program_->hasLocalUF()) lines.emplace_back(allLine);
    } else if (isLibraryKind(type) && program_) {
        lines = funcdlgLinesOf(program_->libraryNamesOfType(std::int16_t(type)));
        // Added only when there is a library, so that a kind without any shows an empty category
        // list.
        if (!lines.empty()) lines.emplace_back(allLine);
        sortIgnoringCase(lines);
    }
    refill(categoryList_, lines);
}

std::vector<std::string> FuncDlg::functionNamesInLibrary(const RootContext* program, int type, const char* library) {
    std::vector<std::string> names;
    auto addFrom = [&names](const Library* from, bool qualified) {
        for (const std::string& name : funcdlgLinesOf(from->funcNames(qualified))) names.push_back(name);
    };
    if (!program) return names;
    // The program's own functions are not in a named library here, so they are added just for the
    // request that names none.
    if (type == localUserFunctions && !library && program->localFunctions()) addFrom(program->localFunctions(), true);
    for (const Library* from : program->librariesOfType(std::int16_t(type))) {
        // With no library named, the names of all libraries are collected as qualified ones; a
        // named one gives plain names and ends the search at the first exact match.
        if (!library) {
            addFrom(from, true);
        } else if (from->name() && std::strcmp(from->name(), library) == 0) {
            addFrom(from, false);
            break;
        }
    }
    return names;
}

FuncDlg* FuncDlg::funcTypeChanged() {
    const int type = funcType();
    fillCategories(type);
    const bool formula = type == builtInFunctions || type == operators || type == activeXObjects;
    Button* confirm = buttonAt(confirmButton);
    confirm->label(userFunctionsOnly_ ? "OK" : formula ? "Create Formula" : " Create Call  ");
    if (confirm->isAttachedToDisplay()) confirm->repaint();
    // Called directly, so that the member list and description are refilled for the new
    // categories, even when there are none.
    return funcGroupChanged();
}

FuncDlg* FuncDlg::funcGroupChanged() {
    const int type = funcType();
    const char* group = lineOf(categoryList_, catIndex());
    std::vector<std::string> lines;
    // Cleared together with the lines: codes left from an earlier category would no longer match
    // the member list.
    memberCodes_.clear();
    if (group && isLibraryKind(type) && program_) {
        // The "<All>" line is passed on as null, which asks for qualified names. A function sum in
        // library math is listed as "math.sum" there and as "sum" under math itself.
        lines = functionNamesInLibrary(program_, type, std::strcmp(group, allLine) == 0 ? nullptr : group);
        sortIgnoringCase(lines);
    } else if (group && (type == builtInFunctions || type == operators)) {
        // A group text exists only for a valid line, and for these kinds each category line has
        // its id.
        const int category = categoryIds_[std::size_t(catIndex())];
        std::vector<BrowserEntry> entries =
            type == operators ? operatorNamesInCategory(category) : funcNamesInCategory(category);
        sortByName(entries);
        for (const BrowserEntry& e : entries) {
            lines.push_back(e.name);
            memberCodes_.push_back(e.id);
        }
    }
    refill(memberList_, lines);
    return funcListChanged();
}

FuncDlg* FuncDlg::funcListChanged() {
    // Emptied first, so that without a member, or with a name that is not found, nothing of the
    // previous choice remains.
    callLine_.clear();
    description_.clear();
    const int type = funcType();
    const int line = funcIndex();
    const char* member = chosenMember();
    // Null texts become empty ones, as a std::string may not be built from a null pointer.
    auto copy = [](const char* text) { return std::string(text ? text : ""); };
    if (member && type == builtInFunctions) {
        const auto code = static_cast<FuncCode>(memberCodes_[std::size_t(line)]);
        callLine_ = copy(funcPrototypeForCode(code));
        description_ = copy(funcDescriptionForCode(code));
    } else if (member && type == operators) {
        const int code = memberCodes_[std::size_t(line)];
        callLine_ = copy(operatorExampleForCode(code));
        description_ = copy(operatorDescriptionForCode(code));
    } else if (const char* group = lineOf(categoryList_, catIndex()); member && group && program_) {
        // A line under "<All>" is looked up as it stands; under library math the member sum is
        // looked up as "math.sum".
        const std::string name = std::strcmp(group, allLine) == 0 ? member : std::string(group) + "." + member;
        Object* f = program_->symFuncNamed(name.c_str());
        // The object's class decides what can be shown: a Context gives a call line and a
        // description, the other two a call line alone.
        if (auto* function = dynamic_cast<Context*>(f)) {
            callLine_ = function->decoratedStringForFunc();
            description_ = joined(function->description());
        } else if (auto* compiled = dynamic_cast<DLLFunc*>(f)) {
            callLine_ = compiled->decoratedString();
        } else if (auto* remote = dynamic_cast<RPCFunc*>(f)) {
            callLine_ = remote->decoratedString();
        }
    }
    // The button is enabled even without a member; accept turns back an empty list.
    enableButton(confirmButton);
    return updateDescriptionArea();
}

FuncDlg* FuncDlg::updateDescriptionArea() {
    // Leaves 28 units of the view unused but wraps at no less than 20: an extent of 400 gives 372,
    // one of 40 gives 20.
    const int width = std::max(20, int(descriptionView_->extent().x()) - 28);
    descriptionView_->clear();
    // The call line stays whole; the description is laid into the width.
    descriptionView_->print(callLine_.c_str());
    for (const std::string& line : wrapped(description_, width, font())) descriptionView_->print(line.c_str());
    // Each description is read from its first line.
    descriptionView_->scrollHomeUp();
    descriptionView_->layoutScrollbars();
    if (descriptionView_->isAttachedToDisplay()) descriptionView_->repaint();
    return this;
}

FuncDlg* FuncDlg::functionSelected() {
    // Goes through the same accept as the confirm button, so the check for an empty list applies
    // here too.
    accept();
    return this;
}

DlgBox* FuncDlg::accept() {
    if (memberList_->modelSize() == 0) {
        if (currentDispDriver) currentDispDriver->beep();
        return this;
    }
    return super::accept();
}

bool FuncDlg::editAt(Place& place) {
    if (place.placed) {
        origin(place.origin);
        // A remembered size is raised to at least 150 by 130: 100 by 200 becomes 150 by 200.
        extent(PackedPoint(std::max<int>(place.extent.x(), 150), std::max<int>(place.extent.y(), 130)));
    } else {
        setDefaultExtent();
        if (currentDispDriver) centerWithin(currentDispDriver);
    }
    // The order is needed, since a type refills the categories and a category the members. A line
    // set earlier would be lost in the refill.
    typeIndex(place.type)->catIndex(place.category)->funcIndex(place.member);
    const bool accepted = edit() != nullptr;
    // Stored after a cancel as well, so the next run opens where this one was left.
    place = {true, origin(), extent(), typeIndex(), catIndex(), funcIndex()};
    return accepted;
}

std::string FuncDlg::functionString() const {
    const char* member = chosenMember();
    if (!member) return {};
    const int type = funcType();
    // For the built-in kinds the whole call line is the text to insert, not the bare name.
    if (type == builtInFunctions || type == operators) return callLine_;
    // Library names are valid names, so "<All>" sorts first.
    if (isLibraryKind(type) && type != localUserFunctions && catIndex() > 0)
        return std::string(lineOf(categoryList_, catIndex())) + "." + member;
    // Reached under "<All>", where the line is already qualified, and for local functions, whose
    // line is used unchanged.
    return member;
}

FuncDlg* FuncDlg::help() {
    const int type = funcType();
    const int line = funcIndex();
    const char* member = chosenMember();
    const char* topic = nullptr;
    if (member && type == builtInFunctions)
        topic = funcHelpNameForCode(static_cast<FuncCode>(memberCodes_[std::size_t(line)]));
    else if (member && type == operators)
        topic = operatorHelpNameForCode(memberCodes_[std::size_t(line)]);
    // User functions and an empty choice have no topic of their own and pass an empty text.
    Help::help(topic ? topic : "");
    return this;
}

}  // namespace qel
