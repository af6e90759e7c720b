/*
 * Builds and runs the box that shows or edits an object's description, and composes its title and
 * pin template. Both dialog functions first take the keyboard from the focused view and give up if
 * it refuses. While editDescriptionOf runs, its box is held in openDescriptionBox, through which
 * insertIntoOpenDescription reaches the text from outside. The typed lines go to the model only
 * when an editable box is accepted.
 */
#include "editor/descriptiondlg.h"

#include <cstdio>

#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/okbox.h"
#include "values/container.h"

namespace qel {

namespace {

// The open dialog, so that its Insert Template button reaches its text.
OKBox* openDescriptionBox = nullptr;

// Takes the keyboard from the focused view; false when its field refused to give it up.
bool keyboardTaken() {
    DispDriver* d = currentDispDriver;
    if (!d) return true;
    d->setFocus(static_cast<View*>(nullptr));
    // A view still in focus after the focus was set to nothing is one that refused. Without a
    // display driver there is no focus to take.
    return !d->getFocus();
}

void titleAndPlace(OKBox* box, const char* name, const char* kind) {
    box->title(descriptionTitle(name, kind).c_str());
    box->textSize(50, 12);
    if (currentDispDriver) box->centerWithin(currentDispDriver);
}

// Fills with blanks on the right and cuts what is too long: at width 4, "AB" gives "AB  " and
// "ABCDEF" gives "ABCD". The buffer limits the width to 63.
std::string padded(const char* text, int width) {
    char line[64];
    std::snprintf(line, sizeof line, "%-*.*s", width, width, text ? text : "");
    return line;
}

}  // namespace

std::string descriptionTitle(const char* name, const char* kind) {
    std::string title = std::string("Description of \"") + (name ? name : "") + "\"";
    // The fixed part is 17 characters long, so the kind is added for names of up to 17 characters:
    // "A" of kind "Counter" gives Description of "A" (Counter). A name equal to the kind is not
    // repeated.
    if (title.size() < 35 && kind && (!name || std::string(name) != kind)) title += std::string(" (") + kind + ")";
    return title;
}

// Pins are listed from 1: the sequence pins are not the user's to describe.
std::string descriptionTemplate(const char* name, NPortDevice* m) {
    // Without a model both lists read "None".
    const int ins = m ? m->numInputs() : 0, outs = m ? m->numOutputs() : 0;
    std::string text = std::string("Title: ") + (name ? name : "") + "\nInputs:\n";
    if (ins == 0) {
        text += "        None\n";
    } else {
        // These headings have to keep step with the row widths below: 16, 8 and 8, with two blanks
        // between the columns.
        text += "        Name              Type      Shape\n        ------------------------------------\n";
        for (int i = 1; i <= ins; ++i) {
            const InputTerm* pin = m->inputAt(static_cast<std::int16_t>(i));
            text += "        " + padded(pin->name(), 16) + "  " + padded(Container::strForType(pin->requiredType()), 8) +
                    "  " + padded(Container::strForShape(pin->requiredShape()), 8) + "\n";
        }
    }
    text += "\nOutputs:\n";
    if (outs == 0) return text + "        None\n";
    text += "        Name           \n        ---------------\n";
    for (int i = 1; i <= outs; ++i)
        text += "        " + padded(m->outputAt(static_cast<std::int16_t>(i))->name(), 16) + "\n";
    return text;
}

void insertIntoOpenDescription(const std::string& text) {
    if (openDescriptionBox && openDescriptionBox->textView()) openDescriptionBox->textView()->insertStr(text.c_str());
}

void showDescriptionLines(const char* name, const char* kind, const std::vector<std::string>& lines) {
    if (!keyboardTaken()) return;
    Owned<OKBox> box(OKBox::new_());
    for (const std::string& line : lines) box->print(line.c_str());
    box->disableEditing();
    titleAndPlace(box.get(), name, kind);
    box->edit();
}

bool editDescriptionOf(NPortDevice* m, const char* name, bool editable, Object* templateReceiver) {
    if (!keyboardTaken()) return false;
    Owned<OKBox> box(OKBox::new_());
    openDescriptionBox = box.get();
    // Declared after box, so it is destroyed first: the shared pointer is cleared before the box
    // goes, on each way out.
    struct Clear {
        ~Clear() { openDescriptionBox = nullptr; }
    } clear;
    if (m && m->description())
        for (int i = 0; i < m->description()->size(); ++i) box->print(m->description()->strAt(i));
    if (editable) {
        box->addCancelButton();
        // The template button goes to an outside receiver, which can reach this box's text through
        // insertIntoOpenDescription; the next two act on the text view directly.
        box->addButtonMessageReceiver("Insert Template", "insertTemplate", templateReceiver);
        box->addButtonMessageReceiver("Insert File", "insertFile", box->textView());
        box->addButtonMessageReceiver("Clear All", "clearAllText", box->textView());
        box->enableEditing();
    }
    titleAndPlace(box.get(), name, m ? m->defaultName() : nullptr);
    // A read-only box is run as well, but its result is never stored.
    if (!box->edit() || !editable || !m) return false;
    // The model is handed an array of its own rather than the text view's; it stays empty when the
    // view has no lines.
    StrArray* lines = StrArray::new_();
    if (StrArray* typed = box->textView()->lines()) lines->addContentsOf(typed);
    m->description(lines);
    return true;
}

}  // namespace qel
