/*
 * Runs the file list as an open or save dialog with a choice of file types and a default
 * extension. The mode and extension setters store options; getFilename turns them into the entries
 * of the type field, filters the listing, runs the dialog and remembers the directory. Choosing a
 * type comes back through fileTypeChosen to applyFilter, and accept completes the name before the
 * base class checks it. Options therefore need to be set before edit or getFilename is called.
 */
#include "editor/filedlg.h"

#include "editor/enumfield.h"
#include "editor/filefield.h"
#include "model/modelsession.h"
#include "runtime/classrecord.h"
#include "runtime/dirlist.h"
#include "runtime/scfile.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(FileDlg, nullptr, QEL_METHOD("fileTypeChosen", &FileDlg::fileTypeChosen));

namespace {

constexpr const char* programFilter = "*.qel";
constexpr const char* programDescription = "Qel Programs";
constexpr const char* seriousErrorText =
    "A serious error happened in your Qel program.\n\nXo Qel will not let you overwrite any existing file.\n"
    "Please choose another file name.";

}  // namespace

Object* FileDlg::initialize() {
    super::initialize();
    types_ = EnumField::new_();
    types_->dependentMessage(this, "fileTypeChosen");
    addField(types_);
    return this;
}

FileDlg* FileDlg::prepareForOpen() {
    openMode_ = true;
    return this;
}

FileDlg* FileDlg::prepareForSaveAs() {
    openMode_ = false;
    return this;
}

FileDlg* FileDlg::extensionFilter(const char* text) {
    const std::string t = text ? text : "";
    filter_ = !t.empty() && t[0] == '*' ? t : "*." + t;
    return this;
}

FileDlg* FileDlg::extensionDescription(const char* text) {
    description_ = text ? text : "";
    return this;
}

FileDlg* FileDlg::disableExtension() {
    extensionDisabled_ = true;
    return this;
}

FileDlg* FileDlg::allowSecureExtension(bool flag) {
    secureExtension_ = flag;
    return this;
}

FileDlg* FileDlg::title(const char* text) {
    title_ = text ? text : "";
    FileList::label(text);
    return this;
}

ListDlg* FileDlg::str(const char* path) { return FileList::str(path ? path : directory_.c_str()); }

std::vector<std::pair<std::string, std::string>> FileDlg::filterList() const {
    std::vector<std::pair<std::string, std::string>> list;
    if (!extensionDisabled_) {
        const std::string pattern = filter_.empty() ? programFilter : filter_;
        list.emplace_back((description_.empty() ? programDescription : description_) + " (" + pattern + ")", pattern);
        if (secureExtension_) list.emplace_back("Secure Qel Programs (*.qxe)", "*.qxe");
    }
    // Added whatever the flags are, so the list is never empty and getFilename can call front() on
    // it.
    list.emplace_back("All Files (*.*)", "*.*");
    return list;
}

std::string FileDlg::defaultExtension() const {
    if (extensionDisabled_) return "";
    // A lone "*" is too short for substr(2, 3), which would throw, so it gets "qel" just as an
    // unset filter does.
    if (filter_.size() < 2) return "qel";
    // At most three characters are kept and then cut at a semicolon: "*.html" gives "htm", and
    // "*.c;*.h" gives "c;*" and then "c".
    const std::string rest = filter_.substr(2, 3);
    return rest.substr(0, rest.find(';'));
}

// The listing shows what the pattern lets through; the name typed stays.
void FileDlg::applyFilter(const std::string& pattern) {
    // Saved first because str(path) below writes the directory and pattern into the field.
    const std::string typed = FileList::str();
    listing()->extension(pattern == "*.*" ? nullptr : pattern.substr(1).c_str());
    FileList::str((FileList::directoryName() + pattern).c_str());
    nameField()->text(typed);
}

void FileDlg::fileTypeChosen() {
    const auto list = filterList();
    const int i = types_->enumValue();
    // The values are positions in filterList: with the default flags 2 is "*.*", but with the
    // secure type off 1 is. The list is rebuilt here, so the flags must not change while the
    // dialog runs.
    if (i >= 0 && i < int(list.size())) applyFilter(list[std::size_t(i)].second);
}

FileDlg* FileDlg::getFilename() {
    const auto list = filterList();
    if (Enum* m = types_->enumModel()) m->freeEnumPairs();
    for (std::size_t i = 0; i < list.size(); ++i) types_->addEnumStrValue(list[i].first.c_str(), int(i));
    types_->enumValue(0);
    types_->setDefaultExtent();
    areYouSureDialog(!openMode_);
    // A wildcard the dialog starts with filters the listing, as one typed into the field does.
    const std::string start = FileList::str();
    const std::string startName = start.substr(start.find_last_of('/') + 1);
    applyFilter(startName.find('*') != std::string::npos ? startName : list.front().second);
    setDefaultExtent();
    // The qualified call matters: plain edit() is FileDlg::edit, which would call getFilename
    // again.
    DlgBox* answer = DlgBox::edit();
    directory_ = FileList::directoryName();
    return answer ? this : nullptr;
}

// After a serious error a save never replaces a file: the user is asked again until
// the name is new.
FileDlg* FileDlg::edit() {
    if (openMode_ || !modelSession().seriousErrorHappened) return getFilename();
    for (;;) {
        if (!getFilename()) return nullptr;
        if (!sc_fileexists(FileList::str())) return this;
        askBox("Save File", seriousErrorText, {"OK"}, 0);
    }
}

// A name typed without an extension takes the default one when saving.
DlgBox* FileDlg::accept() {
    const std::string typed = FileList::str();
    // Dots are searched from the base name on, so "./report" becomes "./report.qel" although its
    // directory has a dot. Without a slash, npos + 1 wraps to 0 and the whole text is the base.
    const std::size_t base = typed.find_last_of('/') + 1;
    const std::string ext = defaultExtension();
    if (!openMode_ && !ext.empty() && base < typed.size() && typed.find('.', base) == std::string::npos &&
        typed.find('*', base) == std::string::npos)
        nameField()->text(typed + "." + ext);
    // Called last so that the overwrite check tests the completed name.
    return FileList::accept();
}

}  // namespace qel
