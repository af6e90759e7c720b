/*
 * Keeps the web server's settings, starts and stops its thread and writes its log. A settings
 * block is read first by position and then by key, handed on to the daemon, and written back in
 * the same form. The numbers and the verbose flag are atomic, while the texts sit behind a lock,
 * so the log callback can read them while another thread changes them. A log that cannot be opened
 * is reported through webPostLogError, and the caller carries on.
 */
#include "app/web/webmanager.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "app/web/httpdaemon.h"
#include "app/web/webthread.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"

namespace qel {
namespace {

// The credentials are kept here as well as passed to the daemon, because blockText has to write
// them back.
struct Settings {
    std::mutex lock;
    std::string logFile;
    std::string user, password;
};

// Built at the first call, so it does not depend on the order in which static objects are set up.
Settings& settings() {
    static Settings s;
    return s;
}

std::atomic<int> port{80};
std::atomic<double> timeout{60.0};
std::atomic<bool> verbose{false};

// Returns a copy, so the lock is free again before the file is opened and written.
std::string logFileName() {
    std::lock_guard<std::mutex> hold(settings().lock);
    return settings().logFile;
}

std::string gmtNow() { return httpDate(std::time(nullptr)); }

// Appends to the log, made for this user alone when new; false when it cannot be opened.
bool appendToLog(const std::string& name, const std::string& text) {
    // O_APPEND puts each write at the file's current end, and O_NOFOLLOW makes the open fail when
    // the name itself is a link.
    const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
    return true;
}

// An empty name means logging is off, which is no error.
void log(const std::string& text) {
    const std::string name = logFileName();
    if (name.empty()) return;
    if (!appendToLog(name, text)) webPostLogError();
}

const std::string asterisks(66, '*');

// Takes just the URL and the argument from the request, so its headers, credentials among them,
// stay out of the log.
std::string requestRecord(HttpRequest* r) {
    const char* host = "Unknown";
    const char* address = "?";
    const char* name = nullptr;
    const char* dotted = nullptr;
    // A failed lookup may still leave a numeric address, which gives "Unknown" with that address;
    // without one it is "Unknown (?)".
    if (httpGetClientInfo(r->socket, &name, &dotted) == 0) {
        host = name;
        address = dotted;
    } else if (dotted && std::strcmp(dotted, "?") != 0) {
        address = dotted;
    }
    std::string text = "\nRequest: Transpired on    " + gmtNow() + "\n";
    text += std::string("         Client Address   ") + host + " (" + address + ")\n";
    text += "         URL              \"" + r->url + "\"\n";
    if (r->args) text += "         Parameter        \"" + *r->args + "\"\n";
    return text;
}

// A quoted text as the block reader reads it back.
std::string blockQuoted(const std::string& text) {
    // Leaves the quoting to the stream that also reads blocks. The blanks it may put in front are
    // cut off, and a missing buffer stands for an empty text.
    Owned<MemStream> out(MemStream::new_());
    out->putStr(text.c_str());
    std::string written = out->readBuffer() ? out->readBuffer() : "\"\"";
    written.erase(0, written.find_first_not_of(' '));
    return written;
}

}  // namespace

const char* const webShutdownPath = "/qel-shutdown-7f3a9c1e";

// Sets the port, the root and the log name; the time-out keeps its 60 seconds. An empty TMPDIR
// counts as unset. Unlike webSetLogFile, this does not touch the log file.
void WebManager::setInitialValues() {
    port = 80;
    const std::unique_ptr<char, void* (*)(void*)> root(sc_expandpath("~installDir/www"), &sc_free);
    httpSetDocRoot(root.get());
    const char* temp = std::getenv("TMPDIR");
    std::lock_guard<std::mutex> hold(settings().lock);
    settings().logFile = std::string(temp && *temp ? temp : "/tmp") + "/http.log";
}

std::string WebManager::blockText() {
    std::string text = webServerRunning() ? "(enabled)\n" : "(disabled)\n";
    text += "(Directory " + blockQuoted(httpGetDocRoot()) + ")\n";
    char number[64];
    // The port goes out as a signed 16-bit number, so 59067 is written as -6469; getFrom turns it
    // back.
    std::snprintf(number, sizeof number, "(Port %hd)\n", static_cast<short>(webGetPort()));
    text += number;
    std::snprintf(number, sizeof number, "(Timeout %.16G)\n", webGetTimeout());
    text += number;
    const std::string address = httpGetListenAddress();
    // From here on, lines appear just for values that differ from the defaults. Nothing is lost by
    // that, because getFrom resets what a block leaves out.
    if (address != "127.0.0.1") text += "(Address " + blockQuoted(address) + ")\n";
    if (httpPutAllowed()) text += "(AllowPut yes)\n";
    std::lock_guard<std::mutex> hold(settings().lock);
    if (!settings().user.empty())
        text += "(User " + blockQuoted(settings().user) + ")\n(Password " + blockQuoted(settings().password) + ")\n";
    return text;
}

void WebManager::saveToLevel(Stream* out, int level) {
    const std::string text = blockText();
    std::size_t at = 0;
    while (at < text.size()) {
        // Each line from blockText ends in a line break, so the search succeeds and the last step
        // lands exactly on the size.
        const std::size_t end = text.find('\n', at);
        out->atWriteLine(static_cast<std::int16_t>(level), text.substr(at, end - at).c_str());
        at = end + 1;
    }
}

// The first four entries are taken by position and their names are not compared, so their order is
// fixed. The later ones go by name in free order, and unknown names are skipped. The start comes
// last, when the new settings are in place.
void WebManager::getFrom(Stream* in) {
    const char* first = in->nextKey();
    // Case counts: "Enabled" is read as disabled.
    const bool enabled = first && std::strcmp(first, "enabled") == 0;
    in->findClosure();
    if (in->nextKey()) {
        if (const char* root = in->nextString(1)) httpSetDocRoot(root);
        in->findClosure();
    }
    if (in->nextKey()) {
        // Written as a 16-bit number: ports above 32767 come back negative.
        webSetPort(static_cast<std::uint16_t>(in->nextInt16()));
        in->findClosure();
    }
    if (in->nextKey()) {
        webSetTimeout(in->nextReal());
        in->findClosure();
    }
    // What the block leaves out is the safe default: loopback, no PUT, no credentials.
    httpSetListenAddress(nullptr);
    httpAllowPut(false);
    // Gathered first and applied together, so the order of the two keys does not matter and a
    // block without them clears earlier credentials.
    std::string user, password;
    while (const char* key = in->nextKey()) {
        const std::string name = key;
        if (name == "Address") {
            if (const char* a = in->nextString(1)) httpSetListenAddress(a);
        } else if (name == "AllowPut") {
            // A missing value, or one other than "yes" in upper or lower case, leaves PUT off.
            const char* v = in->nextArg();
            httpAllowPut(v && strcasecmp(v, "yes") == 0);
        } else if (name == "User") {
            if (const char* v = in->nextString(1)) user = v;
        } else if (name == "Password") {
            if (const char* v = in->nextString(1)) password = v;
        }
        in->findClosure();
    }
    {
        std::lock_guard<std::mutex> hold(settings().lock);
        settings().user = user;
        settings().password = password;
    }
    httpRequireCredentials(user, password, "Qel");
    // Preferences read again keep a running server as it is.
    if (enabled && !webServerRunning()) webStartServer(webGetPort());
}

void WebManager::readBlockText(const std::string& text) {
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text.c_str()));
    getFrom(in.get());
}

