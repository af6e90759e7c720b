/*
 * Asks the operator to pick one or several lines from a list and sends out the chosen texts with
 * their zero-based indices. execute() takes new entries and a new default from the inputs, shows
 * the pop-up, loads the outputs and records the outcome in fired_; firedPins() turns that into
 * output numbers for propagate() and queryOutputPinsState(). These replace the base's versions
 * because a choice fires two outputs, where the base records a single one. The default is kept as
 * a position in the entries, so entries must be set before a default text is looked up.
 */
#include "kinds/dlistbox.h"

#include <algorithm>
#include <cstring>

#include "kinds/operatordialogs.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/cstring.h"
#include "values/inferredtype.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(DListBox, " **CCC****sii iii");

namespace {

constexpr const char* noEntries = "          ";

// The caller owns the array. Its dimension and size are set before the texts are stored by offset.
CString* textArray(const std::vector<std::string>& texts) {
    auto* array = static_cast<CString*>(CString::new_());
    array->numDims(1);
    array->curNumElements(static_cast<std::int32_t>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) array->storeTextAt(texts[i].c_str(), static_cast<std::int32_t>(i));
    return array;
}

// Elements are read by offset and converted to text, whatever the number of dimensions. value must
// not be null.
std::vector<std::string> textsOf(const Container* value) {
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < value->curNumElements(); ++i)
        texts.emplace_back(value->convertToStr(value->scalarValueAtOffset(i)));
    return texts;
}

}  // namespace

namespace {

// The title bar, the entries and the buttons, in the order they are saved and set.
constexpr LookSlot dlistboxLook[] = {
    {"titleBarBGColor", "Dialog Box Title Bar", LookRole::titleBarBG, "Title Bar Background:"},
    {"titleBarTextColor", "Dialog Box Title Bar Text", LookRole::titleBarText, "Title Bar Text:"},
    {"titleBarTextFont", "Dialog Box Title Bar Text", LookRole::titleFont, "Title Bar Text:"},
    {"listTextFont", "Dialog Box Text", LookRole::textFont, "List Entry Text:"},
    {"buttonTextFont", "Dialog Box Text", LookRole::buttonFont, "Button Text:"},
};

}  // namespace

Object* DListBox::initialize() {
    Dialog::initialize();
    // Counts the answer outputs, not the buttons on show: text, index and Cancel. The base
    // therefore puts "Timeout" at output 4, which execute() and firedPins() rely on.
    numButtons(3);
    maxNumInputs(2);
    maxNumOutputs(3);
    lookSlots(dlistboxLook);
    return this;
}

PropertyList* DListBox::createPropertyList() {
    Owned<PropertyList> list(Dialog::createPropertyList());
    // multipleSelection takes the setter that leaves output 2 alone, so setting the property
    // neither renames a pin nor uncompiles.
    TypedProps<DListBox>(list.get())
        .add<propBoolean, &DListBox::multiSelection, &DListBox::multiSelectionNoTermChange, false>(
            "multipleSelection", "Multiple Selections")
        .add<propText, &DListBox::okText, &DListBox::okText, &DListBox::defOkText>("okText", "OK Label")
        .add<propText, &DListBox::cancelText, &DListBox::cancelText, &DListBox::defCancelText>("cancelText",
                                                                                              "Cancel Label")
        .add<propText, &DListBox::selectAllText, &DListBox::selectAllText, &DListBox::defSelectAllText>(
            "selectAllText", "Select All Label")
        .add<propText, &DListBox::clearAllText, &DListBox::clearAllText, &DListBox::defClearAllText>(
            "clearAllText", "Clear All Label")
        .add<propInteger, &DListBox::numEntriesDisplayed32, &DListBox::numEntriesDisplayed32, std::int32_t{10}>(
            "maxItemsDisplayed", "Displayed Items");
    return list.release();
}

DListBox* DListBox::entries(std::vector<std::string> texts) {
    // The default follows its text, not its position: with A, B, C and C the default, new entries
    // C, A give 0. A text that is gone also gives 0, and among duplicates the last match wins.
    const std::string kept = entries_.empty() ? "" : entries_[static_cast<std::size_t>(default_)];
    entries_ = std::move(texts);
    default_ = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i] == kept) default_ = static_cast<std::int32_t>(i);
    return this;
}

