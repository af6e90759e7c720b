// Fuzz target of the web server's request reader: the input is a client's whole request,
// served by the daemon from one end of a socket pair, with a document root of one file,
// PUT allowed into it and credentials required on every other request. Bad input must
// never crash or overflow, the reply must be a whole status line (or, for a simple
// request, none), and nothing may be written outside the root.

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/web/httpdaemon.h"
#include "fuzz/fuzzinput.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

struct Root {
    fs::path base;
    Root() {
        std::string pattern = tempPattern("httpfuzz");
        base = ::mkdtemp(pattern.data());
        fs::create_directories(base / "root");
        std::ofstream(base / "root" / "a.txt") << "hello";
        httpSetDocRoot((base / "root").c_str());
        httpSetReadTimeout(0.05);
        httpSetErrorHook([](int, const char*, HttpRequest*) {});
        httpSetLogHook([](int, const char*, HttpRequest*) {});
        httpDebugOn();
    }
    ~Root() { fs::remove_all(base); }
};

void serve(const std::string& request, bool put, bool credentials) {
    static Root root;
    httpAllowPut(put);
    httpRequireCredentials(credentials ? "op" : "", credentials ? "pw" : "", "Qel");
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return;
    const int big = 1 << 20;
    ::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    ::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    (void)!::send(pair[0], request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(pair[0], SHUT_WR);
    httpHandleRequest(pair[1]);
    ::close(pair[1]);
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(pair[0], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
        reply.append(buffer, static_cast<std::size_t>(n));
    ::close(pair[0]);
    if (reply.starts_with("HTTP/1.0 ") && reply.find("\r\n\r\n") == std::string::npos) std::abort();
    for (const auto& e : fs::directory_iterator(root.base))
        if (e.path().filename() != "root") std::abort();
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) return 0;
    const std::string request(reinterpret_cast<const char*>(data), size);
    qel::serve(request, false, false);
    qel::serve(request, true, true);
    return 0;
}
