/*
 * Keeps three things in step: the name field, the directory listing in dir_ and the lines shown in
 * the list. Typing reaches notifyKeyboardAction through the field's action, which moves the
 * listing and the highlight; moving through the list goes the other way and rewrites the field
 * through updateFromListView. A changed highlight may thus overwrite the field, so methods set the
 * highlight first and the text afterwards. Accepting a name opens a directory, or passes the
 * existence and overwrite checks before DlgBox::accept is reached.
 */
#include "editor/filelist.h"

#include <cstring>

#include "editor/filefield.h"
#include "editor/listview.h"
#include "model/modelsession.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/dirlist.h"
#include "runtime/owned.h"
#include "runtime/scfile.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/okbox.h"

namespace qel {

QEL_DEFINE_CLASS(FileList, nullptr, QEL_METHOD("notifyKeyboardAction", &FileList::notifyKeyboardAction));

namespace {

constexpr int fieldColumns = 30;

bool endsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

std::string baseOf(const std::string& path) {
    const std::size_t sep = path.find_last_of('/');
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

// The slash is kept so that the result compares with directoryName(): "src/ma" gives "src/", and a
// bare "ma" gives "".
std::string directoryOf(const std::string& path) {
    const std::size_t sep = path.find_last_of('/');
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

bool isDirectory(const std::string& path) { return sc_isdir(path.empty() ? "." : path.c_str()); }

bool exists(const std::string& path) { return sc_fileexists(path.c_str()); }

}  // namespace

// A modal box of lines over the given buttons; answers the index of the button pressed,
// -1 when the box was cancelled.
int FileList::askBox(const char* title, const std::string& text, std::initializer_list<const char*> buttons,
                     int defaultIndex) {
    Owned<OKBox> box(OKBox::new_());
    box->title(title);
    box->printLines(text.c_str());
    // Clearing the box's own buttons makes the returned index count from the first entry of
    // buttons.
    box->removeAllButtons();
    for (const char* b : buttons) box->addButton(b);
    box->setDefaultButton(defaultIndex);
    box->setDefaultExtent();
    box->centerWithin(currentDispDriver);
    return box->edit() ? box->selectedButton() : -1;
}

Object* FileList::initialize() {
    super::initialize();
    if (Button* ok = defaultButton() ? defaultButton() : buttonAt(0)) ok->retainFocusAfterEdit(false);
    dir_ = DirList::new_();
    model(StrArray::new_());
    nameField_ = FileField::new_();
    nameField_->text("./");
    nameField_->fieldWidth(fieldColumns);
    nameField_->keyboardAction(Block::new_()->receiverSelector(this, "notifyKeyboardAction"));
    addField(nameField_);
    // The name field keeps the typing; keyboardEvent passes Up and Down to the list by hand.
    listView()->keyboardEnabled(false);
    nameField_->setDefaultExtent();
    return this;
}

Object* FileList::free() {
    if (dir_) dir_ = static_cast<DirList*>(dir_->free());
    return super::free();
}

FileList* FileList::fileMustExist(bool flag) {
    mustExist_ = flag;
    return this;
}

FileList* FileList::areYouSureDialog(bool flag) {
    confirmOverwrite_ = flag;
    return this;
}

FileList* FileList::label(const char* text) {
    title(text);
    return this;
}

const char* FileList::str() const {
    // A member holds the text because the returned pointer must outlive this call; the next str()
    // replaces it, so callers copy what they want to keep.
    text_ = nameField_->text();
    return text_.c_str();
}

std::string FileList::directoryName() const {
    const char* dir = dir_->directoryName();
    return dir ? dir : "./";
}

void FileList::moveListingTo(const char* path) {
    dir_->open(path);
    relist();
}

// Sub-directories first, then files, each in the listing's order.
void FileList::relist() {
    StrArray* lines = texts();
    lines->clear();
    // Pass 0 takes entries ending in a separator and pass 1 the rest, so "a.qel", "lib/", "b.qel"
    // are shown as "lib/", "a.qel", "b.qel".
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < dir_->size(); ++i) {
            const char* entry = dir_->strAt(i);
            const bool folder = endsWithSeparator(entry);
            if (folder == (pass == 0)) lines->addStr(entry);
        }
    lines->changed(Change::value);
}

int FileList::entryMatching(const std::string& path) const {
    const std::string base = baseOf(path);
    // A zero-length comparison would match the first line, so a path ending in '/' answers -1.
    if (base.empty()) return -1;
    const StrArray* lines = texts();
    // A prefix match ignoring case: "ma" finds "Main.qel", and the earliest line wins, so a folder
    // comes before a file.
    for (int i = 0; i < lines->size(); ++i)
        if (sc_strnicmp(lines->strAt(i), base.c_str(), int(base.size())) == 0) return i;
    return -1;
}

void FileList::highlightEntry(int i) {
    if (i < 0) listView()->unHighlight();
    else listView()->highlightAndCenter(i);
}

void FileList::showInField(const std::string& text, int caret) { nameField_->text(text, caret); }

ListDlg* FileList::str(const char* path) {
    const std::string text = path ? path : "";
    if (text.find("*.*") != std::string::npos) dir_->extension(nullptr);
    else if (const std::size_t star = text.find("*."); star != std::string::npos)
        dir_->extension(text.substr(star + 1).c_str());
    else if (text.find('*') != std::string::npos) dir_->extension(nullptr);
    dir_->open(text.c_str());
    dir_->reRead();
    relist();
    if (outsideWidth() < 50 || outsideHeight() < 50) setDefaultExtent();
    highlightEntry(entryMatching(text));
    nameField_->text(text);
    return this;
}

FileList* FileList::select(int i) {
    if (i < 0 || i >= texts()->size()) return nullptr;
    std::string path = directoryName();
    if (!endsWithSeparator(path)) path += '/';
    return selectName((path + texts()->strAt(i)).c_str());
}

FileList* FileList::selectName(const char* path) {
    listView()->unHighlight();
    if (!path) return this;
    const OwnedBlock<char> normal(sc_normpath(path));
    std::string p = normal ? normal.get() : "";
    // A trailing separator marks a directory, so one lost in normalising is put back.
    if (endsWithSeparator(path) && !endsWithSeparator(p)) p += '/';
    if (endsWithSeparator(p) || isDirectory(p)) {
        if (!endsWithSeparator(p)) p += '/';
        moveListingTo(p.c_str());
        highlightEntry(entryMatching(p));
        showInField(p);
        return this;
    }
    // autoComplete may change the name in the field, and accept reads it from there. The virtual
    // accept lets a derived dialog add its own step.
    showInField(p);
    autoComplete();
    accept();
    return this;
}

FileList* FileList::autoComplete() {
    const std::string typed = nameField_->text();
    dir_->autoComplete(typed.c_str());
    relist();
    const std::string completed = dir_->fullPath() ? dir_->fullPath() : typed;
    highlightEntry(entryMatching(completed));
    showInField(completed);
    return this;
}

void FileList::updateFromListView() {
    const int i = listView()->highlightedLine();
    if (i < 0) return;
    std::string path = directoryName();
    if (!endsWithSeparator(path)) path += '/';
    path += texts()->strAt(i);
    // A folder line "lib/" appears as "./lib"; selectFromListView then recognises it by asking
    // whether the field names a directory.
    if (endsWithSeparator(path)) path.pop_back();
    showInField(path);
}

void FileList::selectFromListView() {
    if (isDirectory(nameField_->text())) select(listView()->highlightedLine());
    else ListDlg::selectFromListView();
}

bool FileList::keyboardEvent() {
    const InputEvent& e = currentEvent;
    const bool upDown = e.keyTextLength == 0 && (e.keyCode == keyUp || e.keyCode == keyDown);
    if (upDown && currentDispDriver->getFocus() == nameField_) {
        listView()->keyboardEvent();
        return true;
    }
    return ListDlg::keyboardEvent();
}

// The list follows the typing; where moving its highlight rewrote the field, what was
// typed and the caret go back.
void FileList::notifyKeyboardAction() {
    const InputEvent& e = currentEvent;
    // The field has already taken the key, so typed includes its effect.
    const std::string typed = nameField_->text();
    const int caret = nameField_->caret();
    if (e.keyTextLength == 0) {
        if (e.keyCode == keyTab) autoComplete();
        return;
    }
    const char c = e.keyText[0];
    if (c == '\b' || c == 127) {
        moveListingTo(typed.c_str());
        const int k = entryMatching(typed);
        if (k != listView()->highlightedLine()) {
            highlightEntry(k);
            showInField(typed, caret);
        }
        if (typed.find('*') != std::string::npos) str(typed.c_str());
        return;
    }
    if (c == '\t') {
        autoComplete();
        return;
    }
    if (c == '/' || c == '\\') {
        // The separator just typed is already in the text: "src/" enters that directory, while one
        // inserted mid-name falls through to the matching below.
        if (typed.empty() || endsWithSeparator(typed)) {
            selectName(typed.c_str());
            return;
        }
    } else if (typed.find("*.") != std::string::npos) {
        str(typed.c_str());
    }
    // The directory is opened again only when its part of the text differs from the listing's.
    if (directoryOf(typed) != directoryName()) moveListingTo(typed.c_str());
    const int k = entryMatching(typed);
    if (k >= 0 && k != listView()->highlightedLine()) highlightEntry(k);
    else if (k < 0) listView()->unHighlight();
    if (nameField_->text() != typed || nameField_->caret() != caret) showInField(typed, caret);
}

void FileList::startEdit() {
    ListDlg::startEdit();
    const std::string text = nameField_->text();
    showInField(text.substr(0, text.find('*')));
    if (!dir_->fullPath()) str("");
    stayInDialog();
}

// The name field has the focus, nothing selected and the caret at the end.
void FileList::stayInDialog() {
    if (currentDispDriver->getFocus() != nameField_) currentDispDriver->setFocus(nameField_);
    nameField_->clearTextSelect();
    nameField_->endOfLine();
}

DlgBox* FileList::accept() {
    const std::string text = nameField_->text();
    if (!text.empty() && text.find('*') != std::string::npos) {
        // A wildcard is no file name: the early return skips DlgBox::accept, as do the other
        // refusals below.
        stayInDialog();
        return this;
    }
    if (text.empty() || endsWithSeparator(text)) {
        if (isDirectory(text)) {
            // selectName takes its directory branch for a path ending in a separator and returns
            // before it calls accept, so the two don't call each other endlessly.
            selectName(text.empty() ? "./" : text.c_str());
            stayInDialog();
            return this;
        }
    }
    // The overwrite question is asked only when mustExist_ is off; with it on, a directory is
    // refused like a missing file.
    if (mustExist_) {
        if (!exists(text) || isDirectory(text)) {
            fileDoesntExistDlgBox(text.c_str());
            stayInDialog();
            return this;
        }
    } else if (confirmOverwrite_ && exists(text) && !areYouSureDlgBox(text.c_str())) {
        stayInDialog();
        return this;
    }
    return DlgBox::accept();
}

bool FileList::fileDoesntExistDlgBox(const char* path) {
    askBox("Open File", std::string(path) + "\nFile not found.\nPlease verify the correct file name was given.",
           {"OK"}, 0);
    return true;
}

// After a serious error an existing file is never replaced.
bool FileList::areYouSureDlgBox(const char* path) {
    const std::string quoted = "\"" + std::string(path) + "\"";
    if (modelSession().seriousErrorHappened) {
        askBox("Save File", "A serious error happened in your Qel program.\nYou can't write over the file:\n" + quoted,
               {"OK"}, 0);
        return false;
    }
    // "Yes" has index 0. "No" is the default button, and a cancelled box gives -1, so both count
    // as refusal.
    return askBox("Save File", quoted + " already exists.\nDo you want to replace it?", {"Yes", "No"}, 1) == 0;
}

}  // namespace qel
