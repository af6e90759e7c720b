// The web image server's URL table, its handlers and the pages they write.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/web/httpdaemon.h"
#include "app/web/webmanager.h"
#include "app/web/webthread.h"

namespace qel {
namespace {

// Maps the view paths to handlers that answer with a temporary file. webRegisterUrls hands each
// table row to the daemon as the handler's parameter; viewHandler reads the row, and
// webReplyWithImage either builds a refresh page itself or waits for a picture through
// webRequestImage. sendAndDelete then sends the file and removes it. Throughout, an empty file
// name means that no answer could be written, and the client gets a 500.
struct ViewUrl {
    const char* path;
    WebViewKind kind;
    const char* requestText;  // nil: the arguments
    // The panel and detail rows carry no line end, because viewHandler adds the arguments and the
    // line end itself.
    const char* trace;
};

// Paths are matched ignoring case, first match first: the capitalised twins show only in
// the daemon's debug page.
constexpr ViewUrl viewUrls[] = {
    {"/viewqel", VIEW_QEL, "QEL Window", "CLIENT: viewQEL\n"},
    {"/ViewQEL", VIEW_QEL, "QEL Window", "CLIENT: viewQEL\n"},
    {"/viewpanel", VIEW_PANEL, nullptr, "CLIENT: viewpanel"},
    {"/ViewPanel", VIEW_PANEL, nullptr, "CLIENT: viewpanel"},
    {"/viewdetail", VIEW_DETAIL, nullptr, "CLIENT: viewDetail"},
    {"/ViewDetail", VIEW_DETAIL, nullptr, "CLIENT: viewDetail"},
    {"/viewexecwindow", VIEW_EXEC_WINDOW, "Execution-Window", "CLIENT: viewexecwindow\n"},
    {"/ViewExecWindow", VIEW_EXEC_WINDOW, "Execution-Window", "CLIENT: viewexecwindow\n"},
    {"/viewmainpanel", VIEW_MAIN_PANEL, "Main Panel", "CLIENT: viewMainPanel\n"},
    {"/ViewMainPanel", VIEW_MAIN_PANEL, "Main Panel", "CLIENT: viewMainPanel\n"},
    {"/viewmaindetail", VIEW_MAIN_DETAIL, "Main Detail", "CLIENT: viewMainDetail\n"},
    {"/ViewMainDetail", VIEW_MAIN_DETAIL, "Main Detail", "CLIENT: viewMainDetail\n"},
    {"/viewerror", VIEW_ERROR_WINDOW, "Error Window", "CLIENT: viewError\n"},
    {"/ViewError", VIEW_ERROR_WINDOW, "Error Window", "CLIENT: viewError\n"},
    {"/viewqelrefresh", VIEW_QEL_REFRESH, "QEL Window Refresh", "CLIENT: viewQELRefresh\n"},
    {"/viewexecwindowrefresh", VIEW_EXEC_WINDOW_REFRESH, "Execution-Window Refresh",
     "CLIENT: viewexecwindowrefresh\n"},
};

bool writeFile(const std::string& name, const std::string& text) {
    // Lets callers pass the result of webTempHtmlName unchecked: no name counts as a failed write.
    if (name.empty()) return false;
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The interval is digits only: anything else would be written into the page's markup.
std::string interval(const HttpRequest* r) {
    std::string digits;
    // Digits are gathered from anywhere in the arguments, up to six: "1a0" gives 10 and "1234567"
    // gives 123456. Without any digit the page reloads every 5 seconds.
    for (const char c : r->args.value_or(""))
        if (c >= '0' && c <= '9' && digits.size() < 6) digits.push_back(c);
    return digits.empty() ? "5" : digits;
}

std::string refreshPage(WebViewKind kind, const HttpRequest* r) {
    const bool main = kind == VIEW_QEL_REFRESH;
    const std::string seconds = interval(r);
    std::string page = "<html>\n<head>\n<meta http-equiv=\"refresh\" content=\"" + seconds + ";URL=";
    // The interval is repeated in the reload address so that it survives each round:
    // "/viewqelrefresh?10" yields "10;URL=/viewqelrefresh?10".
    page += (main ? "/viewqelrefresh?" : "/viewexecwindowrefresh?") + seconds + "\">\n";
    page += "</head>\n<body>\n<img src=\"";
    // The image points at the plain view path, so each load of the page brings a second request,
    // and that one draws the picture.
    page += main ? "/viewqel" : "/viewexecwindow";
    page += "\">\n</body>\n</html>\n";
    const std::string name = webTempHtmlName();
    return writeFile(name, page) ? name : std::string();
}

void sendAndDelete(const std::string& name, HttpRequest* r) {
    if (name.empty()) {
        httpReply(r, 500, httpHtml, -1);
        return;
    }
    if (webVerboseLog()) webLogText(("CLIENT: calling httpSendFile(" + name + ")\n").c_str());
    // The type follows from the extension given by webTempHtmlName or webTempImageName, since an
    // error page can come back where a picture was asked for.
    r->contentKind = name.find(".html") != std::string::npos ? httpHtml : httpPng;
    r->expires = 0;
    char buffer[4096];
    if (httpSendFile(name.c_str(), buffer, sizeof buffer, r, true) != 0) httpReply(r, 500, httpHtml, -1);
    if (webVerboseLog()) webLogText("CLIENT: done calling httpSendFile\n");
    ::unlink(name.c_str());
}

void webReplyWithImage(WebViewKind kind, const std::string& text, HttpRequest* r) {
    const bool refresh = kind == VIEW_QEL_REFRESH || kind == VIEW_EXEC_WINDOW_REFRESH;
    // Refresh kinds are answered on the server thread alone; renderWindowImage has no case for
    // them. The others block here until the main thread answers or the time-out passes.
    sendAndDelete(refresh ? refreshPage(kind, r) : webRequestImage(kind, text), r);
}

void viewHandler(const char*, HttpRequest* r, void* parameter) {
    // The parameter is the row's address from webRegisterUrls; the table is static, so it stays
    // valid while the daemon runs.
    const ViewUrl& url = *static_cast<const ViewUrl*>(parameter);
    const bool named = url.kind == VIEW_PANEL || url.kind == VIEW_DETAIL;
    if (webVerboseLog()) {
        std::string trace = url.trace;
        if (named) trace += r->args && !r->args->empty() ? " (" + *r->args + ")\n" : "\n";
        webLogText(trace.c_str());
    }
    // A missing name is answered at once, without troubling the main thread.
    if (named && (!r->args || r->args->empty())) {
        const char* which = url.kind == VIEW_PANEL ? "viewpanel" : "viewdetail";
        const std::string message = std::string("You must specify a UserFunction name for ") + which +
                                    ":\n<BR><BR>" + which + "?UserFunction\n";
        const std::string page = webErrorPage(message.c_str());
        r->contentKind = httpHtml;
        char buffer[128];
        // The empty test must come first, so that a page that could not be written goes straight
        // to the 500 reply.
        if (page.empty() || httpSendFile(page.c_str(), buffer, sizeof buffer, r, true) != 0) httpReply(r, 500, httpHtml, -1);
        if (!page.empty()) ::unlink(page.c_str());
        return;
    }
    // A null requestText occurs only in the panel and detail rows, whose arguments are known to be
    // non-empty by now.
    webReplyWithImage(url.kind, url.requestText ? url.requestText : r->args.value_or(""), r);
}

void shutdownHandler(const char*, HttpRequest* r, void*) {
    // The daemon still finishes the request it is serving, so the 204 reply, which has no body,
    // follows the shutdown call.
    httpShutdownSocket();
    httpReply(r, 204, httpHtml, -1);
}

}  // namespace

void webRegisterUrls() {
    // Runs at every start of the server thread, so a restart would otherwise enter each path
    // again.
    httpClearUrls();
    // Registered first, so that the daemon's own debug page comes second.
    httpRegisterUrl(viewUrls[0].path, viewHandler, methodGet, const_cast<ViewUrl*>(&viewUrls[0]));
    // Starts at 1 because row 0 is registered above. The const_cast only fits the parameter's
    // type; viewHandler reads the row as const.
    for (std::size_t i = 1; i < std::size(viewUrls); ++i)
        httpRegisterUrl(viewUrls[i].path, viewHandler, methodGet, const_cast<ViewUrl*>(&viewUrls[i]));
    httpRegisterUrl(webShutdownPath, shutdownHandler, methodGet, nullptr);
}

std::string webErrorPage(const char* message) {
    std::string page = "<HTML>\n<BODY BGCOLOR =\"#FFFFFF\" TEXT=\"#000000\">\n<BR>\n";
    page += "<TABLE BORDER=\"2\" WIDTH=\"350\" HEIGHT=\"200\">\n<TR>\n";
    page += "<TD VALIGN=TOP><FONT SIZE=5 COLOR=\"#CF2000\">\n<CENTER>\n<BR><BR>\nXo Qel Web Request</FONT>\n";
    page += "<FONT SIZE=3>\n<BR><BR>\n";
    // The message goes in as markup, which viewHandler relies on for its line breaks, so text from
    // a request must be escaped by the caller, as message() in webrender.cpp does.
    page += std::string(message) + "\n";
    page += "<BR><BR>\n</FONT>\n</CENTER>\n</TD>\n</TR>\n</TABLE>\n</BODY>\n</HTML>\n";
    const std::string name = webTempHtmlName();
    return writeFile(name, page) ? name : std::string();
}

}  // namespace qel
