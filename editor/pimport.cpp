/*
 * Makes ten labelled controls once and attaches only the rows that the library's kind needs.
 * refresh carries the Import object's settings into the controls, and the handlers carry the
 * user's input back to the object. setLibraryType only stores and announces a new kind; the rows
 * are laid out again by refresh, when it finds that laidOutKind_ differs. Since rows_ also holds
 * the detached rows, freeing, fonts and colours have to treat those separately.
 */
#include "editor/pimport.h"

#include <algorithm>

#include "editor/cxfield.h"
#include "editor/devcarrier.h"
#include "editor/enumfield.h"
#include "editor/filelist.h"
#include "editor/libraryname.h"
#include "kinds/importlib.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/menuview.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/longint.h"

namespace qel {

// Controls and menu reach these methods by name, so each string must match the one given to
// Selector, receiverSelector or the menu text. Names ending in "element:" belong to the handlers
// that take an object and an index.
QEL_DEFINE_CLASS(PImport, nullptr, QEL_METHOD("setLibraryType", &PImport::setLibraryType),
                 QEL_METHOD("setLibName:element:", &PImport::setLibName),
                 QEL_METHOD("setLibraryFile", &PImport::setLibraryFile), QEL_METHOD("setHFile", &PImport::setHFile),
                 QEL_METHOD("setRemoteText:element:", &PImport::setRemoteText),
                 QEL_METHOD("setTimeout:element:", &PImport::setTimeout), QEL_METHOD("setDebug", &PImport::setDebug),
                 QEL_METHOD("libNeedsLoading", &PImport::libNeedsLoading),
                 QEL_METHOD("libLoaded", &PImport::libLoaded), QEL_METHOD("loadLib", &PImport::loadLib),
                 QEL_METHOD("deleteLib", &PImport::deleteLib));

namespace {

const char* const importMenu = R"menu(
("&Load Lib" [desc "Immediately loads the specified library"] [visibleWhen libNeedsLoading] loadLib)
("D&elete Lib" [desc "Immediately deletes the specified library"] [visibleWhen libLoaded] deleteLib)
)menu";

// Gives an empty text, not nil, for a value that is no Container or has no string.
const char* importFieldText(Object* value) {
    auto* c = dynamic_cast<Container*>(value);
    const char* s = c ? c->str() : nullptr;
    return s ? s : "";
}

// The field gets a CString of its own, so typing reaches the object only through the handler named
// by the selector.
CXField* newImportField(const char* selector, PImport* view) {
    CXField* f = CXField::new_();
    f->privateModel(CString::new_());
    f->borderWidth(2);
    f->centerJustify();
    f->dependentMessage(view, Selector(selector));
    return f;
}

void showInImportField(CXField* f, const char* text) {
    static_cast<Container*>(f->model())->str(text);
    f->repaint();
}

}  // namespace

void PImport::install() {
    makeHorizontal();
    stretchViewsToFill(false);
    labels_ = ViewGroup::vertical()->edge(false)->rightJustify();
    labels_->attachTo(this);
    controls_ = ViewGroup::vertical()->edge(false)->leftJustify();
    controls_->attachTo(this);

    type_ = EnumField::new_();
    // Each entry's value is the Import kind itself, so enumValue can be compared directly with
    // libType.
    for (const auto& [text, kind] : {std::pair{"User Function", Import::userFunction},
                                     std::pair{"Compiled Function", Import::compiledFunction},
                                     std::pair{"Remote Function", Import::remoteFunction}})
        type_->addEnumStrValue(text, kind);
    type_->centerJustify();
    type_->dependentMessage(this, Selector("setLibraryType"));
    name_ = newImportField("setLibName:element:", this);
    file_ = Button::new_();
    file_->onAction(Block::new_()->receiverSelector(this, "setLibraryFile"));
    hFile_ = Button::new_();
    hFile_->onAction(Block::new_()->receiverSelector(this, "setHFile"));
    host_ = newImportField("setRemoteText:element:", this);
    remoteFile_ = newImportField("setRemoteText:element:", this);
    timeout_ = newImportField("setTimeout:element:", this);
    // Replaces the text model by a number; refresh and setTimeout cast this model to LongInt.
    timeout_->privateModel(LongInt::new_());
    display_ = newImportField("setRemoteText:element:", this);
    geometry_ = newImportField("setRemoteText:element:", this);
    debug_ = CheckBox::new_();
    debug_->label("");
    debug_->onAction(Block::new_()->receiverSelector(this, "setDebug"));
    // Both actions run the same handler, which reads the new state from the box.
    debug_->offAction(Block::new_()->receiverSelector(this, "setDebug"));

    // The order must follow the row enum, because rowShown decides by index: "Definition File"
    // stands at 3, which is hFileRow.
    const std::array<std::pair<const char*, View*>, rowCount> made{{{"Library Type", type_},
                                                                   {"Library Name", name_},
                                                                   {"File Name", file_},
                                                                   {"Definition File", hFile_},
                                                                   {"Remote Host Name", host_},
                                                                   {"Remote File Name", remoteFile_},
                                                                   {"Remote Timeout", timeout_},
                                                                   {"Display Server", display_},
                                                                   {"Geometry (800x500+0-0)", geometry_},
                                                                   {"Remote Debug", debug_}}};
    for (int i = 0; i < rowCount; ++i) {
        rows_[i].label = StringView::new_();
        rows_[i].label->str(made[i].first);
        rows_[i].control = made[i].second;
    }
    // Starts with the three rows of a user function; refresh lays out again if the object is of
    // another kind.
    layout(Import::userFunction);
}

