#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/readall.h"
#include "platform/writeall.h"
#include "runtime/blocktokenizer.h"
#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "runtime/prettyprinter.h"
#include "tools/outputfile.h"
#include "tools/qelppoptions.h"

namespace {

int fail(const char* action, const std::string& name) {
    std::fprintf(stderr, "Couldn't %s %s\n", action, name.c_str());
    return 1;
}

// A directory opens for reading but cannot be read: it counts as not opened.
int openInput(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The same file under two names (a link, a path through another folder) counts too.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto options = qel::parseQelppArguments(args);
    if (!options) {
        std::fputs("Usage: qelpp input.qel output.qel\n", stderr);
        std::fputs("  or   qelpp <input.qel >output.qel\n", stderr);
        return 1;
    }
    // Checked before anything is opened: the input must never be written over.
    if (options->input && options->output && sameFile(*options->input, *options->output)) {
        std::fputs("Can't use same input and output file\n", stderr);
        return 1;
    }
    // Quoted texts are checked by the runtime's own unescaping, which raises its errors.
    qel::registerProgramClasses();
    qel::msgStartRuntime(0, 0);

    int in = STDIN_FILENO;
    if (options->input && (in = openInput(*options->input)) < 0) return fail("open", *options->input);
    qel::OutputFile outFile;
    if (options->output && !outFile.open(*options->output)) return fail("open", *options->output);

    std::string text;
    const bool read = qel::readAll(in, text);
    if (options->input) ::close(in);
    if (!read) return fail("read", options->input.value_or("standard input"));

    std::string laidOut;
    try {
        laidOut = qel::PrettyPrinter(options->indent).run(text);
    } catch (const qel::BlockTextError& e) {
        if (options->input)
            std::fprintf(stderr, "%s (file=%s, line=%d)\n", e.what(), options->input->c_str(), e.line());
        else
            std::fprintf(stderr, "%s (line=%d)\n", e.what(), e.line());
        return 1;
    }
    // The input is no longer needed: the output, and an output file's old bytes, may take its room.
    std::string().swap(text);

    const bool written = options->output ? outFile.commit(laidOut) : qel::writeAll(STDOUT_FILENO, laidOut);
    if (!written) return fail("write", options->output.value_or("standard output"));
    return 0;
}
