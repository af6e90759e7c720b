/*
 * Sends raw requests to a running daemon and checks the status, the head and what is on disk
 * afterwards, then tests the text functions by themselves. The fixture builds a small tree and
 * sets the daemon's settings before its thread starts; it puts the settings back once the thread
 * has been joined. Cases sit in tables whose first member names the case in a failure message.
 * After each daemon test the folder beside the root is compared with its earlier listing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>

#include "app/web/httpdaemon.h"
#include "app/web/httptext.h"
#include "app/web/tests/httpclient.h"
#include "runtime/testsupport/simprocess.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Encodes credentials for an Authorization header. Three bytes become four symbols, and a rest of
// one or two is padded, so "op" gives "b3A=". The casts to unsigned char keep bytes above 127 from
// spreading their sign into the other bits.
std::string basic(const std::string& credentials) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < credentials.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(credentials[i]) << 16 |
                           static_cast<unsigned char>(credentials[i + 1]) << 8 | static_cast<unsigned char>(credentials[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out.push_back(alphabet[v >> s & 63]);
    }
    if (i < credentials.size()) {
        unsigned v = static_cast<unsigned char>(credentials[i]) << 16;
        if (i + 1 < credentials.size()) v |= static_cast<unsigned char>(credentials[i + 1]) << 8;
        out.push_back(alphabet[v >> 18 & 63]);
        out.push_back(alphabet[v >> 12 & 63]);
        // With one byte left the group ends in "==", with two in a single "=".
        out.push_back(i + 1 < credentials.size() ? alphabet[v >> 6 & 63] : '=');
        out.push_back('=');
    }
    return out;
}

// Full paths in a set, so two snapshots compare equal whatever order the file system lists them
// in. Names are recorded, not contents.
std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) names.insert(e.path().string());
    return names;
}

// A document root with a file, a folder, a link that leads out of it, and a folder
// beside it that nothing may reach.
class HttpDaemonTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart; a folder left by an
        // earlier process with the same id is cleared first.
        base_ = fs::temp_directory_path() / ("httpd" + std::to_string(::getpid()));
        fs::remove_all(base_);
        root_ = base_ / "root";
        outside_ = base_ / "outside";
        fs::create_directories(root_ / "sub");
        fs::create_directories(outside_);
        std::ofstream(root_ / "a.txt") << "hello";
        std::ofstream(root_ / "index.html") << "<p>index</p>";
        std::ofstream(outside_ / "secret.txt") << "secret";
        fs::create_symlink(outside_ / "secret.txt", root_ / "link.txt");
        fs::create_directory_symlink(outside_, root_ / "out");
        httpSetDocRoot(root_.c_str());
        httpAllowPut(false);
        httpRequireCredentials("", "", "");
        // Much shorter than the default of ten seconds, so a test that waits for the deadline ends
        // soon.
        httpSetReadTimeout(0.5);
        // Taken before the daemon starts, so that what it writes there shows up as a difference.
        outsideBefore_ = listing(outside_);
        // Comes last because the daemon serves with the settings made above. The constructor makes
        // a probe connection before the tests send their own.
        daemon_ = std::make_unique<DaemonThread>(freePort());
    }
    void TearDown() override {
        // Ends the daemon and joins its thread first; a request still being served could otherwise
        // change the folder during the listing or meet the restored settings.
        daemon_.reset();
        EXPECT_EQ(listing(outside_), outsideBefore_) << "something was written outside the root";
        httpSetReadTimeout(10);
        httpAllowPut(false);
        httpRequireCredentials("", "", "");
        fs::remove_all(base_);
    }
    int port() const { return daemon_->port(); }

    fs::path base_, root_, outside_;
    std::set<std::string> outsideBefore_;
    std::unique_ptr<DaemonThread> daemon_;
};

// The cases share one daemon, each on an exchange of its own, so the plain file at the end also
// shows that the bad requests before it did not stop the server. The PUT is complete and has the
// right length, which leaves the switch as the reason for its 403.
TEST_F(HttpDaemonTest, HostileRequestsGetTheirStatus) {
    // Two sizes for two limits: 3000 characters are for the bound on a line, in the request line
    // and in a header, and 300 for the smaller bound on the URL.
    const std::string longPath(3000, 'a');
    const std::string longUrl(300, 'b');
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"traversal", "GET /../outside/secret.txt HTTP/1.0\r\n\r\n", 403},
        {"traversal deeper", "GET /sub/../../outside/secret.txt HTTP/1.0\r\n\r\n", 403},
        {"link out", "GET /link.txt HTTP/1.0\r\n\r\n", 403},
        {"folder link out", "GET /out/secret.txt HTTP/1.0\r\n\r\n", 403},
        {"long request line", "GET /" + longPath + ".txt HTTP/1.0\r\n\r\n", 400},
        {"long header", "GET /a.txt HTTP/1.0\r\nX-Long: " + longPath + "\r\n\r\n", 400},
        {"URL beyond its bound", "GET /" + longUrl + " HTTP/1.0\r\n\r\n", 400},
        {"bad method", "FOO / HTTP/1.0\r\n\r\n", 501},
        {"no path", "GET\r\n\r\n", 400},
        {"PUT when off", "PUT /new.txt HTTP/1.0\r\nContent-length: 5\r\n\r\nhello", 403},
        {"nothing there", "GET /viewnothing HTTP/1.0\r\n\r\n", 404},
        {"a file", "GET /a.txt HTTP/1.0\r\n\r\n", 200},
    };
    for (const auto& c : cases) {
        const RawReply reply = exchange(port(), c.request);
        EXPECT_EQ(reply.status, c.status) << c.what << "\n" << reply.text.substr(0, 200);
    }
    // The 403 alone would not show that the refused upload left no file.
    EXPECT_FALSE(fs::exists(root_ / "new.txt"));
}

// The file holds "hello", hence the length 5. The path "/" must bring the text of index.html, so
// the daemon has to choose that file itself.
TEST_F(HttpDaemonTest, FileRepliesCarryTheirHead) {
    const RawReply file = exchange(port(), "GET /a.txt HTTP/1.0\r\n\r\n");
    EXPECT_EQ(file.header("Content-type"), "text/plain");
    EXPECT_EQ(file.header("Content-length"), "5");
    EXPECT_EQ(file.body(), "hello");
    EXPECT_EQ(exchange(port(), "GET / HTTP/1.0\r\n\r\n").body(), "<p>index</p>");
    // A simple request gets the body alone; HEAD never reads a file.
    EXPECT_EQ(exchange(port(), "GET /a.txt\r\n").text, "hello");
    const RawReply head = exchange(port(), "HEAD /a.txt HTTP/1.0\r\n\r\n");
    EXPECT_EQ(head.status, 404);
    EXPECT_EQ(head.body(), "");
    const RawReply missing = exchange(port(), "GET /gone.txt HTTP/1.0\r\n\r\n");
    EXPECT_NE(missing.body().find("The requested URL was not found on this server."), std::string::npos);
}

// A client that stops mid-request is cut off at the deadline; the next one is served.
TEST_F(HttpDaemonTest, SlowClientCannotHoldTheServer) {
    const auto start = std::chrono::steady_clock::now();
    auto slow = std::async(std::launch::async, [&] { return exchange(port(), "GET /a.txt HT", std::string::npos, 0); });
    // Gives the slow client time to connect first; if the complete request came before it, the
    // test would not show that the daemon gets past a stalled one.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const RawReply next = exchange(port(), "GET /a.txt HTTP/1.0\r\n\r\n");
    EXPECT_EQ(next.status, 200);
    EXPECT_EQ(slow.get().status, 400);
    // The read deadline is half a second here, so five leave room for a busy machine, yet a daemon
    // waiting out the default of ten would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(HttpDaemonTest, PutWritesWholeFilesUnderTheRoot) {
    // Switched on after the daemon has started, so the change has to reach a running server.
    httpAllowPut(true);
    const RawReply made = exchange(port(), "PUT /sub/new.txt HTTP/1.0\r\nContent-length: 5\r\n\r\nworld");
    EXPECT_EQ(made.status, 201);
    // Reads the file from disk, as the 201 says nothing of what was stored.
    std::ifstream written(root_ / "sub" / "new.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "world");
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"traversal", "PUT /../outside/evil.txt HTTP/1.0\r\nContent-length: 4\r\n\r\nevil", 403},
        {"through a folder link", "PUT /out/evil.txt HTTP/1.0\r\nContent-length: 4\r\n\r\nevil", 403},
        {"no length", "PUT /sub/nolength.txt HTTP/1.0\r\n\r\n", 400},
        {"short body", "PUT /sub/short.txt HTTP/1.0\r\nContent-length: 10\r\n\r\nabc", 400},
        {"no such folder", "PUT /none/x.txt HTTP/1.0\r\nContent-length: 1\r\n\r\nx", 500},
    };
    for (const auto& c : cases) EXPECT_EQ(exchange(port(), c.request).status, c.status) << c.what;
    // A link in the root is replaced, never written through.
    EXPECT_EQ(exchange(port(), "PUT /link.txt HTTP/1.0\r\nContent-length: 3\r\n\r\nnew").status, 201);
    // Looks at the link itself, not its target. The listing in TearDown compares names, so a
    // replaced link has to be checked here.
    EXPECT_FALSE(fs::is_symlink(root_ / "link.txt"));
    std::set<std::string> left;
    // The folder started empty and one upload into it succeeded, so a partial or temporary file
    // from the failed ones would be an extra name.
    for (const auto& e : fs::directory_iterator(root_ / "sub")) left.insert(e.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"new.txt"})) << "a failed upload left a file";
}

TEST_F(HttpDaemonTest, BasicCredentialsAreRequiredWhenSet) {
    // The password holds a colon on purpose: the text has to be split at the first one, giving
    // "op" and "s3:cret".
    httpRequireCredentials("op", "s3:cret", "Qel");
    const struct {
        const char* what;
        std::string authorization;
        int status;
    } cases[] = {
        {"none", "", 401},
        {"wrong password", "Authorization: Basic " + basic("op:wrong") + "\r\n", 401},
        {"wrong user", "Authorization: Basic " + basic("ops:s3:cret") + "\r\n", 401},
        {"no password", "Authorization: Basic " + basic("op") + "\r\n", 401},
        {"other scheme", "Authorization: Digest " + basic("op:s3:cret") + "\r\n", 401},
        {"right, colon in the password", "Authorization: Basic " + basic("op:s3:cret") + "\r\n", 200},
        {"scheme in any case", "authorization:   bAsIc " + basic("op:s3:cret") + "\r\n", 200},
    };
    for (const auto& c : cases) {
        // Each non-empty authorization brings its own line end, so the last "\r\n" closes the head
        // whether or not there is such a header.
        const RawReply reply = exchange(port(), "GET /a.txt HTTP/1.0\r\n" + c.authorization + "\r\n");
        EXPECT_EQ(reply.status, c.status) << c.what;
        if (c.status == 401) {
            EXPECT_EQ(reply.header("WWW-Authenticate"), "Basic realm=\"Qel\"") << c.what;
        }
    }
}

// Pairs matches with near misses. "*.gz" runs through the ".gz" of "/a.gz.txt" and leaves ".txt",
// so it fails, while "/a /b" matches by its second alternative.
TEST(HttpText, PatternsMatchAsTheTableUsesThem) {
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"/viewpanel", "/ViewPanel", true},   {"/viewpanel", "/viewpanel2", false},
        {"*.html", "/a/b.HTML", true},        {"*.*", "/a.b", true},
        {"*.*", "/ab", false},                {"/a /b", "/b", true},
        {"/x*", "/xyz", true},                {"*.gz", "/a.gz.txt", false},
        {"/viewpanel", "", false},            {"*a*c", "/abc", true},
    };
    for (const auto& c : cases) EXPECT_EQ(httpMatchPatterns(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
    // A dot with an ending that is not known gives the general kind, and a number that is no kind
    // gives an empty type.
    EXPECT_EQ(httpContentKindOf("/a.b"), httpOctets);
    EXPECT_EQ(httpContentKindOf("/pic.png"), httpPng);
    EXPECT_EQ(httpContentType(httpJpeg), std::string("image/jpeg"));
    EXPECT_EQ(httpContentType(42), std::string(""));
}

TEST(HttpText, Base64DropsShortGroupsAndSkipsStrayBytes) {
    // Two full groups give six bytes, the last a zero from the padding. The length is passed
    // because a string built from the literal alone would stop there.
    EXPECT_EQ(httpDecodeBase64("b3A6cHc="), std::string("op:pw\0", 6));
    // The blank and the line break are skipped, so "b3A6" is complete and gives "op:", while the
    // three symbols after it are dropped.
    EXPECT_EQ(httpDecodeBase64("b3 A6\ncHc"), "op:");
    EXPECT_EQ(httpDecodeBase64("b3A"), "");
    EXPECT_EQ(httpUrlDecode("a+b%41%zz"), "a bA%zz");
}

}  // namespace
}  // namespace qel
