/*
 * Collects the printed lines in one string and, when the job ends, runs lp as a child process with
 * that string on its standard input. What the child writes to standard error comes back as the
 * refusal text, which end turns into error 801. The call blocks until the child has exited.
 */
#include "textio/spoolerprintjob.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "runtime/errors.h"

extern char** environ;

namespace qel {

namespace {

// Runs the spooler with the job on its standard input; answers "" when it took the job,
// else what it said (or why it could not run).
std::string spool(const std::string& job) {
    // The spooler's own default printer (LPDEST, PRINTER, lpoptions) decides where it goes.
    char lp[] = "lp", quiet[] = "-s";
    char* argv[] = {lp, quiet, nullptr};
    int in[2], err[2];
    // Close-on-exec keeps the parent's pipe ends out of the child: holding in[1] itself, it would
    // never see the end of its input.
    if (::pipe2(in, O_CLOEXEC) != 0) return "no pipe to the print spooler";
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return "no pipe from the print spooler";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    const int failed = ::posix_spawnp(&pid, "lp", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(err[1]);
    // The parent's copies of the child's ends are closed by now; with err[1] still open here, the
    // read loop below would never reach end of file.
    std::string said;
    if (!failed) {
        for (std::size_t at = 0; at < job.size();) {
            const ssize_t n = ::write(in[1], job.data() + at, job.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
    }
    ::close(in[1]);
    char buffer[512];
    ssize_t n;
    // Drained before waitpid, so a child with much to say cannot block on a full pipe while the
    // parent waits for its exit.
    while ((n = ::read(err[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) said.append(buffer, static_cast<std::size_t>(n));
    ::close(err[0]);
    if (failed) return "the print spooler lp cannot be run";
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    return said.empty() ? "the print spooler refused the job" : said;
}

class SpoolerPrintJob : public PrintJob {
public:
    void printLine(const char* text) override {
        text_ += text;
        text_ += '\n';
    }
    void end() override {
        std::string job;
        // The swap leaves text_ empty, so a second end prints nothing and a refused job is not
        // sent again.
        job.swap(text_);
        if (job.empty()) return;
        const std::string refusal = spool(job);
        if (refusal.empty()) return;
        errAddInfo(refusal.c_str());
        errNumberWithStrStrStr(801, "no printer took the print job", "", "");
    }

private:
    std::string text_;
};

}  // namespace

std::unique_ptr<PrintJob> startSpoolerPrintJob() { return std::make_unique<SpoolerPrintJob>(); }

}  // namespace qel
