/*
 * Starts a program from a command line, in a chosen folder if one is set, and either waits for its
 * end or lets it run on. Children left running go into one list shared by all objects of the
 * class, and each execute first clears the ended ones from it. A child must be either waited for
 * here or put on that list, or it would stay a zombie after its end.
 */
#include "kinds/pcesc.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "kinds/componentset.h"
#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/typedprops.h"
#include "textio/pollwait.h"
#include "values/cstring.h"
#include "values/enum.h"

extern char** environ;

namespace qel {

QEL_DEFINE_CLASS(PCEsc, nullptr);

namespace {

const PropEnumEntry runStyles[] = {{"Normal", "Normal", PCEsc::Normal},
                                   {"Minimized", "Minimized", PCEsc::Minimized},
                                   {"Maximized", "Maximized", PCEsc::Maximized},
                                   {nullptr, nullptr, 0}};

// Programs not waited for; reaped whenever another is started, so none stays a zombie.
std::vector<pid_t>& unwaited() {
    static std::vector<pid_t> children;
    return children;
}

// waitpid with WNOHANG answers 0 while the child still runs, and only then is it kept. An ended
// child and one that can no longer be waited for are both erased.
void reapEnded() {
    auto& children = unwaited();
    for (auto it = children.begin(); it != children.end();)
        it = ::waitpid(*it, nullptr, WNOHANG) != 0 ? children.erase(it) : it + 1;
}

std::string lastComponent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Object* PCEsc::initialize() {
    super::initialize();
    wait_->name("Wait for prog exit:");
    runStyle_ = watched(
        newChoice("Run Style:", {{"Normal", Normal}, {"Minimized", Minimized}, {"Maximized", Maximized}}, Normal));
    workingDir_ = watched(static_cast<CString*>(CString::new_())->strValue(""));
    workingDir_->name("Working Directory");
    return this;
}

PropertyList* PCEsc::createPropertyList() {
    Owned<PropertyList> list(super::createPropertyList());
    TypedProps<PCEsc>(list.get())
        .enumeration<&PCEsc::runStyleValue, &PCEsc::runStyleValue, &PCEsc::defaultRunStyle>("runStyle", "Run Style",
                                                                                             runStyles)
        .add<propText, &PCEsc::workingDirStr, &PCEsc::workingDirStr>("workingDir", "Working Directory");
    return list.release();
}

int PCEsc::runStyleValue() const { return runStyle_->enumValue(); }

PCEsc* PCEsc::runStyleValue(int style) {
    runStyle_->enumValue(style == Minimized || style == Maximized ? style : Normal);
    runStyle_->changed(Change::value);
    return this;
}

const char* PCEsc::workingDirStr() const { return workingDir_->strValue(); }

PCEsc* PCEsc::workingDirStr(const char* text) {
    workingDir_->strValue(text ? text : "");
    workingDir_->changed(Change::value);
    return this;
}

void PCEsc::getComponentFrom(const char* name, Stream* reader) {
    // The argument of a "shell" entry is read and dropped, so that the reader stands at what
    // follows it.
    if (std::strcmp(name, "shell") == 0) {
        reader->nextArg();
        return;
    }
    super::getComponentFrom(name, reader);
}

void PCEsc::execute() {
    reapEnded();
    const std::string line = commandStr();
    std::vector<std::string> argv = createArgvList(line.c_str());
    if (argv.empty()) return;
    std::string folder = workingDirStr();
    // Leading blanks go. A text of blanks alone gives npos, which erases everything, so it counts
    // as no folder.
    folder.erase(0, folder.find_first_not_of(' '));
    struct stat info {};
    // Checked before the start because a missing folder could otherwise come back from the spawn
    // as ENOENT and be reported as a missing program.
    if (!folder.empty() && (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
        errorNumberWithStr(717, folder.c_str());
    // The pointers lead into the strings of argv, which must stay unchanged until the spawn; the
    // null at the end closes the list.
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself rather than setting errno. The error calls do
    // not return, so their cases need no break.
    switch (failed) {
    case 0: break;
    case ENOENT: errorNumberWithStr(700, lastComponent(argv[0]).c_str());
    case ENOTDIR: errorNumberWithStr(713, argv[0].c_str());
    case ENOMEM: errorNumber(910);
    case EACCES: case ENOEXEC: errorNumberWithStr(716, lastComponent(argv[0]).c_str());
    default: errorNumberWithStr(718, std::to_string(failed).c_str());
    }
    if (!waitForExit()) {
        unwaited().push_back(pid);
        return;
    }
    // Waits in short polls, so that Stop ends the wait (the program runs on).
    for (;;) {
        const pid_t ended = ::waitpid(pid, nullptr, WNOHANG);
        // 0 means the program still runs. An error other than an interrupted call also ends the
        // wait, as there is no child left to wait for.
        if (ended == pid || (ended < 0 && errno != EINTR)) return;
        try {
            pollWait(-1, 0, clockUnixSeconds() + 0.01);
        } catch (...) {
            // The wait was broken off while the child runs, so it joins the list for a later
            // execute to reap.
            unwaited().push_back(pid);
            throw;
        }
    }
}

}  // namespace qel
