/*
 * Shows the operator a message with a row of buttons and turns the answer into the result of the
 * dialog. The button set, either a preset row or up to three user labels, is kept in step with the
 * output pins: buttons() and setButtonLabels() both end in createOutputTerms(), which adds,
 * deletes or renames pins and sets the button count. execute() fills a request from the stored
 * properties, lets inputs that carry a value override them, and hands the reply to answered().
 * Loading relies on the order in which saveImplementationToLevel() writes its entries.
 */
#include "kinds/msgbox.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "kinds/operatordialogs.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/scpath.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/container.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(MsgBox, "*iiiiCC***");

namespace {

// The numbers are the values iconVal() accepts, 0 to 5, with customSymbol as the last; the null
// entry ends the table.
constexpr PropEnumEntry symbols[] = {
    {"Question", "Question", 0}, {"Exclamation", "Exclamation", 1}, {"Information", "Information", 2},
    {"Stop", "Stop", 3},         {"Blank", "Blank", 4},             {"<Custom...>", "<Custom...>", 5},
    {nullptr, nullptr, 0},
};

// One button row. The text is also the word stored in files, and unused labels are "" so that
// countLabels() can tell how many buttons there are.
struct ButtonSet {
    const char* text;
    std::array<const char*, 3> labels;
};

// The position in this table is the set number, so the custom row must stay at index customSet
// (6). Loading compares the texts exactly, including the double spaces, so changing one would make
// saved files unreadable.
constexpr ButtonSet presets[] = {
    {"OK", {"OK", "", ""}},
    {"OK  Cancel", {"OK", "Cancel", ""}},
    {"Abort  Retry  Ignore", {"Abort", "Retry", "Ignore"}},
    {"Yes  No  Cancel", {"Yes", "No", "Cancel"}},
    {"Yes  No", {"Yes", "No", ""}},
    {"Retry  Cancel", {"Retry", "Cancel", ""}},
    {"<Custom...>", {"", "", ""}},
};

// Title bar, message area and buttons, in the order they are saved and set.
constexpr LookSlot msgboxLook[] = {
    {"titleBarBGColor", "Dialog Box Title Bar", LookRole::titleBarBG, "Title Bar Background:"},
    {"titleBarTextColor", "Dialog Box Title Bar Text", LookRole::titleBarText, "Title Bar Text:"},
    {"messageBGColor", "Dialog Box", LookRole::background, "Message Background:"},
    {"messageTextColor", "Dialog Box Text", LookRole::text, "Message Text:"},
    {"titleBarTextFont", "Dialog Box Title Bar Text", LookRole::titleFont, "Title Bar Text:"},
    {"messageTextFont", "Dialog Box Text", LookRole::textFont, "Message Text:"},
    {"buttonTextFont", "Dialog Box Text", LookRole::buttonFont, "Button Text:"},
};

constexpr std::int32_t presetCount = static_cast<std::int32_t>(std::size(presets));

// Counts the non-empty labels. Callers use the result as "the first n labels", which holds only
// while empty labels stand at the end: {"Yes", "No", ""} gives 2.
std::int16_t countLabels(const std::array<std::string, 3>& labels) {
    std::int16_t n = 0;
    for (const std::string& l : labels) n = static_cast<std::int16_t>(n + !l.empty());
    return n;
}

}  // namespace

Object* MsgBox::initialize() {
    Dialog::initialize();
    maxNumInputs(3);
    maxNumOutputs(0);
    // Two buttons match the member defaults, set 1 with the labels "OK" and "Cancel".
    numButtons(2);
    lookSlots(msgboxLook);
    return this;
}

PropertyList* MsgBox::createPropertyList() {
    Owned<PropertyList> list(Dialog::createPropertyList());
    TypedProps<MsgBox>(list.get())
        .add<propText, &MsgBox::messageStr, &MsgBox::messageStr>("message", "Message")
        .enumeration<&MsgBox::iconVal, &MsgBox::iconVal>("symbol", "Symbol", symbols);
    return list.release();
}

MsgBox* MsgBox::messageStr(const char* text) {
    message_ = text ? text : "";
    return this;
}

