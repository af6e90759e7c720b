#pragma once

// The pen choice of a graph's scale and trace panels: a button that names a pen
// ("Pen 3") in that pen's colour, and the dialog of the ten pens it opens.

#include <string>


namespace qel {

class Button;
class Object;

// "Pen n".
std::string penText(int pen);
// A pen as the panels show it: 1 to 9 wrap round, 0 and below are 0.
int shownPen(int pen);
// The pen a button's text names; a text that names none is cautioned about (by from)
// and gives 1.
int penNumberForStr(const Object* from, const char* text);
// The button shows the pen's text in the pen's colour.
void showPen(Button* button, int pen);
inline constexpr int numPenChoices = 10;

// A new button showing pen, whose press runs action.
Button* penButton(int pen, Object* action);
// The pen dialog at the button's centre; the button shows the pen chosen. Answers
// whether one was.
bool choosePenFor(Button* button);

}  // namespace qel
