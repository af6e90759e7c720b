// Fuzz target of the application's own load path: the input is written to a file that is
// opened as qel and qelrun open a program (the file read whole, its header's Colors and
// Fonts blocks read into the tables of a start without a window, the workspace put into
// the program's mode). Bad input may raise numbered errors and give cautions; it must
// never crash, hang or leak. A program that loads is saved as the editor saves it, loaded
// again and saved again: the two files must hold the same bytes.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/installlayers.h"
#include "app/programload.h"
#include "app/workspace.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/quietruntime.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/headlesstables.h"
#include "values/compatmode.h"
#include "values/hal.h"

namespace qel {
namespace {

const std::string& folder() {
    static const std::string made = [] {
        std::string pattern = tempPattern("qelfuzz-load");
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return made;
}

std::string file(const char* name) { return folder() + "/" + name; }

const char* const files[] = {"in.qel", "saved.qel", "saved.qel.bak", "resaved.qel", "resaved.qel.bak"};

void removeFiles() {
    for (const char* name : files) std::remove(file(name).c_str());
}

void removeFolder() {
    removeFiles();
    ::rmdir(folder().c_str());
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each program starts as a start-up does: its globals, session and tables fresh.
void forget() {
    errClear();
    errorState.errorSource = nullptr;
    Hal::resetGlobalSymbolTable();
    modelSession().reset();
    setCompatMode(COMPAT_50);
}

Workspace* workspace() {
    static Owned<Workspace> made = [] {
        Owned<Workspace> w(Workspace::new_());
        w->compatMode(COMPAT_50);
        w->configInitialExecuteEngine();
        return w;
    }();
    return made.get();
}

// The file saved from the program loaded from path; empty when either raised.
std::string loadAndSave(const std::string& path, const char* savedName) {
    Owned<RootContext> program;
    escGuard([&] { program.reset(loadProgramFile(workspace(), path)); }, [](int) {});
    if (!program) return {};
    ProgramFile::SaveOptions options;
    options.date = "Mon 14/Dec/2026 04:00:00";
    bool saved = false;
    escGuard(
        [&] {
            ProgramFile::saveToFile(program.get(), file(savedName).c_str(), options);
            saved = true;
        },
        [](int) {});
    return saved ? contents(file(savedName)) : std::string();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    // The folder's name is made before the clean-up is registered, so that it outlives it.
    static const bool installed = (installLayers(), folder(), std::atexit(removeFolder), true);
    (void)installed;
    removeFiles();
    forget();
    freeHeadlessTables();
    std::ofstream(file("in.qel"), std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                          static_cast<std::streamsize>(size));

    const std::string first = loadAndSave(file("in.qel"), "saved.qel");
    if (first.empty()) {
        forget();
        return 0;
    }
    // The tables keep what the first file's blocks set: the saved file sets it again.
    forget();
    const std::string second = loadAndSave(file("saved.qel"), "resaved.qel");
    if (second != first) std::abort();
    forget();
    return 0;
}