MsgBox* MsgBox::iconVal(std::int32_t symbol) {
    if (symbol < 0 || symbol > 5) errorNumberWithIntWithIntWithInt(301, symbol, 0, 5);
    // Only the switch to the custom symbol is refused during a run; setting 5 again when it is
    // already 5 passes. The test comes before the assignment, so a refused call leaves the symbol
    // unchanged.
    if (symbol == customSymbol && symbol_ != customSymbol && isRunning())
        errorNumberWithStr(313, "Selecting a custom symbol at runtime");
    symbol_ = prevSymbol_ = symbol;
    return this;
}

MsgBox* MsgBox::customFilename(const char* path) {
    // A file of the install folder's bitmaps is kept relative to it, so the program moves
    // with the installation.
    OwnedBlock<char> relative(path && *path ? sc_installrelpath(path, installBitmaps) : nullptr);
    // Without a relative form the path is kept as given, and a null path becomes the empty string.
    customFilename_ = relative ? relative.get() : path ? path : "";
    return this;
}

std::string MsgBox::customFilePath() const {
    if (customFilename_.empty()) return "";
    OwnedBlock<char> path(sc_installpath(customFilename_.c_str(), installBitmaps));
    // A path of its own stays as it is.
    return sc_isabspath(customFilename_.c_str()) || !path ? customFilename_ : path.get();
}

MsgBox* MsgBox::displayMode(std::int32_t mode) {
    displayMode_ = mode;
    return this;
}

MsgBox* MsgBox::buttons(std::int32_t set) {
    if (set < 0 || set >= presetCount) errorNumberWithIntWithIntWithInt(301, set, 0, presetCount - 1);
    buttons_ = set;
    // This flag must be set before the call below, which uses it to choose between the passed
    // labels and the preset's. For set 3 the passed labels are ignored and "Yes", "No", "Cancel"
    // are used; for set 6 the current labels carry over as the first custom ones.
    customButtons_ = set == customSet;
    setButtonLabels(labels_[0].c_str(), labels_[1].c_str(), labels_[2].c_str());
    // Updated only once the pins have followed, because createOutputTerms() goes back to this
    // value when it refuses the change.
    prevButtons_ = buttons_;
    return this;
}

const char* MsgBox::buttonsText() const { return presets[buttons_].text; }

const char* MsgBox::buttonsTextOf(std::int32_t set) { return set >= 0 && set < presetCount ? presets[set].text : nullptr; }

const char* MsgBox::symbolBitmap(std::int32_t symbol) {
    static const char* const bitmaps[] = {"question_intBmp", "warning_intBmp", "info_intBmp", "critical_intBmp"};
    // Blank (4) and the custom symbol (5) lie past the four entries and so give nil.
    return symbol >= 0 && symbol < static_cast<std::int32_t>(std::size(bitmaps)) ? bitmaps[symbol] : nullptr;
}

MsgBox* MsgBox::customButtons(bool flag) {
    customButtons_ = flag;
    // Only the flag and the default button change here; labels and pins stay as they are until
    // setButtonLabels() or buttons() is called.
    if (!flag) bdefault_ = 0;
    return this;
}

MsgBox* MsgBox::setButtonLabels(const char* s1, const char* s2, const char* s3) {
    std::array<std::string, 3> labels;
    if (customButtons_) {
        // Empty labels go to the end.
        std::size_t k = 0;
        // Packs the labels to the front: "", "Go", "Stop" becomes "Go", "Stop", "", which makes
        // two buttons. The copy into a local array also matters because buttons() passes pointers
        // into labels_ itself.
        for (const char* l : {s1, s2, s3})
            if (l && *l) labels[k++] = l;
    } else {
        for (std::size_t i = 0; i < 3; ++i) labels[i] = presets[buttons_].labels[i];
    }
    createOutputTerms(labels, countLabels(labels));
    // An old default could lie past the new number of buttons, so the first button becomes the
    // default again.
    bdefault_ = 0;
    return this;
}

std::int16_t MsgBox::numButtonOutputs() const {
    auto n = static_cast<std::int16_t>(numDataOutputs());
    // The timeout pin is no button, so it is left out when it is the last output: "OK", "Cancel",
    // "Timeout" counts as 2.
    if (autoTimeout() && n > 0 && std::strcmp(outputAt(n)->Terminal::name(), "Timeout") == 0) --n;
    return n;
}

