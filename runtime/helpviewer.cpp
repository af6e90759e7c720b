/*
 * Turns a help path and an optional topic into one document name and hands it to the desktop's
 * opener. helpShowTopic gets the name from helpDocumentFor, which percent-encodes path and topic
 * only for a web page with a topic, then starts the process or gives a caution.
 */
#include "runtime/helpviewer.h"

#include <cctype>
#include <cstdio>

#include "platform/documentopener.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"

namespace qel {

namespace {

// Unreserved characters and '/' stay; every other byte is escaped.
std::string percentEncoded(const char* text, bool keepSlash) {
    std::string out;
    // The bytes are read as unsigned because std::isalnum is undefined for negative values; a
    // UTF-8 é becomes %C3%A9.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (std::isalnum(*p) || *p == '-' || *p == '.' || *p == '_' || *p == '~' || (keepSlash && *p == '/')) {
            out += static_cast<char>(*p);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", *p);
            out += escaped;
        }
    }
    return out;
}

bool isWebPage(const char* path) {
    const char* ext = sc_extension(path);
    return ext && (sc_strieq(ext, "htm") || sc_strieq(ext, "html"));
}

}  // namespace

std::string helpDocumentFor(const char* path, const char* topic) {
    OwnedBlock<char> abs(sc_abspath(path));
    const std::string file = abs ? abs.get() : "";
    if (!topic || !*topic || !isWebPage(file.c_str())) return file;
    // My Help.html becomes My%20Help.html and topic a/b becomes a%2Fb: slashes separate folders in
    // the path but are plain text in the anchor.
    return "file://" + percentEncoded(file.c_str(), true) + "#" + percentEncoded(topic, false);
}

bool helpShowTopic(const char* path, const char* topic) {
    const std::string document = helpDocumentFor(path, topic);
    const pid_t pid = startDocumentOpener(document.c_str());
    if (pid < 0) {
        const std::string text = "No program to show help was found for " + document;
        errCaution(text.c_str());
        return false;
    }
    reapInBackground(pid);
    return true;
}

}  // namespace qel
