/*
 * Runs a multi-line text field whose elements are the lines of a NoteModel. Inserting a file goes
 * from the dialog in insertFile to insertTextFrom, which reads the text and pastes it through an
 * ordinary edit session. Methods that need a model create a private one when none is set, and the
 * editing switches change the colours along with the permission.
 */
#include "editor/notefield.h"

#include <sys/stat.h>

#include <algorithm>

#include "editor/filedlg.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stdcursors.h"
#include "values/notemodel.h"

namespace qel {

QEL_DEFINE_CLASS(NoteField, nullptr, QEL_METHOD("insertFile", &NoteField::insertFile),
                 QEL_METHOD("clearAllText", &NoteField::clearAllText));

Object* NoteField::initialize() {
    super::initialize();
    multiLine(true);
    disableIndexing();
    enableHScrollbar();
    return this;
}

Container* NoteField::defaultModel() const { return NoteModel::new_(); }

// The quick way multiplies the longest line's length by the character width and adds one
// character: 40 characters of 8 pixels give 328. The slow way measures each line in the font,
// which costs more but suits uneven character widths.
int NoteField::defaultWidth() {
    auto* note = dynamic_cast<CString*>(container());
    if (!note) return charWidth();
    if (!slowDefaultExtent_) return note->maxWidth() * charWidth() + charWidth();
    int widest = 0;
    for (std::int32_t i = 0; i < note->curNumElements(); ++i)
        widest = std::max(widest, currentDispDriver->widthOfStringInFont(note->textAt(i), font()));
    return widest;
}

std::string NoteField::strAt(int i) const { return HomoField::strAt(i); }

NoteField* NoteField::insertFile() {
    Owned<FileDlg> dialog(static_cast<FileDlg*>(FileDlg::new_()));
    dialog->title("Select File to Insert");
    dialog->removeAllButtons();
    dialog->addOKButton();
    dialog->addCancelButton();
    dialog->setDefaultButton(0);
    dialog->prepareForOpen();
    dialog->extensionDescription("Text Files");
    dialog->extensionFilter("*.TXT");
    dialog->setDefaultExtent();
    dialog->centerWithin(currentDispDriver);
    if (!dialog->edit()) return this;
    const std::string path = dialog->str();
    DispDriver* d = currentDispDriver;
    if (d) d->pushCursor(stdCursors[readFileCursor]);
    // On an error the wait cursor is popped and the dialog freed before the code is raised again;
    // on success the pop after the guard pairs with the push.
    escGuard([&] { insertTextFrom(path.c_str()); },
             [&](int code) {
                 if (d) d->popCursor();
                 d = nullptr;
                 dialog.reset();
                 escRaise(code);
             });
    if (d) d->popCursor();
    return this;
}

NoteField* NoteField::insertTextFrom(const char* path) {
    struct stat st {};
    if (!path || ::stat(path, &st) != 0) errorNumberWithStr(700, path ? path : "");
    if (!container()) privateModel(defaultModel());
    auto* note = static_cast<NoteModel*>(container());
    // Read before the focus and the edit session are touched; the block is released once its text
    // has been pasted.
    OwnedBlock<char> text(note->readFile(path));
    if (currentDispDriver) currentDispDriver->setFocus(this);
    // Position 0 puts the pasted text ahead of what the line already holds.
    startEditSessionCursorPos(false, 0);
    pasteText(text.get());
    return this;
}

NoteField* NoteField::clearAllText() {
    if (!container()) privateModel(defaultModel());
    auto* note = static_cast<NoteModel*>(container());
    note->clear();
    // Back to the first line, the only one that remains, so the current element cannot point past
    // the end.
    currentElement_ = 0;
    note->curNumElements(1);
    note->storeTextAt("", 0);
    repaint();
    return this;
}

View* NoteField::disableEditing() {
    if (!editEnabled_) return this;
    editEnabled_ = false;
    // The background takes the border's colour for a flat look; enableEditing goes the other way
    // and gives the border the background's colour.
    backgroundOnlyColorIndex(borderColorIndex());
    makePlain();
    makeFlat();
    textColor_ = nonEditableTextColor_;
    repaintNonClientArea();
    repaint();
    return this;
}

View* NoteField::enableEditing() {
    makeEditField();
    borderColorIndex(backgroundColorIndex());
    return super::enableEditing();
}

}  // namespace qel