void MsgBox::createOutputTerms(const std::array<std::string, 3>& labels, std::int16_t n) {
    // The pins, not the old labels, say how many there are: a file brings its own.
    const std::int16_t old = numButtonOutputs();
    // During a run labels may still change as long as their number stays the same. buttons() has
    // already stored the new set by now, so it is put back before the error is raised, and labels_
    // and the pins are not yet touched.
    if (isRunning() && n != old) {
        buttons_ = prevButtons_;
        errorNumberWithStr(313, "Changing the number of buttons at runtime");
    }
    labels_ = labels;
    // Deletes from the highest surplus pin down, so the numbers of the pins still to go do not
    // shift: from 3 to 1 button removes pin 3, then pin 2. Each deletion is announced before and
    // after.
    for (std::int16_t i = old; i > n; --i) {
        changedAt(Change::outputDeleting, i);
        deleteOutput(i);
        changedAt(Change::outputDeleted, i);
    }
    for (std::int16_t i = 1; i <= n; ++i) {
        const char* label = labels_[static_cast<std::size_t>(i - 1)].c_str();
        // Added in front of "Timeout", which stays right after the buttons.
        if (i > old) {
            addOutputTermAt(i, label);
            continue;
        }
        OutputTerm* pin = outputAt(i);
        // The name is unlocked just for this renaming and locked again at once.
        pin->lockName(false);
        pin->name(label);
        pin->lockName(true);
        pin->changed(Change::title);
    }
    numButtons(n);
    // Renaming alone does not touch the compiled state; a different number of pins does.
    if (n != old) {
        setModified();
        uncompile();
    }
}

MsgBox* MsgBox::bdefault(std::int32_t button) {
    // With no buttons at all, 0 is still accepted; with three, 0 to 2 are.
    if (button < 0 || button >= std::max<std::int32_t>(numButtons(), 1))
        errorNumberWithIntWithIntWithInt(301, button, 0, numButtons() - 1);
    bdefault_ = button;
    return this;
}

MsgBox* MsgBox::centerDialog(bool flag) {
    centerDialog_ = flag;
    return this;
}

StrArray* MsgBox::dataInputNames() const {
    Owned<StrArray> names(Dialog::dataInputNames());
    // These names are the keys by which execute() and messageText() look up their inputs, so they
    // must be spelled the same there.
    for (const char* name : {"Message", "Symbol", "Default Button"}) names->addStr(name);
    return names.release();
}

void MsgBox::saveImplementationToLevel(Stream* writer, int level) {
    Dialog::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    // The order matters to getComponentFrom(): the flag and the set come before the labels, the
    // third label rebuilds the pins, and bdefault follows because it is matched against the
    // finished labels and would otherwise be reset to 0.
    writer->atPutName(at, "customButtons")->putLong(customButtons_ ? 1 : 0)->closeBlock();
    writer->atPutName(at, "displayMode")->putLong(displayMode_)->closeBlock();
    writer->atPutName(at, "buttons")->putStr(buttonsText())->closeBlock();
    writer->atPutName(at, "buttonLabel1")->putStr(labels_[0].c_str())->closeBlock();
    writer->atPutName(at, "buttonLabel2")->putStr(labels_[1].c_str())->closeBlock();
    writer->atPutName(at, "buttonLabel3")->putStr(labels_[2].c_str())->closeBlock();
    // The default is saved as its label, not its number: button 1 of "OK", "Cancel" is written as
    // "Cancel". With no buttons the entry is empty.
    writer->atPutName(at, "bdefault")->putStr(numButtons() ? labels_[static_cast<std::size_t>(bdefault_)].c_str() : "")
        ->closeBlock();
    if (symbol_ == customSymbol) writer->atPutName(at, "customFilename")->putStr(customFilename_.c_str())->closeBlock();
    popupLook().saveToLevel(this, writer, level);
}

