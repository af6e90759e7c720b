#include "kinds/shellesc.h"

#include <cstring>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(ShellEsc, nullptr);

PropertyList* ShellEsc::createPropertyList() {
    Owned<PropertyList> list(super::createPropertyList());
    TypedProps<ShellEsc>(list.get())
        .add<propText, &ShellEsc::commandStr, &ShellEsc::commandStr>("command", "Program")
        .add<propBoolean, &ShellEsc::waitForExit, &ShellEsc::waitForExit, true>("waitForExit", "Wait for Exit");
    return list.release();
}

ShellEsc* ShellEsc::commandStr(const char* text) {
    command_ = text ? text : "";
    return this;
}

ShellEsc* ShellEsc::waitForExit(bool on) {
    wait_ = on;
    return this;
}

void ShellEsc::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "deathWait") == 0) {
        const char* word = reader->nextArg();
        wait_ = !(word && std::strcmp(word, "No") == 0);
        return;
    }
    super::getComponentFrom(name, reader);
}

std::string ShellEsc::commandLine() const {
    if (InputTerm* in = inputNamed("Command"); in && in->signal()) return in->signal()->str();
    return command_;
}

std::vector<std::string> ShellEsc::createArgvList(const char* text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    auto end = [&] {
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
    end();
    return words;
}

}  // namespace qel
