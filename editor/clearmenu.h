#pragma once

// The object menu of the open views of kinds that keep values from one run to the
// next: one item "C&lear" that sends the view clear.

namespace qel {

class MenuView;
class Object;
class PTabVG;

// onlyWhenNotImported: the item is greyed while the object is imported.
MenuView* clearMenu(Object* view, const char* description, bool onlyWhenNotImported);
// The view's model drops what it holds, as its "Clear" input would have it.
void clearModelOf(PTabVG* view);

}  // namespace qel
