/*
 * Shows the current program's profile statistics in a table, with buttons to start, refresh,
 * clear, save and set options. refreshData fetches rows from the program into table_ and
 * relayoutData draws them, so a header click, a change of digits or a deleted context redraws
 * without asking the program again. Rows name contexts by profile id, and contextOfRow searches
 * the live program when a row is opened. A file-level pointer to the window lets contextFreed drop
 * the row of a context that goes away.
 */
#include "editor/profilerdlg.h"

#include <algorithm>

#include "editor/columntable.h"
#include "editor/columnview.h"
#include "editor/objectinview.h"
#include "model/locuflib.h"
#include "model/editorlinks.h"
#include "model/profiler.h"
#include "model/rootcontext.h"
#include "runtime/block.h"
#include "runtime/collection.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"
#include "toolkit/viewgroup.h"
#include "values/runsession.h"

namespace qel {

// These strings are the names under which the buttons, the row block and the header find the
// methods; a selector passed in initialize must appear here.
QEL_DEFINE_CLASS(ProfilerDlg, nullptr, QEL_METHOD("toggleProfiling", &ProfilerDlg::toggleProfiling),
                 QEL_METHOD("refreshData", &ProfilerDlg::refreshData), QEL_METHOD("clear", &ProfilerDlg::clear),
                 QEL_METHOD("saveData", &ProfilerDlg::saveData),
                 QEL_METHOD("profilerOptions", &ProfilerDlg::profilerOptions), QEL_METHOD("help", &ProfilerDlg::help),
                 QEL_METHOD("clickOnHeader:", &ProfilerDlg::clickOnHeader),
                 QEL_METHOD("doubleClickOnLine", &ProfilerDlg::doubleClickOnLine));

namespace {

RootContext* profiledProgram() { return dynamic_cast<RootContext*>(processSession().program); }

// Pixels per column of the table; names stand left, numbers right.
constexpr int tableWidths[ProfileTable::maxColumns] = {200, 95, 80, 80, 80, 80, 100};
constexpr int crcColumn = 6;

// One profiler window exists at a time.
ProfilerDlg* existing = nullptr;
const char* toggleLabel(bool on) { return on ? " Stop Profiling " : " Start Profiling "; }

}  // namespace

Object* ProfilerDlg::initialize() {
    super::initialize();
    // The qel:: prefix picks the global switch. The member of the same name would also set the
    // label of toggle_, which does not exist yet.
    qel::profilerEnabled(false);
    fieldVG()->betweenSpace(0);
    tableView_ = static_cast<ColumnTable*>(ColumnTable::new_());
    tableView_->body()->selectedAction(Block::new_()->receiverSelector(this, "doubleClickOnLine"));
    tableView_->attachTo(fieldVG());
    addField(tableView_->body());
    buildHeader();
    setButtonsVertical();
    toggle_ = addButtonMessageReceiver(toggleLabel(false), "toggleProfiling", this);
    addButtonMessageReceiver("Refresh", "refreshData", this);
    addButtonMessageReceiver("Clear", "clear", this);
    addButtonMessageReceiver("Save", "saveData", this);
    addButtonMessageReceiver("Options...", "profilerOptions", this);
    addButtonMessageReceiver("Help", "help", this);
    title("Profiler");
    allowUserResize(true);
    existing = this;
    return this;
}

Object* ProfilerDlg::free() {
    // Cleared before the base class frees the object, so contextFreed cannot reach a dead window.
    if (existing == this) existing = nullptr;
    qel::profilerEnabled(false);
    return super::free();
}

ToolWindow::Place& ProfilerDlg::place() {
    static Place kept;
    return kept;
}

// The diagnostic columns come and go with the debug level.
void ProfilerDlg::buildHeader() {
    const int columns = ProfileTable::numColumnsNow();
    // relayoutData calls this each time, so the header is rebuilt only when the column count has
    // changed.
    if (columns == headerColumns_) return;
    std::vector<TableColumn> specs;
    for (int c = 0; c < columns; ++c) {
        // Column 0 is left-aligned in both settings and the others right in both, except column 6,
        // which gets one of each.
        const int number = c == 0 ? tableLeft : tableRight;
        specs.push_back({ProfileTable::columnNames[c], tableWidths[c], c == crcColumn ? tableLeft : number, number});
    }
    tableView_->columns(specs, this);
    headerColumns_ = columns;
}

ProfilerDlg* ProfilerDlg::toggleProfiling() { return profilerEnabled(!qel::profilerEnabled()); }

ProfilerDlg* ProfilerDlg::profilerEnabled(bool on) {
    qel::profilerEnabled(on);
    toggle_->label(toggleLabel(on));
    return this;
}

ProfilerDlg* ProfilerDlg::refreshData() {
    RootContext* root = profiledProgram();
    table_.rows(root ? root->profileRows(includeNeverRan) : std::vector<ProfileRow>{});
    relayoutData();
    return this;
}

ProfilerDlg* ProfilerDlg::clear() {
    if (RootContext* root = profiledProgram()) root->clearProfilerStats();
    return refreshData();
}

ProfilerDlg* ProfilerDlg::saveData() {
    table_.save(saveFileName.c_str(), overwriteOnSave, commaDelimited);
    return this;
}

ProfilerOptions ProfilerDlg::options() const {
    return {table_.percentDigits, table_.secondsDigits, !includeNeverRan, saveFileName, overwriteOnSave, commaDelimited};
}

ProfilerDlg* ProfilerDlg::profilerOptions() {
    Owned<ProfilerOptionsDlg> dialog(ProfilerOptionsDlg::new_());
    dialog->fill(options());
    dialog->setDefaultExtent();
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    if (dialog->edit()) applyOptions(dialog->chosen());
    return this;
}

ProfilerDlg* ProfilerDlg::applyOptions(const ProfilerOptions& chosen) {
    saveFileName = chosen.saveFileName;
    overwriteOnSave = chosen.overwrite;
    commaDelimited = chosen.commaDelimited;
    // Compared before the new digits are stored, or the difference would be lost.
    const bool digits = chosen.percentDigits != table_.percentDigits || chosen.secondsDigits != table_.secondsDigits;
    table_.percentDigits = chosen.percentDigits;
    table_.secondsDigits = chosen.secondsDigits;
    // The two flags are opposites, so equal values mean the choice has changed. New rows are then
    // needed, and refreshData also redraws with the new digits, which makes the test below
    // unnecessary.
    if (chosen.showOnlyExecuted == includeNeverRan) {
        includeNeverRan = !chosen.showOnlyExecuted;
        return refreshData();
    }
    if (digits) relayoutData();
    return this;
}

ProfilerDlg* ProfilerDlg::help() {
    Help::help("Profiler");
    return this;
}

ProfilerDlg* ProfilerDlg::clickOnHeader(int column) {
    table_.clickOnHeader(column);
    relayoutData();
    return this;
}

void ProfilerDlg::contextFreed(Context* context) {
    if (existing) existing->contextDelete(context);
}

ProfilerDlg* ProfilerDlg::contextDelete(Context* context) {
    const std::vector<ProfileRow>& rows = table_.rows();
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const ProfileRow& r) { return r.id == context->profileId(); });
    if (at == rows.end()) return this;
    const int removed = int(at - rows.begin());
    int chosen = tableView_->currentRow();
    table_.removeContext(context->profileId());
    // A row removed above the chosen one shifts it up: chosen 5, removed 2 gives 4. The index is
    // also lowered when it would lie past the end, and -1 means that no row stays chosen.
    if (chosen >= 0 && (removed < chosen || chosen >= int(rows.size()))) --chosen;
    relayoutData();
    // relayoutData has cleared the selection, so it is set again from the adjusted index.
    if (chosen >= 0) tableView_->currentRow(chosen);
    return this;
}