Object* PImport::free() {
    // Rows the kind hides belong to no group, so nothing else frees them.
    for (Row& r : rows_)
        for (View* v : {static_cast<View*>(r.label), r.control})
            if (v && !v->superView()) v->free();
    // Drops the pointers before the base frees the attached rows.
    rows_ = {};
    return super::free();
}

// Type and name show for every kind. A user function adds the file (3 rows), a compiled function
// the file and the header (4), and a remote function the six rows from the host on (8).
bool PImport::rowShown(int row, std::int32_t kind) {
    switch (row) {
    case typeRow:
    case nameRow: return true;
    case fileRow: return kind == Import::userFunction || kind == Import::compiledFunction;
    case hFileRow: return kind == Import::compiledFunction;
    default: return kind == Import::remoteFunction;
    }
}

Import* PImport::import() const { return dynamic_cast<Import*>(device()); }

void PImport::layout(std::int32_t kind) {
    // Label and control are always detached and attached as a pair; other methods test just one of
    // them to tell whether a row is shown.
    for (Row& r : rows_) {
        if (r.label->superView()) r.label->removeFromSuperView();
        if (r.control->superView()) r.control->removeFromSuperView();
    }
    // The field list is rebuilt with the rows, so it holds no hidden control.
    removeAllFields();
    for (int i = 0; i < rowCount; ++i) {
        if (!rowShown(i, kind)) continue;
        Row& r = rows_[i];
        // Both default sizes must be set before the heights are matched, or the label would lose
        // its height again: a label 18 high beside a control 26 high becomes 26.
        r.control->setDefaultExtent();
        r.label->setDefaultExtent();
        // Each label as high as its control, so that the two stand level.
        r.label->outsideExtent(
            {r.label->outsideWidth(), std::max(r.label->outsideHeight(), r.control->outsideHeight())});
        r.label->attachTo(labels_);
        r.control->attachTo(controls_);
        addField(r.control);
    }
    // Lets refresh skip the layout while the kind stays the same.
    laidOutKind_ = kind;
    // The object's frame takes the rows' size, so no row is cut off and no space is left.
    auto* frame = dynamic_cast<DevCarrier*>(superView());
    // The frame is resized only if this view is its client; anywhere else the view sizes itself.
    if (frame && frame->clientView() == this)
        frame->clientViewExtent(defaultExtent());
    else
        setDefaultExtent();
    repaint();
}

// A row counts as shown when its label has a super view, which is how layout leaves it.
std::vector<const char*> PImport::shownLabels() const {
    std::vector<const char*> shown;
    for (const Row& r : rows_)
        if (r.label && r.label->superView()) shown.push_back(r.label->str());
    return shown;
}

void PImport::refresh() {
    Import* m = import();
    // type_ is nil until install has made the controls.
    if (!m || !type_) return;
    if (type_->enumValue() != m->libType()) type_->enumValue(m->libType());
    showInImportField(name_, m->libraryNameStr());
    file_->label(m->fileNameStr());
    hFile_->label(m->defnFileNameStr());
    showInImportField(host_, m->hostNameStr());
    showInImportField(remoteFile_, m->remoteFileNameStr());
    static_cast<LongInt*>(timeout_->model())->longValue(m->timeoutVal());
    timeout_->repaint();
    showInImportField(display_, m->displayServerStr());
    showInImportField(geometry_, m->geometryStr());
    if (debug_->isActive() != m->remoteDebug()) debug_->setState(m->remoteDebug());
    // Comes last, so that the rows are measured with their new contents.
    if (laidOutKind_ != m->libType()) layout(m->libType());
}

PImport* PImport::setLibraryType() {
    Import* m = import();
    // Stops here when the field merely shows the object's own kind, so that setting the field from
    // refresh cannot mark the object modified.
    if (!m || type_->enumValue() == m->libType()) return this;
    m->libType(type_->enumValue());
    m->changed(Change::value);
    setModified();
    return this;
}

