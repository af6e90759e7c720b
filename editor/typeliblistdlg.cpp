/*
 * Runs one modal dialog for either kind of reference, taking the wording and the file filter from
 * a table row. editFor makes the dialog, has createViews fill it, runs it and keeps its place for
 * the next time. createViews has to run before the dialog does, as it sets the kind, the program
 * and the entries that the other methods read. The sorted entries and the lines of the list share
 * one index, so a highlighted or ticked line number picks its reference directly. The program's
 * references change in accept alone.
 */
#include "editor/typeliblistdlg.h"

#include <algorithm>
#include <string>

#include "editor/filedlg.h"
#include "editor/listview.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"

namespace qel {

QEL_DEFINE_CLASS(TypeLibListDlg, nullptr, QEL_METHOD("browse", &TypeLibListDlg::browse),
                 QEL_METHOD("help", &TypeLibListDlg::help),
                 QEL_METHOD("selectionChanged", &TypeLibListDlg::selectionChanged));

namespace {

// What the two dialogs differ in.
struct KindRow {
    const char* title;
    const char* listLabel;
    const char* helpTopic;
    const char* fileLabel;
    const char* filter;
    const char* filterDescription;
};

// Indexed by Kind, so the rows must stay in the order of the enum: automation is 0 and takes the
// first row, controls is 1 and takes the second.
constexpr KindRow rows[] = {
    {"ActiveX Automation References", "Registered Automation Servers:", "Actvx_Auto_Ref",
     "Add ActiveX Automation Reference", "*.olb;*.tlb;*.dll", "Type Libraries"},
    {"ActiveX Control References", "Registered Controls:", "Actvx_Ctrl_Ref", "Add ActiveX Control Reference", "*.ocx",
     "ActiveX Control"},
};

// Kept while the process runs, one of each per dialog.
struct Remembered {
    std::string folder;
    bool placed = false;
    PackedPoint origin, extent;
};
// Also indexed by Kind. editFor keeps the place here and browse the folder, so a new kind needs
// another element as well as another row.
Remembered typeliblistdlgRemembered[2];

// The description, else the file name, else a fixed text: a reference without a description whose
// file is a.tlb shows as a.tlb. The list lines, the sort and the title of the details all use
// this, so they agree. The pointer may lead into the reference's own string and holds only while
// that reference stays unchanged.
const char* listText(const ActiveXRef& ref) {
    if (!ref.desc.empty()) return ref.desc.c_str();
    return ref.filename.empty() ? "(No description)" : ref.filename.c_str();
}

const std::vector<ActiveXRef>& referencesOf(TypeLibListDlg::Kind kind, const RootContext* program) {
    return kind == TypeLibListDlg::automation ? program->automationRefs() : program->controlRefs();
}

}  // namespace

bool TypeLibListDlg::editFor(Kind kind, RootContext* program) {
    Owned<TypeLibListDlg> dialog(TypeLibListDlg::new_());
    dialog->createViews(kind, program);
    Remembered& place = typeliblistdlgRemembered[kind];
    if (place.placed) {
        dialog->origin(place.origin);
        // A remembered size is raised to at least 150 by 130: a dialog left at 90 by 400 comes
        // back at 150 by 400.
        dialog->extent(PackedPoint(std::max<int>(place.extent.x(), 150), std::max<int>(place.extent.y(), 130)));
    } else {
        dialog->setDefaultExtent();
        if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    }
    const bool accepted = dialog->edit() != nullptr;
    // The place is kept after a cancel too. It is read while the dialog still exists, and
    // place.folder is passed through so that a folder stored by browse during the edit is not
    // lost.
    place = {place.folder, true, dialog->origin(), dialog->extent()};
    return accepted;
}

Object* TypeLibListDlg::initialize() {
    super::initialize();
    setButtonsVertical();
    addOKButton();
    addCancelButton();
    addButtonMessageReceiver(" Browse... ", "browse", this);
    addButtonMessageReceiver("Help", "help", this);
    setDefaultButton(0);
    allowUserResize(true);
    return this;
}

TypeLibListDlg* TypeLibListDlg::createViews(Kind kind, RootContext* program) {
    kind_ = kind;
    program_ = program;
    const KindRow& row = rows[kind];
    title(row.title);
    // A copy, so that sorting leaves the program's own list in its order and a cancelled dialog
    // has nothing to undo.
    entries_ = referencesOf(kind, program);
    // Stable, so references with the same text keep the program's order among themselves. Case is
    // ignored: beta, Alpha becomes Alpha, beta.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const ActiveXRef& a, const ActiveXRef& b) { return sc_stricmp(listText(a), listText(b)) < 0; });

    fieldVG()->makeVertical()->edgeTopBottomLeftRight(10, 10, 10, 10);
    StringView* label = StringView::new_();
    label->str(row.listLabel);
    label->leftJustify();
    label->setDefaultExtent();
    label->attachTo(fieldVG());

    StrArray* texts = StrArray::new_();
    // Filled after the sort and with one line per entry, including those without a description.
    // Skipping an entry here would shift the later lines away from their references.
    for (const ActiveXRef& ref : entries_) texts->addStr(listText(ref));
    list_ = ListView::new_();
    list_->privateModel(texts);
    list_->useCheckMarkHighlight();
    list_->enableMultiSelection();
    list_->resizeSelections();
    list_->changeAction(Block::new_()->receiverSelector(this, "selectionChanged"));
    addField(list_);

    details_ = TitledVG::new_();
    details_->makeHorizontal()->canStretchY(false);
    StringView* locationLabel = StringView::new_();
    locationLabel->str("Location:");
    locationLabel->setDefaultExtent();
    locationLabel->attachTo(details_);
    location_ = StringView::new_();
    location_->leftJustify();
    location_->attachTo(details_);
    details_->attachTo(fieldVG());

    // The program's references are its own choice so far: all ticked.
    for (int i = 0; i < int(entries_.size()); ++i) list_->select(i);
    // An empty list has no line to highlight; selectionChanged then shows its text for no entry.
    if (!entries_.empty()) list_->highlight(0);
    // Called directly to fill the details for the first time, which is why details_ and location_
    // are made before this point.
    selectionChanged();
    return this;
}

// Follows the highlighted line, not the ticks, so the details can describe an entry that is
// unticked. A line outside the entries gives the placeholder title and an empty location.
void TypeLibListDlg::selectionChanged() {
    const int at = list_->highlightedLine();
    const ActiveXRef* ref = at >= 0 && at < int(entries_.size()) ? &entries_[std::size_t(at)] : nullptr;
    details_->title(ref ? listText(*ref) : "(No description)");
    location_->str(ref ? ref->filename.c_str() : "");
    location_->setDefaultExtent();
    // createViews gets here before the dialog is on a display, when there is nothing to repaint.
    if (details_->isAttachedToDisplay()) details_->repaint();
}

// The selected line numbers index entries_ without a range check, which relies on the list having
// exactly one line per entry. The result holds copies, independent of the dialog.
std::vector<ActiveXRef> TypeLibListDlg::tickedReferences() const {
    std::vector<ActiveXRef> ticked;
    for (int i : list_->indicesSelected()) ticked.push_back(entries_[std::size_t(i)]);
    return ticked;
}

// Replaces the program's whole list of this kind, not just the differences: with three entries and
// one unticked, the program is left with two. The other kind's list is not touched.
DlgBox* TypeLibListDlg::accept() {
    super::accept();
    if (kind_ == automation)
        program_->automationRefs(tickedReferences());
    else
        program_->controlRefs(tickedReferences());
    return this;
}

// A library chosen from a file cannot be loaded on this system.
TypeLibListDlg* TypeLibListDlg::browse() {
    const KindRow& row = rows[kind_];
    // A reference into the remembered record, so the assignments below outlast both dialogs, and
    // each kind keeps a folder of its own.
    std::string& folder = typeliblistdlgRemembered[kind_].folder;
    Owned<FileDlg> dialog(FileDlg::new_());
    dialog->title(row.fileLabel);
    dialog->extensionFilter(row.filter);
    dialog->extensionDescription(row.filterDescription);
    dialog->allowSecureExtension(false);
    dialog->fileMustExist(true);
    dialog->prepareForOpen();
    // The closing slash makes the text name a folder and not a file in its parent: /opt/lib
    // becomes /opt/lib/. An empty folder stays empty, so that it does not turn into the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    dialog->str(folder.c_str());
    dialog->setDefaultExtent();
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    if (!dialog->edit()) return this;
    // The path and the folder are copied out before the reset destroys the file dialog. The reset
    // comes before the error is raised, so the file dialog is gone by the time the error is
    // reported.
    const std::string path = dialog->str();
    folder = dialog->directoryName();
    dialog.reset();
    errorNumberWithStr(559, path.c_str());
    return this;
}

TypeLibListDlg* TypeLibListDlg::help() {
    Help::help(rows[kind_].helpTopic);
    return this;
}

}  // namespace qel
