/*
 * Turns values and programs into text that tests can compare, and turns such text back into a
 * program. Saved programs and program files are both cut at the main object list, so differences
 * in what precedes it do not count. readDeviceList puts a minimal opening line before that part
 * and loads the result.
 */
#include "kinds/tests/kindtext.h"

#include <fstream>
#include <sstream>

#include "model/nportdev.h"
#include "model/outputterm.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "values/container.h"

namespace qel {

const char* testDataDir();

namespace {

std::string fromDeviceList(const std::string& text) {
    // The first match is taken, leading space included; text without the marker gives an empty
    // string.
    const std::size_t at = text.find(" (deviceList\n");
    return at == std::string::npos ? "" : text.substr(at);
}

}  // namespace

NPortDevice* deviceNamed(RootContext* program, const std::string& name) {
    // Searches only the program's own list, and the first of several equal names wins.
    for (int i = 0; i < program->numDevices(); ++i)
        if (name == program->deviceAt(i)->name()) return program->deviceAt(i);
    return nullptr;
}

std::vector<std::string> outputNames(const NPortDevice* device) {
    std::vector<std::string> names;
    for (std::int16_t n = 1; n <= device->numOutputs(); ++n) names.emplace_back(device->outputAt(n)->Terminal::name());
    return names;
}

std::string dataText(Container* value) {
    Owned<MemStream> out(MemStream::new_());
    value->saveDataToLevel(out.get(), 0);
    const std::string raw = out->readBuffer() ? out->readBuffer() : "";
    std::string text;
    // Blanks are only noted when met and written before the next character, so none lead or trail.
    // None follow "(" or precede ")": "( 1.5,\n -2 )" becomes "(1.5, -2)".
    bool quoted = false, escaped = false, blank = false;
    for (char c : raw) {
        // Quoted text is copied as it is, blanks included. The character after a backslash cannot
        // close it, so \" stays inside.
        if (quoted) {
            text += c;
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') quoted = false;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !text.empty() && text.back() != '(' && c != ')') text += ' ';
        blank = false;
        text += c;
        if (c == '"') quoted = true;
    }
    return text;
}

std::string savedDeviceList(RootContext* program) {
    Owned<MemStream> out(MemStream::new_());
    ProgramFile::saveContext(program, out.get());
    return fromDeviceList(out->readBuffer() ? out->readBuffer() : "");
}

std::string fileDeviceList(const char* file) {
    std::ifstream in(std::string(testDataDir()) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return fromDeviceList(text.str());
}

RootContext* readDeviceList(const std::string& deviceList) {
    // Only the opening is supplied here; the closing parentheses must come with the list.
    const std::string text = "(device 0 ROOTCONTEXT\n" + deviceList;
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text.c_str()));
    return ProgramFile::getContextFrom(in.get(), false);
}

}  // namespace qel
