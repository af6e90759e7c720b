/*
 * Turns a help key into a call on the one installed viewer: fixed keys choose a command, keys with
 * .ih name an instrument file, and the rest give a topic with an optional file. Requests are
 * dropped while no viewer is installed.
 */
#include "toolkit/help.h"

#include <string>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/scpath.h"

namespace qel {

QEL_DEFINE_CLASS(Help, nullptr, QEL_CLASS_METHOD("help:", &Help::help), QEL_CLASS_METHOD("helpInstruments", &Help::helpInstruments));

namespace {

const Help::Viewer* installedViewer = nullptr;

std::string installedHelpFile() { return std::string(installDir ? installDir : "") + "/qel.hlp"; }

}  // namespace

// The name is built once, so the pointer stays good and later changes of installDir don't show in
// it.
const char* Help::defaultHelpFile() {
    static const std::string kept = installedHelpFile();
    return kept.c_str();
}

void Help::helpInFileKey(const char* topic, const char* file, int command) {
    if (!installedViewer) return;
    // The expanded name is released on return, so the engine must not keep the pointer.
    OwnedBlock<char> expanded(sc_expandpath(file));
    installedViewer->engine(expanded.get(), command ? command : helpContents, topic, 0);
}

void Help::helpContextInFile(int context, const char* file) {
    if (installedViewer) installedViewer->engine(file, helpContext, nullptr, context);
}

void Help::helpInstrFile(const char* title, const char* file) {
    if (installedViewer) installedViewer->instrFile(title, file);
}

void Help::helpInstruments() {
    if (installedViewer) installedViewer->instruments();
}

void Help::help(const char* key) {
    const std::string k = key ? key : "";
    if (k == "qel-contents") return helpInFileKey(nullptr, defaultHelpFile(), helpFinder);
    if (k == "qel-search") return helpInFileKey("", defaultHelpFile(), helpPartialKey);
    if (k == "qel-helponhelp") return helpInFileKey(nullptr, platformHelpOnHelp, helpContents);
    // Tested before the '@' split, so a key with .ih in its file part comes here too.
    if (k.find(".ih") != std::string::npos) {
        OwnedBlock<char> file(sc_installpath(key, installDriverHelp));
        return helpInstrFile(key, file.get());
    }
    if (k == "quit") return helpInFileKey(nullptr, defaultHelpFile(), helpQuit);
    if (k.empty()) return helpInFileKey("nohelp", installedHelpFile().c_str(), helpCommand);
    // print-setup@my-app.hlp gives the topic print_setup and the file my-app.hlp: dashes change in
    // the topic alone.
    const auto at = k.find('@');
    std::string topic = k.substr(0, at);
    const std::string file = at == std::string::npos ? installedHelpFile() : k.substr(at + 1);
    for (char& c : topic)
        if (c == '-') c = '_';
    helpInFileKey(topic.c_str(), file.c_str(), helpCommand);
}

// The viewer isn't copied, so it must outlive its installation.
void Help::viewer(const Viewer* v) { installedViewer = v; }

}  // namespace qel
