/*
 * Runs a picture chooser whose result is a file path and a picture mode, held in file_ and mode_.
 * The fixed views are built once by initialize; layoutVG comes after the settings, as it reads
 * them to make the mode buttons, fill the list and show the file. A pick in the list or the file
 * dialog changes file_ and then goes through updateDisplays, which sets the highlight, the name
 * field and the preview from it. A new mode touches only the preview.
 */
#include "editor/selectpixmapvg.h"

#include <algorithm>
#include <filesystem>

#include "editor/filedlg.h"
#include "editor/genfield.h"
#include "editor/listview.h"
#include "editor/radiovg.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"
#include "toolkit/stdcursors.h"
#include "toolkit/tabvg.h"
#include "toolkit/titledvg.h"

namespace qel {

QEL_DEFINE_CLASS(SelectPixmapVG, nullptr, QEL_METHOD("fileListChanged", &SelectPixmapVG::fileListChanged),
                 QEL_METHOD("displayModeChanged", &SelectPixmapVG::displayModeChanged),
                 QEL_METHOD("filenameDlgBox", &SelectPixmapVG::filenameDlgBox));

namespace {

// bit is the page's flag in modesAvailable_, mode the value the button carries and the preview
// takes. With modesAvailable_ at 9 (1 + 8) the page gets "Actual" and "Tiled".
struct ModeChoice {
    int bit;
    const char* label;
    int mode;
};
constexpr ModeChoice modeChoices[] = {
    {SelectPixmapVG::modeSmall, "Small", pictureFitOrCentered},
    {SelectPixmapVG::modeActual, "Actual", pictureActual},
    {SelectPixmapVG::modeCentered, "Centered", pictureCentered},
    {SelectPixmapVG::modeScaled, "Scaled", pictureScaled},
    {SelectPixmapVG::modeTiled, "Tiled", pictureTiled},
};

// Empty when the install path can't be had; the list then stays without pictures and files show by
// their full path.
std::string bitmapFolder() {
    OwnedBlock<char> folder(sc_installpath("", installBitmaps));
    return folder ? folder.get() : "";
}

// An empty prefix counts as no match, or without a folder every file would pass for one inside it.
bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.size() >= prefix.size() &&
           sc_strnicmp(text.c_str(), prefix.c_str(), static_cast<int>(prefix.size())) == 0;
}

TitledVG* titledColumn(const char* title) {
    TitledVG* g = TitledVG::new_();
    g->title(title);
    g->makeVertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    return g;
}

// The files of the bitmap folder, sorted; its sub-folders are left out.
std::vector<std::string> selectpixmapvgPictureNames() {
    std::vector<std::string> names;
    std::error_code failed;
    for (const auto& e : std::filesystem::directory_iterator(bitmapFolder(), failed))
        if (e.is_regular_file(failed)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted, without regard to case.
    std::sort(names.begin(), names.end(), [](auto& a, auto& b) { return sc_stricmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

}  // namespace

Object* SelectPixmapVG::initialize() {
    super::initialize();
    makeHorizontal()->canStretchX(false)->canStretchY(false)->edge(false);
    pictureGroup_ = titledColumn("Picture");
    row_ = ViewGroup::horizontal()->edge(false)->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    column_ = ViewGroup::vertical()->edge(false)->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    previewGroup_ = titledColumn("Preview");
    previewFrame_ = FixedView::new_();
    previewFrame_->borderWidth(0);
    // The preview fills the frame; laid out, it would shrink to its picture's size, or to
    // nothing before a picture is chosen.
    previewFrame_->doLayout(false);
    name_ = GenField::new_();
    name_->fieldWidth(20);
    name_->str("");
    name_->disableEditing();
    list_ = ListView::new_();
    list_->textSize(16, listLines_);
    browse_ = Button::new_();
    browse_->label("Browse...");
    browse_->action(Block::new_()->receiverSelector(this, "filenameDlgBox"));
    preview_ = PixmapView::new_();
    preview_->borderWidth(0);
    // Every view is in the tree from the start, so that the group frees them all.
    pictureGroup_->attachTo(this);
    previewGroup_->attachTo(this);
    name_->attachTo(pictureGroup_);
    row_->attachTo(pictureGroup_);
    list_->attachTo(row_);
    column_->attachTo(row_);
    browse_->attachTo(column_);
    previewFrame_->attachTo(previewGroup_);
    preview_->attachTo(previewFrame_);
    return this;
}

Object* SelectPixmapVG::copy() const { raiseNamed(this, NamedError::copyOfGroupNotNeeded); }

// Null and "" both mean no file. Only file_ changes here; the views follow at the next
// updateDisplays, which layoutVG also calls.
SelectPixmapVG* SelectPixmapVG::fileName(const char* path) {
    OwnedBlock<char> absolute(path && *path ? sc_abspath(path) : nullptr);
    file_ = absolute ? absolute.get() : "";
    return this;
}

SelectPixmapVG* SelectPixmapVG::selectFileVGTitle(const char* text) {
    pictureGroup_->title(text);
    return this;
}

SelectPixmapVG* SelectPixmapVG::previewVGTitle(const char* text) {
    previewGroup_->title(text);
    return this;
}

SelectPixmapVG* SelectPixmapVG::layoutVG() {
    name_->setDefaultExtent();
    browse_->setDefaultExtent();
    // The modes offered now, in a fresh set of buttons.
    if (modes_) modes_->removeFromSuperView()->free();
    modes_ = RadioVG::vertical();
    modes_->borderWidth(0);
    for (const ModeChoice& c : modeChoices)
        if (modesAvailable_ & c.bit) modes_->addChoice(c.label, c.mode);
    // Set before the dependent message is hooked up, so this first value isn't taken for a choice
    // by the user.
    modes_->value(mode_);
    modes_->dependentMessage(this, "displayModeChanged");
    modes_->attachTo(column_);

    list_->clear();
    if (allowNone_) list_->addStr(noneLine);
    for (const std::string& name : selectpixmapvgPictureNames()) list_->addStr(name.c_str());
    list_->textSize(16, listLines_);
    list_->setDefaultExtent();
    list_->changeAction(Block::new_()->receiverSelector(this, "fileListChanged"));
    updateDisplays();
    pictureGroup_->setDefaultExtent();
    // The preview is a square as tall as the picture group less 10, so the group must have its
    // extent first: 200 gives 190, and 30 or less gives 20.
    const int side = std::max(20, pictureGroup_->outsideHeight() - 10);
    previewFrame_->minimumExtent({side, side});
    previewFrame_->setDefaultExtent();
    // The frame does no layout, so the preview is laid over it by hand once the frame has its
    // size.
    preview_->outsideOrigin(previewFrame_->origin());
    preview_->outsideExtent(previewFrame_->extent());
    return this;
}

SelectPixmapVG* SelectPixmapVG::fileListChanged() {
    const int line = list_->highlightedLine();
    // A highlight set by updateDisplays is no choice by the user, and with no line highlighted the
    // file stays as it was.
    if (settingHighlight_ || line < 0) return this;
    if (line == 0 && allowNone_) {
        file_.clear();
    } else {
        const char* name = list_->lines() ? list_->lines()->strAt(line) : nullptr;
        OwnedBlock<char> path(sc_installpath(name, installBitmaps));
        file_ = path ? path.get() : "";
    }
    return updateDisplays();
}

SelectPixmapVG* SelectPixmapVG::updateDisplays() {
    const std::string folder = bitmapFolder();
    int line = -1;
    std::string shown;
    if (file_.empty()) {
        if (allowNone_) line = 0, shown = noneLine;
    } else if (startsWithIgnoringCase(file_, folder)) {
        // What is left matches a list line only if the folder ends in its separator: "/q/bitmaps/"
        // and "/q/bitmaps/a.gif" leave "a.gif". A file in a sub-folder leaves a name with its
        // folder, which the list doesn't hold, so no line is highlighted.
        shown = file_.substr(folder.size());
        for (int i = allowNone_ ? 1 : 0; list_->lines() && i < list_->lines()->size(); ++i)
            if (sc_strieq(list_->lines()->strAt(i), shown.c_str())) line = i;
    } else {
        shown = file_;
    }
    settingHighlight_ = true;
    if (line >= 0) {
        list_->highlightAndShow(line);
    } else {
        list_->unHighlight();
        list_->homeVertically();
    }
    settingHighlight_ = false;
    name_->str(shown.c_str());
    if (!name_->erased()) name_->repaint();
    return updatePreview();
}

// Loading may fail by an escape. It is caught here so that the wait cursor is popped from the same
// driver it was pushed on, then raised again; the repaint is skipped in that case.
SelectPixmapVG* SelectPixmapVG::updatePreview() {
    DispDriver* d = currentDispDriver;
    if (d) d->pushCursor(stdCursors[waitCursor]);
    int failed = 0;
    escGuard(
        [&] {
            preview_->pictureMode(mode_);
            if (file_.empty())
                preview_->clearPixmap();
            else
                preview_->fileName(file_.c_str());
        },
        [&](int code) { failed = code; });
    if (d) d->popCursor();
    if (failed) escRaise(failed);
    if (!preview_->erased()) preview_->repaint();
    return this;
}

SelectPixmapVG* SelectPixmapVG::displayModeChanged() {
    mode_ = modes_->value();
    // The mode is kept even with no picture; updatePreview gives it to the preview when a file
    // comes.
    if (file_.empty()) return this;
    preview_->pictureMode(mode_);
    if (!preview_->erased()) preview_->repaint();
    return this;
}

SelectPixmapVG* SelectPixmapVG::filenameDlgBox() {
    Owned<FileDlg> dialog(FileDlg::new_());
    dialog->label("Select File");
    dialog->prepareForOpen();
    dialog->extensionFilter("*.gif;*.icn;*.bmp");
    dialog->extensionDescription("Bitmap Files");
    dialog->allowSecureExtension(true);
    dialog->str(file_.empty() ? bitmapFolder().c_str() : file_.c_str());
    dialog->setDefaultExtent();
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    if (dialog->edit() && dialog->str()) fileSelectedFromBrowse(dialog->str());
    return this;
}

// Goes through fileName to get an absolute path, so a file of the bitmap folder picked here can be
// highlighted in the list too.
SelectPixmapVG* SelectPixmapVG::fileSelectedFromBrowse(const char* path) {
    fileName(path);
    return updateDisplays();
}

View* SelectPixmapVG::enableEditing() {
    editEnabled_ = true;
    return super::enableEditing();
}

View* SelectPixmapVG::disableEditing() {
    editEnabled_ = false;
    return super::disableEditing();
}

// Stops the choice of a file but leaves the mode buttons as they are, though editEnabled_ turns
// false for the group as a whole.
SelectPixmapVG* SelectPixmapVG::disableFileEditing() {
    editEnabled_ = false;
    name_->disableEditing();
    list_->disableEditing();
    browse_->disableEditing();
    return this;
}

}  // namespace qel
