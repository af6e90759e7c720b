// The daemon's replies: status lines and headers, the standard pages, text and files.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/web/httpdaemon.h"
#include "app/web/httpstate.h"
#include "app/web/httptext.h"

namespace qel {
namespace {

// A null body marks a status without a standard page; httpReply then writes the head only and
// leaves the content to its caller.
struct StatusRow {
    int code;
    const char* reason;
    const char* body;
};

constexpr StatusRow statusRows[] = {
#define HTTP_STATUS(code, reason, body) {code, reason, body},
#include "app/web/httpstatus.def"
#undef HTTP_STATUS
};

struct ContentRow {
    int kind;
    const char* type;
    const char* pattern;
};

constexpr ContentRow contentRows[] = {
#define HTTP_CONTENT_TYPE(kind, type, pattern) {kind, type, pattern},
#include "app/web/httpcontenttypes.def"
#undef HTTP_CONTENT_TYPE
};

const StatusRow* statusRow(int code) {
    for (const StatusRow& row : statusRows)
        if (row.code == code) return &row;
    return nullptr;
}

// What is written waits until this much has gathered.
constexpr std::size_t sendChunk = 64 * 1024;

}  // namespace

const char* httpContentType(int kind) {
    for (const ContentRow& row : contentRows)
        if (row.kind == kind) return row.type;
    return "";
}

// The rows are tried in table order, so a narrower pattern must stand before a wider one that also
// matches.
int httpContentKindOf(const char* name) {
    for (const ContentRow& row : contentRows)
        if (httpMatchPatterns(row.pattern, name)) return row.kind;
    return -1;
}

std::string httpDate(std::time_t t) {
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// Sends all of pending, going on after partial sends: if 40000 of 65536 bytes are taken, the next
// send starts at 40000. Any other failure, including the socket's send timeout, marks the peer as
// gone, and pending is cleared either way.
void httpFlush(HttpRequest* r) {
    std::size_t sent = 0;
    while (sent < r->pending.size() && !r->peerGone) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return, where SIGPIPE
        // would end the process.
        const ssize_t n = ::send(r->socket, r->pending.data() + sent, r->pending.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            r->peerGone = true;
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    r->pending.clear();
}

void httpWrite(HttpRequest* r, const char* bytes, std::size_t length) {
    if (!r->outputOpen || r->peerGone) return;
    r->pending.append(bytes, length);
    // Less than a full chunk stays in pending until httpFlush is called.
    if (r->pending.size() >= sendChunk) httpFlush(r);
}

void httpPrintf(HttpRequest* r, const char* format, ...) {
    if (!r || !r->outputOpen) return;
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        // n leaves out the terminator: "abc" needs 4 bytes here, and only 3 are passed to
        // httpWrite.
        std::string text(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        httpWrite(r, text.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
}

void httpReply(HttpRequest* r, int status, int contentKind, long contentLength) {
    r->status = status;
    r->contentKind = contentKind;
    // Replaces the length the client sent; a handler that needs that one must read it before
    // replying.
    r->contentLength = contentLength;
    const StatusRow* row = statusRow(status);
    const char* reason = row ? row->reason : "";
    // The standard page is HTML, whatever kind the caller named.
    if (row && row->body) r->contentKind = httpHtml;
    // Requests below version 1 get the body alone.
    if (r->major >= 1) {
        httpPrintf(r, "HTTP/1.0 %d %s\r\n", status, reason);
        if (contentLength != -1) httpPrintf(r, "Content-length: %lu\r\n", static_cast<unsigned long>(contentLength));
        if (status == 401 && r->realm) httpPrintf(r, "WWW-Authenticate: Basic realm=\"%s\"\r\n", r->realm->c_str());
        httpPrintf(r, "Date: %s\r\n", httpDate(std::time(nullptr)).c_str());
        if (r->expires != -1)
            httpPrintf(r, "Expires: %s\r\n", r->expires == 0 ? "Thu, 01 Dec 1994 16:00:00 GMT" : httpDate(r->expires).c_str());
        httpPrintf(r, "Content-type: %s\r\n\r\n", httpContentType(r->contentKind));
    }
    // Tests the bit because process has added the GET bit to a HEAD request. Closing the output
    // makes later httpWrite calls drop their bytes, so handlers need no HEAD case of their own.
    if (r->method & methodHead) {
        httpFlush(r);
        r->outputOpen = false;
        return;
    }
    if (row && row->body)
        httpPrintf(r, "<HEAD><TITLE>%d %s</TITLE></HEAD>\n<BODY><H1>%d %s</H1>\n%s\n</BODY>\n", status, reason, status,
                   reason, row->body);
}

// Returns 1 only while nothing has been written, so the caller can still give another answer.
int httpSendFile(const char* path, char* buffer, int bufferSize, HttpRequest* r, bool reportErrors) {
    if (!path || !buffer || bufferSize <= 0 || !r) return 1;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // Only regular files are sent; a directory can be opened too but is turned away here.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        if (reportErrors) httpLog(httpLogError, r, "httpSendFile: File open failed for send request");
        return 1;
    }
    // The head goes out before the first read, so a later read error can only end the body early;
    // the result stays 0.
    httpReply(r, 200, r->contentKind, static_cast<long>(info.st_size));
    for (;;) {
        const ssize_t n = ::read(fd, buffer, static_cast<std::size_t>(bufferSize));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        httpWrite(r, buffer, static_cast<std::size_t>(n));
        // Stops reading a file that nobody will receive.
        if (r->peerGone) {
            if (reportErrors) httpLog(httpLogError, r, "httpSendFile: EPIPE received while writing");
            break;
        }
    }
    ::close(fd);
    return 0;
}

}  // namespace qel
