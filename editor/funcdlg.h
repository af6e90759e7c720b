#pragma once

// The modal "Function & Object Browser": the user picks a kind of function (Type), a
// group (Category) and a member, reads the member's call text and description, and on
// confirmation the dialog answers the text to insert. The main window places an object
// calling it; Call Function's open view takes the name of a user function (its
// user-functions-only mode). No type library loads on this system, so "ActiveX Objects"
// has no libraries to offer.

#include <string>
#include <vector>

#include "model/library.h"
#include "toolkit/dlgbox.h"

namespace qel {

class ListView;
class RootContext;
class StringView;
class TextView;

class FuncDlg : public DlgBox {
    QEL_CLASS(FuncDlg, DlgBox)
public:
    // The kinds of function; 1 to 4 are the library kinds.
    enum FuncType {
        localUserFunctions = Library::localUserFunctions,
        importedUserFunctions = Library::importedUserFunctions,
        compiledFunctions = Library::compiledFunctions,
        remoteFunctions = Library::remoteFunctions,
        builtInFunctions = 5,
        activeXObjects = 6,
        operators = 7
    };

    Object* initialize() override;
    // Before createViews.
    FuncDlg* userFunctionsOnly(bool flag);
    bool userFunctionsOnly() const { return userFunctionsOnly_; }
    // The program whose functions are offered.
    FuncDlg* createViews(RootContext* program);
    PackedPoint defaultExtent() override { return {560, 450}; }
    using DlgBox::extent;
    Rectangle* extent(PackedPoint e) override;

    // Highlight and show an existing line (others are ignored), which refills the lists
    // that follow; the getters answer the highlighted lines.
    FuncDlg* typeIndex(int line);
    FuncDlg* catIndex(int line);
    FuncDlg* funcIndex(int line);
    int typeIndex() const;
    int catIndex() const;
    int funcIndex() const;
    // The chosen kind; 0 when none.
    int funcType() const;
    const std::vector<int>& typeCodes() const { return typeCodes_; }

    ListView* typeList() const { return typeList_; }
    ListView* categoryList() const { return categoryList_; }
    ListView* memberList() const { return memberList_; }
    TextView* descriptionView() const { return descriptionView_; }
    const std::string& callLine() const { return callLine_; }
    const std::string& description() const { return description_; }

    // The function names of the program's libraries of a library kind: of every one,
    // qualified with the library's name, when library is nil; else, plain, of the first
    // whose name is exactly that.
    static std::vector<std::string> functionNamesInLibrary(const RootContext* program, int type, const char* library);

    // The change handlers of the three lists.
    FuncDlg* funcTypeChanged();
    FuncDlg* funcGroupChanged();
    FuncDlg* funcListChanged();
    FuncDlg* functionSelected();
    FuncDlg* updateDescriptionArea();

    // An empty Member list beeps and keeps the dialog open.
    DlgBox* accept() override;
    // Where a caller's browser was left and the lines it showed.
    struct Place {
        bool placed = false;
        PackedPoint origin, extent;
        int type = -1, category = -1, member = -1;
    };
    // Runs where the place says (the first time at the default extent, centred) and
    // keeps the place; answers whether the dialog was accepted.
    bool editAt(Place& place);
    // The text to insert; empty when nothing is chosen.
    std::string functionString() const;
    FuncDlg* help();

protected:
    void startEdit() override;

private:
    static ListView* column(ViewGroup* row, const char* label, Selector changed, FuncDlg* owner);
    const char* lineOf(const ListView* list, int line) const;
    const char* chosenMember() const;
    void fillCategories(int type);
    void refill(ListView* list, const std::vector<std::string>& lines);

    RootContext* program_ = nullptr;
    std::vector<int> typeCodes_;
    // Category ids of the built-in kinds, and the codes of their members, in list order.
    std::vector<int> categoryIds_, memberCodes_;
    ListView* typeList_ = nullptr;
    ListView* categoryList_ = nullptr;
    ListView* memberList_ = nullptr;
    TextView* descriptionView_ = nullptr;
    bool userFunctionsOnly_ = false;
    std::string callLine_, description_;
};

}  // namespace qel
