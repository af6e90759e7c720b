/*
 * Accepts connections one at a time and carries each from its request line to a reply. httpDaemon
 * hands a socket to httpHandleRequest, where process reads the head and a POST body, checks the
 * credentials, then tries a file below the root and after that the registered URL handlers. Reply
 * text gathers in the request and goes out with the final httpFlush at the latest; the daemon then
 * closes the connection. The setters change the settings under the lock in httpState, and readers
 * work from a copy().
 */
#include "app/web/httpdaemon.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/web/httpreader.h"
#include "app/web/httpstate.h"
#include "app/web/httptext.h"

namespace qel {
namespace {

void printToOut(int, const char* text, HttpRequest*) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void printToErr(int, const char* text, HttpRequest*) { std::fputs(text, stderr); }

// Requests of more header lines than this are refused whole.
constexpr int maxHeaderLines = 100;
constexpr std::size_t maxUrl = 255;
constexpr std::size_t credentialsField = 80;

// Compares only the prefix's length and ignores case. A line shorter than the prefix fails at its
// terminator.
bool startsFolded(const std::string& line, const char* prefix) {
    return strncasecmp(line.c_str(), prefix, std::strlen(prefix)) == 0;
}

// From a start within the string the result is at most s.size(), so callers may use it as an
// offset even when only blanks follow.
std::size_t skipBlanks(const std::string& s, std::size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
}

// Compares the opening letters in either case, so get and GET both give methodGet. 0 makes
// parseRequestLine answer 501.
int methodOf(const char* word) {
    if (strncasecmp(word, "GET", 3) == 0) return methodGet;
    if (strncasecmp(word, "POST", 4) == 0) return methodPost;
    if (strncasecmp(word, "HEAD", 4) == 0) return methodHead;
    if (strncasecmp(word, "PUT", 3) == 0) return methodPut;
    return 0;
}

// After answered the caller must write nothing more. It also stands for a connection that closed
// before sending anything, where no reply goes out.
enum class Head { read, answered };

// A request refused before its version is known still gets a status line: the client is
// told what went wrong, not sent a page it may take for the answer.
Head refuse(HttpRequest* r) {
    // httpReply writes a status line only from major version 1 on, so the version is raised before
    // the call.
    if (r->major < 1) {
        r->major = 1;
        r->minor = 0;
    }
    httpReply(r, 400, 0, -1);
    return Head::answered;
}

// The request line: answers whether the request was answered already (400 or 501).
Head parseRequestLine(const std::string& line, HttpRequest* r) {
    // Each buffer is one byte larger than its scan width below (9 and 255), for the terminator.
    char method[10] = {};
    char url[maxUrl + 1] = {};
    int major = 0, minor = 0;
    const int fields = std::sscanf(line.c_str(), "%9s %255s HTTP/%d.%d", method, url, &major, &minor);
    // The scan above cuts a long URL at 255 characters without telling, so a second one measures
    // the whole word. A URL of 300 characters gives urlEnd - urlStart = 300 and is refused, not
    // looked up in shortened form.
    int urlStart = 0, urlEnd = 0;
    std::sscanf(line.c_str(), "%*9s %n%*s%n", &urlStart, &urlEnd);
    if (fields < 2 || urlEnd - urlStart > static_cast<int>(maxUrl)) return refuse(r);
    // All four fields are needed for a version. "GET /a" yields two and counts as 0.9: readHead
    // then reads no header lines, and httpReply sends no head.
    if (fields == 4) {
        r->major = major;
        r->minor = minor;
    } else {
        r->major = 0;
        r->minor = 9;
    }
    r->url = url;
    // "/a.html?x=1" becomes url "/a.html" and args "x=1". A bare trailing "?" leaves args present
    // but empty, which differs from unset.
    if (const std::size_t q = r->url.find('?'); q != std::string::npos) {
        r->args = r->url.substr(q + 1);
        r->url.erase(q);
    }
    r->method = methodOf(method);
    if (r->method == 0) {
        httpReply(r, 501, 0, -1);
        return Head::answered;
    }
    return Head::read;
}

// False when the head ends at this line.
bool parseHeaderLine(const std::string& line, HttpRequest* r) {
    if (startsFolded(line, "Authorization:")) {
        // 14 is the length of "Authorization:", which has just been matched, so the offset lies
        // within the line.
        std::size_t i = skipBlanks(line, 14);
        if (strncasecmp(line.c_str() + i, "Basic", 5) != 0) return false;
        i = skipBlanks(line, i + 5);
        std::string credentials = httpDecodeBase64(std::string_view(line).substr(i));
        // The decoded bytes are cut at 80 and then at the first zero byte, so the stored strings
        // hold exactly what their c_str() shows.
        if (credentials.size() > credentialsField) credentials.resize(credentialsField);
        credentials.resize(std::strlen(credentials.c_str()));
        // The first colon splits, so a password may contain colons: "ann:b:c" gives user "ann" and
        // password "b:c". With no colon the password stays unset, which credentialsAccepted
        // refuses whenever a user is configured.
        if (const std::size_t colon = credentials.find(':'); colon != std::string::npos) {
            r->userId = credentials.substr(0, colon);
            r->password = credentials.substr(colon + 1);
        } else {
            r->userId = credentials;
            r->password.reset();
        }
    } else if (startsFolded(line, "Content-length:")) {
        // A value that is not a number leaves contentLength as it was, -1 if no earlier line set
        // it.
        long length = -1;
        if (std::sscanf(line.c_str(), "%*s %ld", &length) == 1) r->contentLength = length;
    }
    return true;
}

// The head; answers whether it was answered already.
Head readHead(HttpReader& in, HttpRequest* r) {
    std::string line;
    // n is 0 for the request line and counts the header lines from 1.
    for (int n = 0;; ++n) {
        const HttpReader::Result got = in.readLine(line);
        if (got == HttpReader::closed && n == 0) return Head::answered;
        if (got == HttpReader::tooLong || got == HttpReader::timedOut || n > maxHeaderLines) return refuse(r);
        // The connection ended after the request line but before a blank line; the request is
        // still served from what arrived.
        if (got == HttpReader::closed) return Head::read;
        httpLog(httpLogData, r, "http data: '%s'\n", line.c_str());
        if (n == 0) {
            if (parseRequestLine(line, r) == Head::answered) return Head::answered;
        } else if (line.empty() || !parseHeaderLine(line, r)) {
            return Head::read;
        }
        if (r->major < 1) return Head::read;
    }
}

bool credentialsAccepted(const HttpSettings& s, const HttpRequest* r) {
    if (s.user.empty()) return true;
    // Both compared every time: which one failed takes no longer than the other.
    const bool user = httpConstantTimeEqual(r->userId.value_or(""), s.user);
    const bool password = httpConstantTimeEqual(r->password.value_or(""), s.password);
    // value_or turns a missing value into an empty one, which would equal an empty configured
    // password. The presence checks keep such a request out.
    return r->userId && r->password && user && password;
}

// The first entry in table order whose mask and pattern both fit takes the request, so
// registration order decides between overlapping patterns. A PUT reaches httpPut only when no
// entry claims it.
void dispatchUrl(HttpRequest* r, HttpReader& in) {
    const std::vector<HttpUrlEntry>& urls = httpState().urls;
    for (const HttpUrlEntry& e : urls) {
        if ((e.methodMask & r->method) && httpMatchPatterns(e.pattern, r->url)) {
            e.handler(e.pattern.c_str(), r, e.parameter);
            return;
        }
    }
    if (r->method == methodPut)
        httpPut(r, in);
    else
        httpReply(r, 404, 0, -1);
}

// Answers whether the file step answered the request.
bool serveFile(HttpRequest* r, const HttpSettings& s) {
    const HttpRootPath path = httpPathUnderRoot(s.docRoot, r->url, false);
    if (path.state == HttpRootPath::refused) {
        httpReply(r, 403, 0, -1);
        return true;
    }
    char buffer[512];
    // False sends process on to the URL table. That works because httpSendFile returns nonzero
    // only before it has written any reply.
    return path.state == HttpRootPath::found && httpSendFile(path.path.c_str(), buffer, sizeof buffer, r, false) == 0;
}

void process(HttpRequest* r, HttpReader& in) {
    if (readHead(in, r) == Head::answered) return;
    if (r->method == methodPost && r->contentLength > 0) {
        char body[2048];
        // One byte of the buffer stays free: a Content-length of 5000 takes 2047 bytes. The read
        // waits until they have arrived, the peer closes or the deadline passes, and the body
        // replaces any arguments from the URL.
        const std::size_t want = static_cast<std::size_t>(std::min(r->contentLength, 2047L));
        const std::size_t got = in.read(body, want);
        r->args = std::string(body, got);
        r->args->resize(std::strlen(r->args->c_str()));
    }
    // The password stays out of every log.
    httpLog(httpLogSummary, r, "request url: '%s'\nrequest args: '%s'\nContent-length: '%ld'\nuserid: '%s'\npassword: '%s'\n",
            r->url.c_str(), r->args.value_or("").c_str(), r->contentLength, r->userId.value_or("").c_str(),
            r->password ? "*" : "");
    // Done before the tests for a dot, so that "/" also gets a content kind and goes through the
    // file step.
    if (r->url == "/") r->url = "/index.html";
    if (r->url.find('.') != std::string::npos) {
        // httpSendFile passes this kind on to its reply. A name that matches no row keeps the
        // default 0.
        const int kind = httpContentKindOf(r->url.c_str());
        if (kind >= 0) r->contentKind = kind;
    }
    httpLog(httpLogProcessing, r, "http: processing request\n");
    // The method becomes 4 | 2 = 6, so entries registered for GET match in dispatchUrl while
    // httpReply still sees the HEAD bit and stops after the head.
    if (r->method == methodHead) r->method = methodHead | methodGet;
    const HttpSettings s = httpState().copy();
    // This has to come before the file step and the dispatch, so that neither a file nor a handler
    // is reached without the credentials.
    if (!credentialsAccepted(s, r)) {
        // httpReply takes the WWW-Authenticate header from the request, so the realm must be set
        // first.
        r->realm = s.realm;
        httpReply(r, 401, 0, -1);
        return;
    }
    // A URL without a dot skips the file step and goes straight to the table, as does one whose
    // file cannot be opened.
    if (r->method == methodGet && r->url.find('.') != std::string::npos && serveFile(r, s)) return;
    dispatchUrl(r, in);
}

// What the client still sends after a refused request is read and dropped for a moment:
// closing with unread bytes would reset the connection before the reply is read.
void drainBriefly(int connection) {
    char sink[4096];
    HttpReader rest(connection, 0.2);
    // read returns less than a full buffer only when the peer is done, the socket fails or the 0.2
    // seconds are over. At most 16 * 4096 = 65536 bytes are dropped.
    for (int i = 0; i < 16 && rest.read(sink, sizeof sink) == sizeof sink; ++i) {
    }
}

}  // namespace

// The state is built on the first call, so it can be used from other static initialisers whatever
// their order.
HttpState& httpState() {
    static HttpState state;
    return state;
}

// Errors are passed on at any debug level, the other kinds only while it is nonzero. Text beyond
// 1023 characters is cut. The hook gets a pointer into this call's stack, so it must copy what it
// wants to keep.
void httpLog(int kind, HttpRequest* request, const char* format, ...) {
    HttpState& s = httpState();
    if (kind != httpLogError && s.debugLevel.load() == 0) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const HttpHook hook = kind == httpLogError ? s.errorHook.load() : s.logHook.load();
    (hook ? hook : kind == httpLogError ? printToErr : printToOut)(kind, text, request);
}

void httpSetLastMessage(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    httpState().lastMessage = text;
}

// The pointer leads into the shared message, so a later httpSetLastMessage can invalidate it.
const char* httpLastMessage() { return httpState().lastMessage.c_str(); }

void httpRegisterUrl(const char* pattern, HttpHandler handler, int methodMask, void* parameter) {
    std::vector<HttpUrlEntry>& urls = httpState().urls;
    const bool first = urls.empty();
    urls.push_back({handler, methodMask, pattern ? pattern : "", parameter});
    // The debug page follows the first entry registered, so that entry wins if its pattern also
    // matches /daemonDebug. After httpClearUrls the next registration adds the page again.
    if (first) urls.push_back({httpDebugPage, methodGet, "/daemonDebug", nullptr});
}

void httpClearUrls() { httpState().urls.clear(); }
// Null is ignored: a hook can be replaced but not taken away.
void httpSetLogHook(HttpHook hook) {
    if (hook) httpState().logHook = hook;
}
void httpSetErrorHook(HttpHook hook) {
    if (hook) httpState().errorHook = hook;
}
void httpDebugOn() { httpState().debugLevel = 1; }
int httpDebugLevel() { return httpState().debugLevel; }

int httpSetDocRoot(const char* path) {
    if (!path || std::strlen(path) >= 256) return 1;
    HttpState& s = httpState();
    std::lock_guard<std::mutex> hold(s.lock);
    s.settings.docRoot = path;
    return 0;
}

const char* httpGetDocRoot() {
    // The caller's copy lives until the next call on this thread.
    thread_local std::string root;
    root = httpState().copy().docRoot;
    return root.c_str();
}

void httpSetListenAddress(const char* address) {
    HttpState& s = httpState();
    std::lock_guard<std::mutex> hold(s.lock);
    s.settings.listenAddress = address && *address ? address : "127.0.0.1";
}

// As with the document root, the text stays valid until the next call on the same thread.
const char* httpGetListenAddress() {
    thread_local std::string address;
    address = httpState().copy().listenAddress;
    return address.c_str();
}

void httpSetReadTimeout(double seconds) {
    HttpState& s = httpState();
    std::lock_guard<std::mutex> hold(s.lock);
    // Zero and negative values fall back to 10 seconds; HttpReader would treat such a deadline as
    // already passed.
    s.settings.readTimeout = seconds > 0 ? seconds : 10.0;
}

void httpAllowPut(bool allowed) {
    HttpState& s = httpState();
    std::lock_guard<std::mutex> hold(s.lock);
    s.settings.putAllowed = allowed;
}

bool httpPutAllowed() { return httpState().copy().putAllowed; }

void httpRequireCredentials(const std::string& user, const std::string& password, const std::string& realm) {
    HttpState& s = httpState();
    std::lock_guard<std::mutex> hold(s.lock);
    s.settings.user = user;
    s.settings.password = password;
    s.settings.realm = realm;
}

// Leaves the socket open, since the caller still has to shut it down and close it.
void httpHandleRequest(int socket) {
    HttpRequest request;
    request.socket = socket;
    const double seconds = httpState().copy().readTimeout;
    // A client that stops reading cannot hold the server longer than one that stops writing.
    timeval limit{static_cast<time_t>(seconds), static_cast<suseconds_t>((seconds - static_cast<time_t>(seconds)) * 1e6)};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    HttpReader in(socket, seconds);
    process(&request, in);
    httpLog(httpLogClosing, &request, "http: closing output session\n");
    // Short replies are still waiting in pending here; without this call they would never be sent.
    httpFlush(&request);
}

int httpDaemon(int port) {
    HttpState& s = httpState();
    if (port == 0) port = 80;
    const std::string address = s.copy().listenAddress;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    // Lets a restarted daemon bind while old connections on the port linger in TIME_WAIT.
    if (listener >= 0) ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The range check is needed because the cast to 16 bits wraps: 65616 would become port 80.
    // inet_pton takes only dotted IPv4 addresses, so a host name ends here too.
    if (listener < 0 || port < 0 || port > 65535 || ::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1 ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(listener, 5) != 0) {
        httpLog(httpLogError, nullptr, "Unable to bind to port %d, %s\n", port, std::strerror(errno));
        if (listener >= 0) ::close(listener);
        s.port = 0;
        s.listenSocket = -1;
        s.shutdownRequested = false;
        return 1;
    }
    s.port = port;
    s.listenSocket = listener;
    while (!s.shutdownRequested) {
        httpLog(httpLogWaiting, nullptr, "http waiting for connection on port %d\n", port);
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        // The flag may have been set while accept was blocking, so it is tested again; a
        // connection taken at that moment is closed unanswered.
        if (s.shutdownRequested) {
            if (connection >= 0) ::close(connection);
            break;
        }
        if (connection < 0) {
            // A client that went away before it was taken does not end the server; only
            // a listening socket that no longer works does.
            if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) break;
            httpLog(httpLogError, nullptr, "accept failed: %s\n", std::strerror(errno));
            // When descriptors or memory run short, an immediate retry would most likely fail
            // again, so the loop sleeps 100 ms instead of spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                ::poll(nullptr, 0, 100);
            continue;
        }
        httpLog(httpLogConnect, nullptr, "http connect request\n");
        httpHandleRequest(connection);
        ::shutdown(connection, SHUT_WR);
        // The sending side is already shut, so the client sees the reply's end while its leftover
        // bytes are read.
        drainBriefly(connection);
        ::close(connection);
    }
    ::close(listener);
    // Resets the shared state so that httpDaemon can be started again in this process.
    s.port = 0;
    s.listenSocket = -1;
    s.shutdownRequested = false;
    httpLog(httpLogShutdown, nullptr, "HTTP daemon shutting down\n");
    return 0;
}

}  // namespace qel