int webGetPort() { return port; }
int webSetPort(int p) {
    port = p;
    return 0;
}
double webGetTimeout() { return timeout; }
int webSetTimeout(double seconds) {
    timeout = seconds;
    return 0;
}
std::string webGetLogFile() { return logFileName(); }

int webSetLogFile(const char* name) {
    // Null and an empty name both switch the log off.
    const std::string kept = name ? name : "";
    {
        std::lock_guard<std::mutex> hold(settings().lock);
        settings().logFile = kept;
    }
    // Appending nothing creates the file now, so a name that cannot be opened is reported at once
    // and not at the first request.
    if (!kept.empty() && !appendToLog(kept, "")) webPostLogError();
    return 0;
}

bool webServerRunning() { return webThreadRunning(); }

void webRestartServer(int p) {
    webStopServer();
    webStartServer(p);
}

// The record is written even when a server is already running. The hooks are set before the thread
// starts, so its first messages reach the log.
void webStartServer(int p) {
    log(asterisks + "\nInitiated Web Server on port " + std::to_string(p) + " on " + gmtNow() + "\n");
    httpSetLogHook(webLogCallback);
    httpSetErrorHook(webLogCallback);
    webStartThread(p);
}

void webStopServer() {
    if (!webServerRunning()) return;
    // Taken before the stop, which may take a while; the record itself follows it, after the
    // entries of requests still being served.
    const std::string when = gmtNow();
    webStopThread();
    log(asterisks + "\nShut Down Web Server at " + when + "\n");
}

void enableWebServerDebugging() { verbose = true; }
bool webVerboseLog() { return verbose; }

void webLogText(const char* text) {
    if (verbose) log(text);
}

// Serves as both the log and the error hook. The text itself is logged only in verbose mode, while
// the request record is written in either mode.
void webLogCallback(int kind, const char* text, HttpRequest* request) {
    if (logFileName().empty()) return;
    std::string out = verbose ? text : "";
    // The request may be null, and the shutdown path is left out in whatever case it is written.
    if (kind == httpLogProcessing && request && strcasecmp(request->url.c_str(), webShutdownPath) != 0)
        out += requestRecord(request);
    if (!out.empty()) log(out);
}

}  // namespace qel
