#pragma once

// The modal "Find" dialog, and the owner of every search's results: the user types a
// text, chooses how it must occur and where to look, and the dialog runs the search
// through its engine, keeps the hits and shows them in its Find Results window. The
// same dialog runs the searches that have no dialog: references to a variable, and the
// callers and callees of a user function, which show their results directly.

#include <array>
#include <string>
#include <vector>

#include "model/findengine.h"
#include "toolkit/dlgbox.h"

namespace qel {

class CheckBox;
class Context;
class DiamondBox;
class FindResDlg;
class GenField;
class NPortDevice;
class PropVG;
class RoloDex;
class StringView;

class FindDlg : public DlgBox, public FindListener {
    QEL_CLASS(FindDlg, DlgBox)
public:
    static constexpr int findButton = 0, stopButton = 1;

    Object* initialize() override;
    Object* free() override;

    // Sets the dialog's scope, shows it and runs it.
    FindDlg* findStartingInLevel(Object* scope, int level);
    // The modal run: accepted after a search, the results window shows that search;
    // left any other way, the results are dropped.
    FindDlg* edit();
    FindDlg* doButtonFind();
    FindDlg* stopFind();
    bool cancel() override;
    FindDlg* help();
    FindDlg* occurrence(int mode);
    // A condition row chose a property or kinds: the "Adv" mark lights.
    FindDlg* advPropSet();
    // " Reset ": no conditions, the first row on "Object Type".
    FindDlg* clearAdvancedOptions();
    PropVG* conditionRow(int i) const { return rows_[std::size_t(i)]; }
    bool advancedSet() const { return advancedSet_; }

    // The engine's listener.
    bool wasFindStopButtonHit() override;
    void recordDataFrom(NPortDevice* object, const char* text, std::int32_t index) override;
    std::string statusText() const;

    FindDlg* showFindResDlg(FindSpec* request);
    FindDlg* showFindResDlg() { return showFindResDlg(&dialog_); }
    FindDlg* hideFindResDlg();
    FindResDlg* findResDlg() const { return results_; }
    bool haveFindResults() const;
    // The results window's "Find": the last search's scope, in the dialog.
    FindDlg* reFind();
    FindDlg* resetDialogParams();

    // The scope text of the request's level and object.
    static void setSearchScopeStr(FindSpec& request);
    // The request's defaults: ignore case, contain, one hit per object, nested.
    static void initStruct(FindSpec& request);
    // A search without the dialog (references to a variable): case ignored, contain,
    // one hit per object; the results window shows it.
    FindDlg* findStartingInLevelSearchFor(Object* scope, int level, const char* text, bool recurse = true);
    // The objects listed as the results, each as one hit of its own text.
    FindDlg* postFindResults(const std::string& title, const std::vector<NPortDevice*>& objects);
    // As the program's call graph binds them (findcalls.cpp): the user functions that the
    // function's objects call, and the objects that call it, each listed once.
    FindDlg* postCallees(Context* function);
    FindDlg* postCallers(Object* function);

    // What the dialog's fields ask for, into its request.
    FindDlg* getSearchCriteriaFromDlg();
    FindDlg* findStringsIn(FindSpec& request);
    FindDlg* findAllMatchingStringsIn(FindSpec& request);

    FindSpec& dialogRequest() { return dialog_; }
    FindSpec* lastRequest() const { return last_; }
    FindEngine& engine() { return engine_; }
    GenField* searchField() const { return search_; }
    CheckBox* matchCaseBox() const { return matchCase_; }
    CheckBox* allMatchesBox() const { return allMatches_; }
    CheckBox* nestedBox() const { return nested_; }
    int occurrence() const { return occurrence_; }
    const char* statusFieldText() const;
    const char* scopeFieldText() const;

private:
    void doInternalFind();
    void showScope(FindSpec& request);
    void enableDialogFields(bool on);
    void rememberOrigin();

    GenField* search_ = nullptr;
    CheckBox* matchCase_ = nullptr;
    CheckBox* allMatches_ = nullptr;
    CheckBox* nested_ = nullptr;
    std::vector<DiamondBox*> occurrences_;
    int occurrence_ = FindSpec::contain;
    StringView* scope_ = nullptr;
    StringView* advanced_ = nullptr;
    StringView* status_ = nullptr;
    RoloDex* tabs_ = nullptr;
    std::array<PropVG*, 3> rows_{};
    std::array<std::string, 3> conditionTexts_;
    std::array<FindCondition, 3> conditions_{};
    bool advancedSet_ = false;
    FindResDlg* results_ = nullptr;
    FindEngine engine_;
    FindSpec dialog_;
    FindSpec internal_;
    FindSpec* last_ = &dialog_;
    bool stopRequested_ = false;
    bool dismissed_ = false;
};

}  // namespace qel
