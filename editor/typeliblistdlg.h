#pragma once

// The two dialogs that choose the type libraries the main program references, one for
// automation servers and one for controls: the same dialog over a row of the table of
// what differs. No registry lists installed libraries and no type library loads here,
// so the list holds the program's own references, ticked; OK hands the ticked ones to
// the program (a save then writes only those), and a library chosen by Browse cannot
// be loaded: 559 with its path.

#include <vector>

#include "model/rootcontext.h"
#include "toolkit/dlgbox.h"

namespace qel {

class ListView;
class StringView;
class TitledVG;

class TypeLibListDlg : public DlgBox {
    QEL_CLASS(TypeLibListDlg, DlgBox)
public:
    enum Kind { automation, controls };

    // Runs the dialog of the kind on the program's references; answers whether it was
    // accepted. The place it was left at is offered next time.
    static bool editFor(Kind kind, RootContext* program);

    Object* initialize() override;
    TypeLibListDlg* createViews(Kind kind, RootContext* program);
    PackedPoint defaultExtent() override { return {450, 400}; }

    // The list's order: by text, ignoring case.
    const std::vector<ActiveXRef>& entries() const { return entries_; }
    ListView* listView() const { return list_; }
    // The details of the entry under the cursor.
    void selectionChanged();
    TitledVG* details() const { return details_; }
    StringView* location() const { return location_; }
    // The ticked entries, in list order.
    std::vector<ActiveXRef> tickedReferences() const;

    DlgBox* accept() override;
    TypeLibListDlg* browse();
    TypeLibListDlg* help();

private:
    Kind kind_ = automation;
    RootContext* program_ = nullptr;
    std::vector<ActiveXRef> entries_;
    ListView* list_ = nullptr;
    TitledVG* details_ = nullptr;
    StringView* location_ = nullptr;
};

}  // namespace qel