void MsgBox::getComponentFrom(const char* name, Stream* reader) {
    const auto text = [reader] {
        const char* word = reader->nextString(1);
        return std::string(word ? word : "");
    };
    if (std::strcmp(name, "displayMode") == 0) {
        displayMode_ = reader->nextInt32();
    } else if (std::strcmp(name, "customFilename") == 0) {
        customFilename(text().c_str());
    } else if (std::strcmp(name, "buttons") == 0) {
        const std::string word = text();
        // buttons() also builds the preset's pins. A word that matches no set ends the loop and
        // raises the error below.
        for (std::int32_t k = 0; k < presetCount; ++k)
            if (word == presets[k].text) return static_cast<void>(buttons(k));
        raiseNamed(this, NamedError::unknownEnumWord, word);
    } else if (std::strcmp(name, "buttonLabel1") == 0 || std::strcmp(name, "buttonLabel2") == 0) {
        // "buttonLabel" has 11 characters, so name[11] is the digit: '1' gives index 0 and '2'
        // gives index 1.
        readLabels_[static_cast<std::size_t>(name[11] - '1')] = text();
    } else if (std::strcmp(name, "buttonLabel3") == 0) {
        readLabels_[2] = text();
        // The pins are rebuilt once, when all three labels are known. If custom buttons are off,
        // the labels read are ignored in favour of the preset's.
        setButtonLabels(readLabels_[0].c_str(), readLabels_[1].c_str(), readLabels_[2].c_str());
    } else if (std::strcmp(name, "customButtons") == 0) {
        customButtons_ = reader->nextInt32() != 0;
    } else if (std::strcmp(name, "bdefault") == 0) {
        const std::string word = text();
        // A label that no button carries leaves the default as it was.
        for (std::int16_t k = 0; k < numButtons(); ++k)
            if (word == labels_[static_cast<std::size_t>(k)]) bdefault_ = k;
    } else if (std::strcmp(name, "buttonBGColor") == 0 || std::strcmp(name, "buttonTextColor") == 0) {
        // These entries have no use here, but their value must be consumed so that the reader
        // stands at the next entry.
        text();
    } else {
        Dialog::getComponentFrom(name, reader);
    }
}

std::string MsgBox::messageText() const {
    const InputTerm* in = inputNamed("Message");
    Container* lines = in ? in->signal() : nullptr;
    if (!lines) return message_;
    std::string text;
    for (std::int32_t i = 0; i < lines->curNumElements(); ++i) {
        // The line break goes between elements, not after the last. A connected container without
        // elements gives an empty message, not the property's text.
        if (i) text += '\n';
        text += lines->convertToStr(lines->scalarValueAtOffset(i));
    }
    return text;
}

void MsgBox::execute() {
    MessageRequest request;
    request.place = place();
    request.place.centered = centerDialog_;
    request.message = messageText();
    request.symbol = symbol_;
    // The input affects this request only; symbol_ keeps its value, so the refusal in iconVal()
    // does not apply and an input of 5 selects the custom picture during a run.
    if (const InputTerm* in = inputNamed("Symbol"); in && in->signal()) request.symbol = in->signal()->longValue();
    if (request.symbol == customSymbol) {
        request.customFile = customFilePath();
        request.pictureMode = displayMode_;
    }
    request.defaultButton = bdefault_;
    if (const InputTerm* in = inputNamed("Default Button"); in && in->signal())
        request.defaultButton = in->signal()->longValue();
    for (std::int16_t k = 0; k < numButtons(); ++k) request.buttons.push_back(labels_[static_cast<std::size_t>(k)]);
    PopupAnswer answer;
    const auto ask = operatorDialogs().messageBox;
    // No installed handler and a handler that returns false are treated alike.
    if (!ask || !ask(request, answer)) cannotAsk();
    // No button chosen counts as the last one.
    if (!answer.timedOut && !answer.stopped && (answer.chosen < 0 || answer.chosen >= numButtons()))
        answer.chosen = numButtons() - 1;
    // With three buttons an answer of -1 has become 2 by now; a timeout or a stop is passed on
    // unchanged.
    answered(answer);
}

NPortDevice* MsgBox::inferTypes() {
    // Only data pins get the type, a scalar Int32; other outputs are left to the base class.
    for (std::int16_t k = 1; k <= numOutputs(); ++k)
        if (outputAt(k)->isDataPin()) outputAt(k)->inferredType(InferredType::newTypeShape(EVAL_INT32, SHAPE_SCALAR));
    return Dialog::inferTypes();
}

}  // namespace qel
