#pragma once

// What the dialog objects ask the operator, answered by the editor's modal pop-ups over
// the running program. Until the editor fills the hook, or while no display can be
// reached, a dialog object cannot ask and raises 914: a run without a screen stops
// there instead of waiting for a window nobody sees.

#include <functional>
#include <string>
#include <vector>

namespace qel {

// The parts of a pop-up a kind gives a colour or a font of its own.
enum class LookRole : unsigned char { titleBarBG, titleBarText, background, text, titleFont, textFont, buttonFont, count };

// Colour and font indices of the drawing tables, by role; -1 where the pop-up keeps its own.
struct PopupLookIndices {
    int at[static_cast<int>(LookRole::count)] = {-1, -1, -1, -1, -1, -1, -1};
    int operator[](LookRole role) const { return at[static_cast<int>(role)]; }
    int& operator[](LookRole role) { return at[static_cast<int>(role)]; }
};

// Where the pop-up opens, how long it may stay (timeout in seconds, 0 for none) and
// the colours and fonts it is drawn in.
struct PopupPlace {
    std::string title;
    bool showTitle = true;
    int x = 200, y = 200;
    bool centered = false;
    double timeout = 0;
    PopupLookIndices look;
};

// The operator's answer: the index of the button chosen (0 first), timedOut after the
// time-out, stopped after the main tool bar's Stop button; where the pop-up was left.
// A list's answer also names the lines chosen, in list order.
struct PopupAnswer {
    int chosen = -1;
    bool timedOut = false;
    bool stopped = false;
    int x = 200, y = 200, width = -1, height = -1;
    std::vector<int> lines;
};

struct MessageRequest {
    PopupPlace place;
    std::string message;
    int symbol = 2;  // Question, Exclamation, Information, Stop, Blank, Custom
    // The picture of a custom symbol and how it is drawn.
    std::string customFile;
    int pictureMode = 0;
    std::vector<std::string> buttons;
    int defaultButton = 0;
};

// A value typed into an entry field: OK hands the text to accept, which answers
// whether it is taken; a refused text shows the refusal box and the pop-up stays open
// (the time-out starts again). The answer: 0 OK, 1 Cancel.
struct InputRequest {
    PopupPlace place;
    std::string prompt;
    std::string initial;
    bool secure = false;
    int fieldWidth = 20;
    std::string okText = "OK", cancelText = "Cancel";
    std::function<bool(const std::string&)> accept;
    // The refusal box, placed where the operator last left it (written back).
    std::string refusal;
    std::string refusalTitle;
    int refusalX = 200, refusalY = 200;
};

// A file name: start is the folder and name or wildcard the dialog opens on. For
// reading the file must exist; for writing an existing one needs confirming.
struct FileRequest {
    std::string title;
    std::string start;
    bool forWriting = false;
};

// One line, or in multiple mode any number of lines, out of a list. The answer: 0 OK
// (the lines chosen), 1 Cancel.
struct ListRequest {
    PopupPlace place;
    int width = -1, height = -1;  // the last size, -1 for the natural one
    std::vector<std::string> entries;
    int defaultEntry = 0;
    bool multiple = false;
    int visibleLines = 10;
    std::string okText = "OK", cancelText = "Cancel", selectAllText = "Select All", clearAllText = "Clear All";
};

struct OperatorDialogs {
    // Each answers false when no pop-up can be shown.
    bool (*messageBox)(const MessageRequest& request, PopupAnswer& answer) = nullptr;
    bool (*inputDialog)(InputRequest& request, PopupAnswer& answer) = nullptr;
    // path is the file chosen, empty when the operator cancelled.
    bool (*fileDialog)(const FileRequest& request, std::string& path) = nullptr;
    bool (*listDialog)(const ListRequest& request, PopupAnswer& answer) = nullptr;
};

OperatorDialogs& operatorDialogs();

class NPortDevice;
class Object;

// 914 from the object: nothing can show its pop-up.
[[noreturn]] void cannotAskOperator(const Object* source);

// The text that the object's input of that name brings (its first element), else the
// fallback: a setting that an input may replace for a run.
std::string inputTextOr(const NPortDevice* device, const char* name, const std::string& fallback);

}  // namespace qel
