// The daemon's own page: its URL table, and the debug level set from the arguments.

#include <cstdlib>
#include <string>

#include "app/web/httpdaemon.h"
#include "app/web/httpstate.h"
#include "app/web/httptext.h"

namespace qel {
namespace {

// The value of the first pair whose name starts with "debug"; nothing when none does.
const char* debugValue(const std::string& args, std::string& value) {
    std::size_t i = 0;
    while (i <= args.size()) {
        std::size_t end = args.find('&', i);
        if (end == std::string::npos) end = args.size();
        const std::string pair = args.substr(i, end - i);
        if (pair.starts_with("debug")) {
            const std::size_t eq = pair.find('=');
            value = httpUrlDecode(eq == std::string::npos ? "" : std::string_view(pair).substr(eq + 1));
            if (value.size() > 11) value.resize(11);
            return value.c_str();
        }
        i = end + 1;
    }
    return nullptr;
}

}  // namespace

void httpDebugPage(const char*, HttpRequest* r, void*) {
    std::string value;
    if (r->args && debugValue(*r->args, value)) httpState().debugLevel = static_cast<int>(std::strtol(value.c_str(), nullptr, 0));
    httpReply(r, 200, httpHtml, -1);
    httpPrintf(r, "<html><body bgcolor=\"#FFFFFF\">\n");
    httpPrintf(r, "<table border=1><tr><th>url</th><th>type</th><th>function</th><th>parm</th></tr>\n");
    for (const HttpUrlEntry& e : httpState().urls)
        httpPrintf(r, "<tr><td><a href=\"%s\">%s</a></td><td>%d</td><td>%p</td><td>%p</td></tr>\n", e.pattern.c_str(),
                   e.pattern.c_str(), e.methodMask, reinterpret_cast<void*>(e.handler), e.parameter);
    httpPrintf(r, "</table></body></html>");
}

}  // namespace qel
