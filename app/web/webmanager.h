#pragma once

// The web image server: a browser looks at the running environment through the URL
// table's view paths, each a PNG picture of a panel, a detail view, the execution window,
// the main window or the error dialog, or a page that reloads one. This is the server's
// face: its settings with their block in the preferences file, starting and stopping,
// the request log, the URL table and its pages. The daemon runs on a thread of its own;
// the pictures are made on the main thread (webthread.h).

#include <string>

namespace qel {

class Stream;
struct HttpRequest;

enum WebViewKind : int {
    VIEW_PANEL = 0,
    VIEW_DETAIL = 1,
    VIEW_MAIN_PANEL = 3,
    VIEW_MAIN_DETAIL = 4,
    VIEW_EXEC_WINDOW = 5,
    VIEW_QEL = 6,
    VIEW_ERROR_WINDOW = 7,
    VIEW_QEL_REFRESH = 9,
    VIEW_EXEC_WINDOW_REFRESH = 10,
};

// The block keyed HttpServer inside the preferences: enabled or disabled, Directory, Port,
// Timeout, then the safe-form settings this server adds (Address, AllowPut, User and
// Password, each written only when set).
class WebManager {
public:
    // Port 80, the document root www below the install folder, the log http.log in the
    // temporary folder.
    static void setInitialValues();
    static void saveToLevel(Stream* out, int level);
    // Starts the server when the block says "enabled".
    static void getFrom(Stream* in);
    // The block's text as the preferences keep it, and read back from that text.
    static std::string blockText();
    static void readBlockText(const std::string& text);
};

int webGetPort();
int webSetPort(int port);
void webRestartServer(int port);
double webGetTimeout();
int webSetTimeout(double seconds);
std::string webGetLogFile();
int webSetLogFile(const char* name);
bool webServerRunning();
void webStartServer(int port);
void webStopServer();
// The internals menu's switch: every daemon line and handler trace goes to the log too.
void enableWebServerDebugging();
bool webVerboseLog();

// Text appended to the log as it is (nothing with no log file).
void webLogText(const char* text);
// The daemon's two hooks.
void webLogCallback(int kind, const char* text, HttpRequest* request);

// The URL table (run by the server thread before the daemon) and its pages.
void webRegisterUrls();
// A new temporary page with the message; nothing when no name can be had.
std::string webErrorPage(const char* message);
// The shutdown path: fixed, and not one a client would guess.
extern const char* const webShutdownPath;

}  // namespace qel
