/*
 * Keeps the command line and the wait choice as watched values, so that the property list, the
 * editor, a "Command" input and a loaded document all work on the same two objects. Each setter
 * announces its value, and the announcement comes back through updateBecauseChangedAt as a change
 * of the whole object. The argument splitter is independent of that state and works on the text it
 * is given.
 */
#include "kinds/shellesc.h"

#include <strings.h>

#include <cstring>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "kinds/componentset.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(ShellEsc, nullptr, QEL_METHOD("command", &ShellEsc::command));

namespace {

constexpr const char* commandInput = "Command";

}  // namespace

Object* ShellEsc::initialize() {
    super::initialize();
    command_ = watched(static_cast<CString*>(CString::new_())->strValue(""));
    command_->name(commandInput);
    wait_ = watched(newChoice("Wait for child exit:", {{"Yes", 1}, {"No", 0}}, 1));
    return this;
}

Object* ShellEsc::free() {
    // The command and the wait choice are in this list too, put there by watched, so each is freed
    // once here and its own pointer is only set to null.
    for (Container* setting : settings_) setting->free();
    settings_.clear();
    command_ = nullptr;
    wait_ = nullptr;
    return super::free();
}

void ShellEsc::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // The list also covers settings a derived kind registers through watched, so those need no
    // override of their own.
    for (const Container* setting : settings_)
        if (sender == setting) return void(changed(Change::value));
    super::updateBecauseChangedAt(sender, change, index);
}

PropertyList* ShellEsc::createPropertyList() {
    Owned<PropertyList> list(super::createPropertyList());
    TypedProps<ShellEsc>(list.get())
        .add<propText, &ShellEsc::commandStr, &ShellEsc::commandStr>("command", "Program")
        .add<propBoolean, &ShellEsc::waitForExit, &ShellEsc::waitForExit, true>("waitForExit", "Wait for Exit");
    return list.release();
}

const char* ShellEsc::commandStr() const { return command_->strValue(); }

ShellEsc* ShellEsc::commandStr(const char* text) {
    // Null is stored as empty text.
    command_->strValue(text ? text : "");
    command_->changed(Change::value);
    return this;
}

bool ShellEsc::waitForExit() const { return wait_->enumValue() == 1; }

ShellEsc* ShellEsc::waitForExit(bool on) {
    wait_->enumValue(on ? 1 : 0);
    wait_->changed(Change::value);
    return this;
}

void ShellEsc::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "deathWait") == 0) {
        const char* word = reader->nextArg();
        // Only the exact word "No" turns waiting off; a missing or different word leaves it on.
        return void(waitForExit(!(word && std::strcmp(word, "No") == 0)));
    }
    super::getComponentFrom(name, reader);
}

StrArray* ShellEsc::dataInputNames() const {
    // Without transactions the list starts empty instead of from the inherited names, so "Command"
    // is the one input offered.
    Owned<StrArray> names(transactionsSupported() ? super::dataInputNames() : StrArray::new_());
    names->addStr(commandInput);
    return names.release();
}

InputTerm* ShellEsc::addDataInputAt(const char* name, std::int16_t n) {
    if (!transactionsSupported() && !(name && ::strcasecmp(name, commandInput) == 0))
        errorNumberWithStrWithStrWithStr(303, "named '", commandInput, "'");
    return super::addDataInputAt(name, n);
}

Container* ShellEsc::componentNamed(const char* name) {
    return name && std::strcmp(name, commandInput) == 0 ? command_ : super::componentNamed(name);
}

const char* ShellEsc::accessSelectorFor(const char* name) const {
    return name && std::strcmp(name, commandInput) == 0 ? "command" : super::accessSelectorFor(name);
}

// Splits in one pass, holding the open quote character in quote, or 0 outside quotes. A quote also
// ends the word before it: a"b c"d gives three words, a, then b c, then d.
std::vector<std::string> ShellEsc::createArgvList(const char* text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    auto end = [&] {
        // Empty words are dropped, so repeated blanks add nothing, and a word longer than 255
        // characters is cut to its first 255.
        if (!word.empty()) words.push_back(word.substr(0, 255));
        word.clear();
        inWord = false;
    };
    for (const char* p = text ? text : ""; *p; ++p) {
        const char c = *p;
        if (quote) {
            if (c == quote) {
                quote = 0;
                end();
            } else {
                word += c;
            }
        } else if (c == '"' || c == '\'') {
            end();
            quote = c;
        } else if (c == ' ' || c == '\t') {
            if (inWord) end();
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote) errNumber(623);
    // The last word has no blank after it to end it.
    end();
    return words;
}

}  // namespace qel
