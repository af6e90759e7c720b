#pragma once

// A small HTTP/1.0 server: one TCP port, one connection at a time on the calling thread.
// It serves files below a document root, calls handlers registered for URL patterns,
// takes PUT uploads when they are allowed, and answers with HTTP/1.0 status lines and
// standard pages. It knows nothing of the environment's objects; the web image server
// gives it its root, hooks and URL table. State is per process: one daemon at a time.

#include <cstdarg>
#include <ctime>
#include <optional>
#include <string>

namespace qel {

enum HttpMethod : int { methodPost = 1, methodGet = 2, methodHead = 4, methodPut = 8 };

enum HttpLogKind : int {
    httpLogError = 0,
    httpLogPutOpen = 1,
    httpLogData = 2,
    httpLogSummary = 3,
    httpLogProcessing = 4,
    httpLogClosing = 5,
    httpLogWaiting = 6,
    httpLogConnect = 7,
    httpLogShutdown = 8,
};

// The content kinds of the content-type table.
enum HttpContentKind : int { httpHtml = 0, httpText = 1, httpJpeg = 4, httpOctets = 8, httpPng = 9 };

struct HttpRequest {
    int method = 0;  // HttpMethod bits; 0 while none is recognised
    int major = 0;
    int minor = 0;
    long contentLength = -1;
    int contentKind = 0;
    int status = 200;
    std::string url;  // the path, without the arguments
    std::optional<std::string> args;
    std::optional<std::string> userId;
    std::optional<std::string> password;
    std::optional<std::string> realm;
    // -1 no Expires header; 0 the fixed past date; else that time.
    std::time_t expires = -1;
    int socket = -1;
    bool outputOpen = true;  // false once a HEAD reply's head is sent, or the peer is gone
    bool peerGone = false;
    std::string pending;  // written, not yet sent
};

using HttpHook = void (*)(int kind, const char* text, HttpRequest* request);
using HttpHandler = void (*)(const char* pattern, HttpRequest* request, void* parameter);

// Serves until a shutdown is asked for: 0 then, 1 when the port cannot be bound.
// Port 0 is 80.
int httpDaemon(int port);
// Serves one connection already accepted (the daemon's step; also the fuzz target's).
void httpHandleRequest(int socket);

void httpRegisterUrl(const char* pattern, HttpHandler handler, int methodMask, void* parameter);
// Forgets every entry: the table is otherwise only ever appended to.
void httpClearUrls();
void httpSetLogHook(HttpHook hook);
void httpSetErrorHook(HttpHook hook);
void httpDebugOn();
int httpDebugLevel();

// 1 (root unchanged) for nil or a path of 256 characters or more, else 0.
int httpSetDocRoot(const char* path);
const char* httpGetDocRoot();

// Safe-form settings, read at the next connection (address at the next start).
// Loopback unless an address is named.
void httpSetListenAddress(const char* address);
const char* httpGetListenAddress();
// Seconds a whole request may take to arrive; later bytes are not waited for.
void httpSetReadTimeout(double seconds);
// PUT writes files only when allowed.
void httpAllowPut(bool allowed);
bool httpPutAllowed();
// Every request must carry these Basic credentials; an empty user asks for none.
void httpRequireCredentials(const std::string& user, const std::string& password, const std::string& realm);

void httpReply(HttpRequest* request, int status, int contentKind, long contentLength);
void httpPrintf(HttpRequest* request, const char* format, ...) __attribute__((format(printf, 2, 3)));
void httpWrite(HttpRequest* request, const char* bytes, std::size_t length);
// 0 when sent, 1 when an argument is missing or the file cannot be opened.
int httpSendFile(const char* path, char* buffer, int bufferSize, HttpRequest* request, bool reportErrors);

// Asks a running daemon to stop after the request being served.
int httpShutdownSocket();
// 0 when a TCP socket can be bound to the port on the listen address, else 1.
int httpCheck(int port);
// Sends "GET path HTTP/1.0" to the host (nil: the listen address) and port; 0 when sent.
int httpSendShutdown(const char* host, int port, const char* path);
// The peer's host name (empty when unknown) and dotted address; 0 when both were found.
int httpGetClientInfo(int socket, const char** name, const char** address);
const char* httpLastMessage();

// The MIME type of a content kind; "" for a kind with no row.
const char* httpContentType(int kind);
// The kind of the first content-type row that matches the name; -1 for none.
int httpContentKindOf(const char* name);
// "%a, %d %b %Y %H:%M:%S GMT"
std::string httpDate(std::time_t t);

}  // namespace qel
