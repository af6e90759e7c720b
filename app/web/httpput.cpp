// PUT uploads: written beside their target through a temporary file and put in place
// whole, only when allowed and only below the document root.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/web/httpdaemon.h"
#include "app/web/httpreader.h"
#include "app/web/httpstate.h"
#include "app/web/httptext.h"

namespace qel {
namespace {

// Larger uploads are refused before a byte is read.
constexpr long maxUpload = 64L * 1024 * 1024;

// The failure's text goes to the error hook and, after the status's page, to the client.
void fail(HttpRequest* r, int status, const std::string& text) {
    // The text goes through "%s" because it can contain a path from the URL, whose percent signs
    // must not be read as a format.
    httpLog(httpLogError, r, "%s", text.c_str());
    // httpReply overwrites r->contentLength, so a message that quotes the length has to be built
    // before this call, as the callers do.
    httpReply(r, status, httpHtml, -1);
    httpWrite(r, text.data(), text.size());
}

}  // namespace

// Checks permission, length and path before creating anything, then copies the body into a
// temporary file and renames it over the target. Until the rename, an existing target stays
// untouched.
void httpPut(HttpRequest* r, HttpReader& in) {
    const HttpSettings s = httpState().copy();
    if (!s.putAllowed) return fail(r, 403, "PUT is not allowed on this server\n");
    if (r->contentLength <= 0) return fail(r, 400, "Must provide a Content-length tag\n");
    if (r->contentLength > maxUpload) return fail(r, 400, "Upload too large\n");
    const HttpRootPath target = httpPathUnderRoot(s.docRoot, r->url, true);
    if (target.state == HttpRootPath::refused) return fail(r, 403, "Path outside the document root\n");
    // Unless the state is found, this path serves only the log and the error text; no file is
    // created from it.
    const std::string path = target.state == HttpRootPath::found ? target.path : s.docRoot + r->url;
    httpLog(httpLogPutOpen, r, "Opening file <%s> for PUT\n", path.c_str());
    // The temporary file sits in the target's directory, hence on the same file system, where
    // rename replaces the target in one step. mkostemp writes the real name over the X's, and the
    // later rename and unlink use it.
    std::string temporary = path + ".XXXXXX";
    const int fd = target.state == HttpRootPath::found ? ::mkostemp(temporary.data(), O_CLOEXEC) : -1;
    if (fd < 0)
        return fail(r, 500, "Unable to create " + path + " FILE * structure : " + std::strerror(errno ? errno : ENOENT) + "\n");
    long received = 0;
    std::string failure;
    char piece[256];
    while (received < r->contentLength) {
        // Never asks for more than the announced length: 600 bytes arrive as 256, 256 and 88.
        const std::size_t want = static_cast<std::size_t>(std::min<long>(sizeof piece, r->contentLength - received));
        const std::size_t got = in.read(piece, want);
        // Zero means that the peer closed, the socket failed or the deadline passed; the length
        // check after the loop turns this into a 400.
        if (got == 0) break;
        if (::write(fd, piece, got) != static_cast<ssize_t>(got)) {
            failure = "Unable to write " + std::to_string(r->contentLength) + " bytes to " + path +
                      " FILE: " + std::strerror(errno) + "\n";
            break;
        }
        received += static_cast<long>(got);
    }
    int status = failure.empty() ? 0 : 500;
    if (failure.empty() && received != r->contentLength) {
        status = 400;
        failure = "Not enough data, Header len:" + std::to_string(r->contentLength) + "\n";
    }
    // close runs whatever happened before, so the descriptor is not leaked. Its own error counts
    // too, since some file systems report a failed write only here.
    if (::close(fd) != 0 && failure.empty()) {
        status = 500;
        failure = "Unable to close " + path + " FILE: " + std::strerror(errno) + "\n";
    }
    // Reached only with a complete, closed file, so readers never find a partial upload under the
    // target's name.
    if (failure.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) {
        status = 500;
        failure = "Unable to write " + std::to_string(r->contentLength) + " bytes to " + path +
                  " FILE: " + std::strerror(errno) + "\n";
    }
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        return fail(r, status, failure);
    }
    httpReply(r, 201, httpHtml, -1);
    httpPrintf(r, "Created %s\n", path.c_str());
}

}  // namespace qel
