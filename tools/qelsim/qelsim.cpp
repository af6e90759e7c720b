// qelsim: the instrument simulator. Reads a script of instruments, serves them over a
// pseudo-terminal, loopback TCP and VXI-11, prints its READY line, and runs until its
// standard input closes, a signal to end or the time limit.

#include <signal.h>
#include <stdlib.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "runtime/classregistry.h"
#include "runtime/msgruntime.h"
#include "tools/qelsim/control.h"
#include "tools/qelsim/eventloop.h"
#include "tools/qelsim/instrument.h"
#include "tools/qelsim/gpioport.h"
#include "tools/qelsim/vximainframe.h"
#include "tools/qelsim/ports.h"
#include "tools/qelsim/script.h"
#include "tools/qelsim/simoptions.h"
#include "tools/qelsim/transcript.h"
#include "tools/qelsim/vxi11server.h"

namespace qel::qelsim {
namespace {

// Ends the loop when standard input closes or SIGTERM, SIGINT or SIGHUP arrives.
class Ending : public Source {
public:
    Ending(EventLoop& loop, int signals) : loop_(loop), signals_(signals) {}
    void watch(std::vector<pollfd>& fds) override {
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        fds.push_back({signals_, POLLIN, 0});
    }
    // Input is read just to be dropped; 0 at end of file, or a failed read, stops the loop. A
    // signal stops it by its descriptor alone, tested first so that standard input isn't read
    // then.
    void ready(const pollfd& fd) override {
        char bytes[256];
        if (fd.fd == signals_ || ::read(STDIN_FILENO, bytes, sizeof bytes) <= 0) loop_.stop();
    }

private:
    EventLoop& loop_;
    int signals_;
};

// The private folder, removed at the end.
struct Folder {
    std::filesystem::path path;
    // An empty path means no folder was made, so nothing is removed. The error_code overload
    // reports failure without throwing, which a destructor must not do.
    ~Folder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

int run(const SimOptions& options) {
    std::ifstream file(options.script, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "qelsim: cannot read %s\n", options.script.c_str());
        return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    registerProgramClasses();
    msgStartRuntime(0, 0);
    auto read = readScript(text.str());
    if (const auto* error = std::get_if<ScriptError>(&read)) {
        std::fprintf(stderr, "qelsim: script line %d: %s\n", error->line, error->text.c_str());
        return 1;
    }
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGHUP);
    // signalfd needs the signals blocked: otherwise SIGTERM would end the process by its default
    // action and the private folder would stay behind.
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    const int signals = ::signalfd(-1, &mask, SFD_CLOEXEC);

    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp writes the final name over the X's in place, so the
    // pattern has to be a modifiable string.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qelsimXXXXXX";
    Folder folder;
    if (!::mkdtemp(pattern.data())) {
        std::perror("qelsim: private folder");
        return 1;
    }
    folder.path = pattern;

    Transcript transcript(options.transcriptLimit);
    std::vector<std::unique_ptr<Instrument>> instruments;
    // The specs are moved out here, so from now on they are read through Instrument::spec(); the
    // script's GPIO and mainframe lists are still whole. Holding instruments by pointer keeps
    // references to them valid.
    for (InstrumentSpec& spec : std::get<Script>(read).instruments)
        instruments.push_back(std::make_unique<Instrument>(std::move(spec)));
    EventLoop loop;
    Ending ending(loop, signals);
    loop.add(&ending);
    Vxi11Server vxi11(instruments, transcript, options.portmapper);
    loop.add(&vxi11);
    Control control(instruments, transcript, [&](Instrument& i, bool on) { vxi11.lockByOther(i, on); });
    loop.add(&control);
    std::string ready = "READY control=" + std::to_string(control.port()) + " vxi11=" + std::to_string(vxi11.port());
    if (vxi11.portmapperPort()) ready += " portmap=" + std::to_string(vxi11.portmapperPort());
    ready += " dir=" + folder.path.string();
    std::vector<std::unique_ptr<Source>> ports;
    for (const auto& instrument : instruments) {
        Instrument& i = *instrument;
        i.status().onServiceRequest = [&vxi11, &i] { vxi11.serviceRequest(i); };
        if (i.spec().serial) {
            auto pty = std::make_unique<PtyPort>(i, transcript);
            // The reader refuses '/' in names, so the link lies directly in the folder, where
            // clients can find the terminal by instrument name.
            std::filesystem::create_symlink(pty->path(), folder.path / i.name());
            ready += " pty." + i.name() + "=" + pty->path();
            ports.push_back(std::move(pty));
        }
    }
    for (const auto& instrument : instruments) {
        if (!instrument->spec().tcp) continue;
        auto tcp = std::make_unique<TcpPort>(*instrument, transcript);
        ready += " tcp." + instrument->name() + "=" + std::to_string(tcp->port());
        ports.push_back(std::move(tcp));
    }
    for (const std::string& name : std::get<Script>(read).gpioPorts) {
        auto gpio = std::make_unique<GpioPort>(name, transcript);
        ready += " gpio." + name + "=" + std::to_string(gpio->port());
        ports.push_back(std::move(gpio));
    }
    // Borrowed pointers; ports owns the frames. The handlers below keep this vector by reference,
    // so it has to live until the loop has ended.
    std::vector<VxiMainframe*> mainframes;
    for (VxiMainframeSpec& spec : std::get<Script>(read).vxiMainframes) {
        auto frame = std::make_unique<VxiMainframe>(std::move(spec), instruments, transcript);
        ready += " vxi." + frame->name() + "=" + std::to_string(frame->port());
        mainframes.push_back(frame.get());
        ports.push_back(std::move(frame));
    }
    for (const auto& instrument : instruments) {
        Instrument& i = *instrument;
        // Assigning a handler replaces the old one, so the VXI-11 handler is copied and called
        // first, then each mainframe is told of the same request.
        std::function<void()> before = i.status().onServiceRequest;
        i.status().onServiceRequest = [before, &mainframes, &i] {
            before();
            for (VxiMainframe* frame : mainframes) frame->serviceRequest(i);
        };
    }
    // The first frame of that name answers, as readScript lets no two share one; an unknown name
    // gives false.
    control.onVxiInterrupt([&mainframes](const std::string& name, int la, int kind, std::int32_t value) {
        for (VxiMainframe* frame : mainframes)
            if (frame->name() == name) return frame->interrupt(la, kind, value);
        return false;
    });
    for (const auto& port : ports) loop.add(port.get());
    std::printf("%s\n", ready.c_str());
    // Standard output to a pipe is fully buffered, so without the flush a waiting parent would not
    // see READY while the loop runs.
    std::fflush(stdout);
    // The limit becomes an absolute deadline, counted from after the ports are set up; a limit
    // such as 1.5 seconds keeps its fraction.
    loop.run(Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeLimit)));
    return 0;
}

}  // namespace
}  // namespace qel::qelsim

int main(int argc, char** argv) {
    const auto options = qel::qelsim::parseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::fputs("Usage: qelsim [--time-limit SECONDS] [--transcript-limit BYTES] [--portmapper PORT] SCRIPT\n", stderr);
        return 1;
    }
    // Catching here makes an error thrown during setup, such as a pseudo-terminal that fails to
    // open, unwind run, so Folder's destructor still removes the private folder before exit status
    // 1.
    try {
        return qel::qelsim::run(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qelsim: %s\n", e.what());
        return 1;
    }
}
