#pragma once

// The description dialog of an object, shared by its frame and by a context's edit
// window: its title, the template of the object's pins, and the dialog itself.

#include <string>
#include <vector>

namespace qel {

class NPortDevice;
class Object;

// "Description of "NAME"", with the kind's name after it when short enough.
std::string descriptionTitle(const char* name, const char* kind);
// The object's pins, as the Insert Template button inserts them.
std::string descriptionTemplate(const char* name, NPortDevice* m);
// Runs the dialog; an editable one offers the template buttons, whose Insert Template
// is sent to templateReceiver. True when the text was accepted and stored in the model.
bool editDescriptionOf(NPortDevice* m, const char* name, bool editable, Object* templateReceiver);
// A read-only dialog with the lines, OK only; nothing when a focused field keeps the
// keyboard.
void showDescriptionLines(const char* name, const char* kind, const std::vector<std::string>& lines);
// Inserts text at the insertion point of the open dialog, if one is open.
void insertIntoOpenDescription(const std::string& text);

}  // namespace qel