PImport* PImport::setLibName(Object* text, int) {
    Import* m = import();
    if (!m) return this;
    // What is stored is the name acceptedLibraryName returns, not the raw text; the callback lets
    // it put the object's settings back into the fields.
    m->libraryNameStr(acceptedLibraryName(m, text, [this] { refresh(); }).c_str());
    setModified();
    return this;
}

// The file dialog, preset with the button's file; a chosen file becomes the object's and
// the button's, and cancelling changes nothing.
void PImport::chooseFileFor(Button* button, const char* title) {
    Import* m = import();
    if (!m) return;
    // The button decides which of the two file names is read and written.
    const bool header = button == hFile_;
    // Owned frees the dialog on every way out, cancelling included.
    Owned<FileList> dialog(FileList::new_());
    dialog->label(title);
    dialog->name(header ? m->defnFileNameStr() : m->fileNameStr());
    dialog->setDefaultExtent();
    if (isAttachedToDisplay())
        dialog->centerWithin(this);
    else if (currentDispDriver)
        dialog->centerWithin(currentDispDriver);
    if (!dialog->edit()) return;
    const char* chosen = dialog->str() ? dialog->str() : "";
    header ? m->defnFileNameStr(chosen) : m->fileNameStr(chosen);
    // Reads the name back, so the button shows what the object keeps.
    button->label(header ? m->defnFileNameStr() : m->fileNameStr());
    setModified();
}

PImport* PImport::setLibraryFile() {
    chooseFileFor(file_, "Import library from what file?");
    return this;
}

PImport* PImport::setHFile() {
    chooseFileFor(hFile_, "Function Prototypes from what (.h) file?");
    return this;
}

// Shared by four fields. It stores all of them whichever one sent the message; the others write
// back the text they already show.
PImport* PImport::setRemoteText(Object*, int) {
    Import* m = import();
    if (!m) return this;
    m->hostNameStr(importFieldText(host_->model()));
    m->remoteFileNameStr(importFieldText(remoteFile_->model()));
    m->displayServerStr(importFieldText(display_->model()));
    m->geometryStr(importFieldText(geometry_->model()));
    setModified();
    return this;
}

PImport* PImport::setTimeout(Object*, int) {
    Import* m = import();
    if (!m) return this;
    // Kept to tell a real change from a corrected entry: with 60 stored, typing 0 leaves 60, so
    // the field is refreshed but nothing is marked modified.
    const std::int32_t before = m->timeoutVal();
    m->setTimeout(static_cast<std::int32_t>(static_cast<LongInt*>(timeout_->model())->longValue()));
    // A time-out of 0 or less became 60: the field shows what the object keeps.
    if (m->timeoutVal() != static_cast<LongInt*>(timeout_->model())->longValue()) refresh();
    if (m->timeoutVal() != before) setModified();
    return this;
}

PImport* PImport::setDebug() {
    if (Import* m = import()) {
        m->debugMode(debug_->isActive());
        setModified();
    }
    return this;
}

// True also for a loaded library that the object wants reloaded, in which case the menu offers
// both loading and deleting.
bool PImport::libNeedsLoading() {
    Import* m = import();
    if (!m || m->isImported()) return false;
    return !m->libLoaded() || m->reloadLibrary();
}

bool PImport::libLoaded() {
    Import* m = import();
    return m && !m->isImported() && m->libLoaded();
}

PImport* PImport::loadLib() {
    if (Import* m = import()) m->loadLib();
    return this;
}

PImport* PImport::deleteLib() {
    if (Import* m = import()) m->deleteLib();
    return this;
}

MenuView* PImport::defaultMenu() {
    return MenuView::newOn(this, importMenu);
}

// Visits the rows layout has left detached, which a setting passed down the view tree does not
// reach.
template <class Apply>
void PImport::applyToHiddenRows(Apply apply) {
    for (Row& r : rows_)
        if (r.control && !r.control->superView()) apply(r);
}

// The base handles the view and its attached rows first; the hidden rows then get the same font,
// so a later change of kind shows them alike.
View* PImport::font(FontIndex f) {
    super::font(f);
    applyToHiddenRows([f](Row& r) {
        r.label->font(f);
        r.control->font(f);
    });
    return this;
}

View3d* PImport::backgroundColorIndex(ColorIndex c) {
    super::backgroundColorIndex(c);
    applyToHiddenRows([c](Row& r) { r.control->backgroundColorIndex(c, c, c); });
    return this;
}

View* PImport::foregroundColorIndex(ColorIndex c) {
    super::foregroundColorIndex(c);
    applyToHiddenRows([c](Row& r) {
        r.label->foregroundColorIndex(c);
        r.control->foregroundColorIndex(c);
    });
    return this;
}

}  // namespace qel