const char* DListBox::defaultText() const {
    return entries_.empty() ? noEntries : entries_[static_cast<std::size_t>(default_)].c_str();
}

DListBox* DListBox::defaultText(const char* text) {
    const std::string wanted = text ? text : "";
    // Searched from the end, so the last of equal entries is taken, as in entries().
    const auto at = std::find(entries_.rbegin(), entries_.rend(), wanted);
    if (at == entries_.rend()) {
        const std::string quoted = "'" + wanted.substr(0, 40) + "'";
        errorNumberWithStrWithStr(405, quoted.c_str(), "in defaultValue set");
    }
    // Turns the reverse iterator into a forward position: with three entries and a match on the
    // last, the distance to rend() is 3 and the position 2.
    default_ = static_cast<std::int32_t>(entries_.rend() - at - 1);
    return this;
}

DListBox* DListBox::multiSelection(bool flag) {
    if (flag != multiSelect_ && numOutputs() >= 2) {
        OutputTerm* pin = outputAt(2);
        pin->lockName(false);
        pin->name(flag ? "Indices" : "Index");
        pin->lockName(true);
        pin->changed(Change::title);
        // The shape of outputs 1 and 2 depends on the mode, see inferTypes(), so compiled code for
        // the old mode cannot stay.
        uncompile();
    }
    multiSelect_ = flag;
    return this;
}

DListBox* DListBox::multiSelectionNoTermChange(bool flag) {
    multiSelect_ = flag;
    return this;
}

DListBox* DListBox::label(int i, const char* text) {
    // i runs from 0 to 3: OK, Cancel, Select All, Clear All, as execute() reads them.
    labels_[i] = text ? text : "";
    return this;
}

DListBox* DListBox::numEntriesDisplayed32(std::int32_t n) {
    entriesShown_ = static_cast<std::int16_t>(n);
    return this;
}

void DListBox::removeEmptyEntries() {
    std::vector<std::string> kept;
    for (const std::string& e : entries_)
        if (!e.empty()) kept.push_back(e);
    // Going through entries() lets the default keep its text: with "", A, B and B the default,
    // position 2 becomes 1.
    if (kept.size() != entries_.size()) entries(std::move(kept));
}

StrArray* DListBox::dataInputNames() const {
    Owned<StrArray> names(Dialog::dataInputNames());
    for (const char* name : {"List Entries", "Default Entry"}) names->addStr(name);
    return names.release();
}

void DListBox::saveImplementationToLevel(Stream* writer, int level) {
    Dialog::saveImplementationToLevel(writer, level);
    removeEmptyEntries();
    const auto at = static_cast<std::int16_t>(level);
    if (!entries_.empty()) {
        Owned<CString> list(textArray(entries_));
        writer->atPutName(at, "itemList")->newLine();
        list->saveToLevel(writer, level + 1);
        writer->closeBlockAt(at);
    }
    // Written after itemList because reading looks the text up among the entries already read. An
    // empty list writes an empty text, not the blank placeholder, and reading skips it.
    writer->atPutName(at, "defaultValue")->putStr(entries_.empty() ? "" : defaultText())->closeBlock();
    popupLook().saveToLevel(this, writer, level);
}

void DListBox::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "itemList") == 0) {
        Owned<CString> list(static_cast<CString*>(CString::new_()));
        list->getFrom(reader);
        entries(textsOf(list.get()));
        removeEmptyEntries();
    } else if (std::strcmp(name, "defaultValue") == 0) {
        const char* text = reader->nextString(1);
        if (text && *text) defaultText(text);
    } else if (std::strcmp(name, "selectionMode") == 0) {
        const char* word = reader->nextArg();
        if (word && std::strcmp(word, "multiple") == 0) multiSelect_ = true;
    } else {
        Dialog::getComponentFrom(name, reader);
    }
}