Context* ProfilerDlg::contextOfRow(int row) const {
    RootContext* root = profiledProgram();
    if (!root || row < 0 || row >= int(table_.rows().size())) return nullptr;
    const std::int32_t id = table_.rows()[std::size_t(row)].id;
    Context* found = nullptr;
    // A lambda cannot name itself, so it is passed in as self. The walk goes depth first through
    // user objects and stops once found is set.
    auto search = [&](auto& self, Context* c) -> void {
        if (c->profileId() == id) found = c;
        for (int i = 0; !found && i < c->numDevices(); ++i)
            if (auto* inner = dynamic_cast<Context*>(c->deviceAt(i)); inner && inner->isUserObject()) self(self, inner);
    };
    search(search, root);
    if (LocUFLib* library = root->localFunctions())
        for (int i = 0; !found && i < library->size(); ++i)
            if (auto* f = dynamic_cast<Context*>(library->at(i))) search(search, f);
    return found;
}

ProfilerDlg* ProfilerDlg::doubleClickOnLine() {
    // A current row of -1 makes contextOfRow return null, and nothing happens.
    if (Context* c = contextOfRow(tableView_->currentRow())) bringObjectIntoView(c, true);
    return this;
}

void ProfilerDlg::relayoutData() {
    buildHeader();
    tableView_->fill(int(table_.rows().size()), [&](int r, int c) { return table_.cell(r, c); });
    tableView_->currentRow(-1);
    if (isActive()) repaint();
}

}  // namespace qel