void DListBox::execute() {
    // An input without a value leaves the entries already held in place.
    if (const InputTerm* in = inputNamed("List Entries"); in && in->signal()) entries(textsOf(in->signal()));
    // Comes after the entries so that the text is sought in the new list. Empty entries are
    // dropped afterwards, and removeEmptyEntries() moves the default along.
    if (const InputTerm* in = inputNamed("Default Entry"); in && in->signal())
        defaultText(inputTextOr(this, "Default Entry", "").c_str());
    removeEmptyEntries();
    if (entries_.empty()) errorNumber(323);
    ListRequest request;
    request.place = place();
    getSize(&request.width, &request.height);
    request.entries = entries_;
    request.defaultEntry = default_;
    request.multiple = multiSelect_;
    // Ten lines wanted for four entries gives four.
    request.visibleLines = std::min<std::int32_t>(entriesShown_, static_cast<std::int32_t>(entries_.size()));
    request.okText = labels_[0];
    request.cancelText = labels_[1];
    request.selectAllText = labels_[2];
    request.clearAllText = labels_[3];
    PopupAnswer answer;
    const auto ask = operatorDialogs().listDialog;
    // A dialog that is not installed and one that reports failure end alike, in 914.
    if (!ask || !ask(request, answer)) cannotAsk();
    // The next run opens where and as large as the operator left this one.
    keepPlace(answer);
    if (answer.stopped) {
        fired_ = Fired::none;
        return;
    }
    const auto one = [] {
        auto* v = static_cast<LongInt*>(LongInt::new_());
        v->longValue(1);
        return v;
    };
    if (answer.timedOut) {
        fired_ = Fired::timedOut;
        // The outcome is recorded even when output 4 is absent; propagate() then skips it.
        if (numOutputs() >= 4) outputAt(4)->replaceSignal(one());
        return;
    }
    // Answer 0 is OK; another number counts as Cancel.
    if (answer.chosen != 0) {
        fired_ = Fired::cancelled;
        outputAt(3)->replaceSignal(one());
        return;
    }
    std::vector<std::string> texts;
    std::vector<std::int32_t> lines;
    for (int line : answer.lines) {
        if (line < 0 || line >= static_cast<int>(entries_.size())) continue;
        texts.push_back(entries_[static_cast<std::size_t>(line)]);
        lines.push_back(line);
    }
    Owned<Container> text;
    Owned<LongInt> index(static_cast<LongInt*>(LongInt::new_()));
    if (multiSelect_) {
        text.reset(textArray(texts));
        // No choice does not fall back on the default here, as it does in single mode: both arrays
        // are then empty.
        index->numDims(1);
        index->curNumElements(static_cast<std::int32_t>(lines.size()));
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(lines.size()); ++i)
            index->longValueAt(lines[static_cast<std::size_t>(i)], &i);
    } else {
        // No line chosen takes the default, which the pop-up opens on.
        const std::int32_t line = lines.empty() ? default_ : lines.front();
        auto* scalar = static_cast<CString*>(CString::new_());
        scalar->strValue(entries_[static_cast<std::size_t>(line)].c_str());
        text.reset(scalar);
        index->longValue(line);
    }
    outputAt(1)->replaceSignal(text.release());
    outputAt(2)->replaceSignal(index.release());
    fired_ = Fired::chosen;
}

std::vector<std::int16_t> DListBox::firedPins() const {
    switch (fired_) {
        case Fired::chosen: return {1, 2};
        case Fired::cancelled: return {3};
        case Fired::timedOut: return {4};
        default: return {};
    }
}

void DListBox::queryOutputPinsState(std::uint8_t* fired) const {
    for (std::int16_t n = 1; n <= numOutputs(); ++n) fired[n - 1] = 0;
    // Output numbers count from 1, slots from 0.
    for (std::int16_t pin : firedPins())
        if (pin <= numOutputs()) fired[pin - 1] = 1;
}

NPortDevice* DListBox::propagate(InterpThread* thread) {
    // After Stop there are no pins, so nothing is sent on; after a choice the text goes before the
    // index.
    for (std::int16_t pin : firedPins())
        if (pin <= numOutputs()) propagateOutputAtThread(pin, thread);
    return this;
}

NPortDevice* DListBox::inferTypes() {
    // Must match what execute() stores: one-dimensional arrays in multiple mode, even for a single
    // line, otherwise scalars.
    const std::int16_t shape = multiSelect_ ? SHAPE_ARRAY_1D : SHAPE_SCALAR;
    if (numOutputs() >= 1) outputAt(1)->inferredType(InferredType::newTypeShape(EVAL_TEXT, shape));
    if (numOutputs() >= 2) outputAt(2)->inferredType(InferredType::newTypeShape(EVAL_INT32, shape));
    if (numOutputs() >= 3) outputAt(3)->inferredType(InferredType::newTypeShape(EVAL_INT32, SHAPE_SCALAR));
    return Dialog::inferTypes();
}

}  // namespace qel
