/*
 * Runs the web server as an application would, with the test's own thread in the part of the main
 * thread: a second thread sends the request while this one runs the tasks the server hands over.
 * The fixture points the temporary folder and the log into a folder of its own, so that left files
 * can be counted and the log read. The last test needs no server and checks the settings block in
 * both directions.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "app/web/httpdaemon.h"
#include "app/web/webmanager.h"
#include "app/web/webthread.h"
#include "app/web/tests/httpclient.h"
#include "runtime/testsupport/simprocess.h"
#include "toolkit/mainthreadtasks.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as it is. One that cannot be opened gives an empty text, in which the
// searches for expected lines then fail.
std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The server on a free port, its temporary files and log in a folder of the test's own.
class WebServerTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("webserver" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "root");
        const char* tmp = std::getenv("TMPDIR");
        // Copied before the variable is changed, since setenv may invalidate the pointer from
        // getenv. An unset variable is kept as an empty text and is unset again in TearDown.
        savedTmp_ = tmp ? tmp : "";
        ::setenv("TMPDIR", folder_.c_str(), 1);
        httpSetDocRoot((folder_ / "root").c_str());
        webSetLogFile((folder_ / "http.log").c_str());
        webSetTimeout(5);
        port_ = freePort();
        // The thread may not be listening yet, hence the wait below. This thread runs no tasks
        // meanwhile, so the page asked for has to be one the server answers by itself.
        webStartServer(port_);
        // The server is up once it answers.
        for (int i = 0; i < 100 && qel::exchange(port_, "GET /daemonDebug HTTP/1.0\r\n\r\n").status != 200; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void TearDown() override {
        // Stops the server before its folder goes, and the log name is cleared after that, so the
        // closing record still reaches the log.
        webStopServer();
        EXPECT_FALSE(webServerRunning());
        webSetLogFile("");
        if (savedTmp_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", savedTmp_.c_str(), 1);
        fs::remove_all(folder_);
    }
    // The request from another thread while this one, the main thread, answers what the
    // server hands over.
    RawReply get(const std::string& path, bool answer = true, const std::string& headers = "") {
        // The lambda holds references to the arguments, which is sound because this function waits
        // for the reply before it returns.
        auto reply = std::async(std::launch::async,
                                [&] { return qel::exchange(port_, "GET " + path + " HTTP/1.0\r\n" + headers + "\r\n"); });
        // Waits in slices of 5 ms and runs the tasks in between. A plain wait would block both
        // sides until the server's time-out; with answer false that is what is wanted.
        while (reply.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            if (answer) runMainThreadTasks();
        return reply.get();
    }
    // Temporary pages and pictures left behind.
    int leftovers() const {
        // Counts names that begin with "qel", so the root folder and http.log do not matter.
        int n = 0;
        for (const auto& e : fs::directory_iterator(folder_))
            if (e.path().filename().string().starts_with("qel")) ++n;
        return n;
    }

    fs::path folder_;
    std::string savedTmp_;
    int port_ = 0;
};

// Each case gives a path and a piece its page must hold. The name with "<b>" has to come back
// escaped, and a refresh argument that is no number has to give way to 5 instead of reaching the
// page.
TEST_F(WebServerTest, PagesOfTheUrlTable) {
    const struct {
        const char* path;
        const char* holds;
    } cases[] = {
        {"/viewpanel", "You must specify a UserFunction name for viewpanel:\n<BR><BR>viewpanel?UserFunction\n"},
        {"/viewpanel?", "You must specify a UserFunction name for viewpanel:"},
        {"/ViewDetail", "You must specify a UserFunction name for viewdetail:"},
        {"/viewpanel?NoSuch<b>", "UserFunction \"NoSuch&lt;b&gt;\" not found.\n"},
        {"/viewerror", "There is no error.\n"},
        {"/viewexecwindow", "The current application is stopped."},
        {"/viewqelrefresh?5", "<meta http-equiv=\"refresh\" content=\"5;URL=/viewqelrefresh?5\">\n</head>\n<body>\n"
                              "<img src=\"/viewqel\">"},
        {"/viewexecwindowrefresh?7", "content=\"7;URL=/viewexecwindowrefresh?7\">\n</head>\n<body>\n"
                                     "<img src=\"/viewexecwindow\">"},
        {"/viewqelrefresh?\"><script>", "content=\"5;URL=/viewqelrefresh?5\""},
    };
    for (const auto& c : cases) {
        const RawReply reply = get(c.path);
        EXPECT_EQ(reply.status, 200) << c.path;
        EXPECT_EQ(reply.header("Content-type"), "text/html") << c.path;
        // Views and their pages are never kept by the browser.
        if (std::string(c.holds).find("You must specify") == std::string::npos) {
            EXPECT_EQ(reply.header("Expires"), "Thu, 01 Dec 1994 16:00:00 GMT") << c.path;
        }
        EXPECT_NE(reply.body().find(c.holds), std::string::npos) << c.path << "\n" << reply.body();
    }
    EXPECT_EQ(leftovers(), 0) << "a page was left in the temporary folder";
    const std::string debug = get("/daemonDebug").body();
    // Compares positions to check the order of the URL table. The quotes keep "/viewqel" from
    // matching "/viewqelrefresh", and the search heeds case, so "/ViewQEL" is an entry of its own.
    EXPECT_LT(debug.find("\"/viewqel\""), debug.find("\"/daemonDebug\""));
    EXPECT_LT(debug.find("\"/daemonDebug\""), debug.find("\"/ViewQEL\""));
}

// A main thread that does not answer in time leaves the client the time-out page; its
// late answer is dropped, not sent to the next request.
TEST_F(WebServerTest, TimeOutAndLateAnswers) {
    // Short, because the first request is left unanswered on purpose and has to run into it.
    webSetTimeout(0.2);
    const auto start = std::chrono::steady_clock::now();
    const RawReply late = get("/viewerror", false);
    // Shows that the time-out page came after the full wait and not from an early failure.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_NE(late.body().find("Time-out occurred."), std::string::npos) << late.body();
    // Raised again before the next request, which is meant to be answered even on a slow machine.
    webSetTimeout(5);
    // Running tasks inside this call also meets what the first request left waiting; the body must
    // still be the page asked for now.
    const RawReply next = get("/viewexecwindow");
    EXPECT_NE(next.body().find("The current application is stopped."), std::string::npos) << next.body();
    // Runs what may still be waiting, so that a late page has had its chance to leave a file
    // before they are counted.
    runMainThreadTasks();
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(WebServerTest, LogRecordsRequestsWithoutCredentials) {
    get("/viewpanel?Main");
    // Sent with an Authorization header so that the searches below have credentials to miss; the
    // status shows the request was really served.
    ASSERT_EQ(get("/viewerror", true, "Authorization: Basic b3A6c2VjcmV0\r\n").status, 200);
    // The stop writes the closing record. The first start then brings the server back, and the
    // second meets one that is already running.
    webStopServer();
    webStartServer(port_);
    webStartServer(port_);
    const std::string log = contents(folder_ / "http.log");
    EXPECT_NE(log.find(std::string(66, '*') + "\nInitiated Web Server on port " + std::to_string(port_) + " on "),
              std::string::npos);
    EXPECT_NE(log.find("\nRequest: Transpired on    "), std::string::npos);
    EXPECT_NE(log.find("         Client Address   "), std::string::npos);
    EXPECT_NE(log.find("         URL              \"/viewpanel\"\n         Parameter        \"Main\"\n"), std::string::npos);
    EXPECT_NE(log.find("Shut Down Web Server at "), std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos) << "a password was logged";
    // The path that belongs to stopping the server is kept out of the request records.
    EXPECT_EQ(log.find(webShutdownPath), std::string::npos);
    std::size_t starts = 0;
    for (std::size_t at = 0; (at = log.find("Initiated Web Server", at)) != std::string::npos; ++at) ++starts;
    // One from SetUp and two from this test.
    EXPECT_EQ(starts, 3u) << "a second start while running writes its record too";
    EXPECT_TRUE(webServerRunning());
}

// The blocks are read one after another into the same settings, so each step builds on the one
// before. None says exactly "enabled", so no server is started.
TEST(WebManagerBlock, ReadsByPositionAndWritesBack) {
    WebManager::readBlockText("(disabled)\n(Directory \"/srv/a b\")\n(Port 8080)\n(Timeout 0.5)\n");
    EXPECT_FALSE(webServerRunning());
    EXPECT_EQ(webGetPort(), 8080);
    EXPECT_EQ(webGetTimeout(), 0.5);
    EXPECT_STREQ(httpGetDocRoot(), "/srv/a b");
    EXPECT_EQ(WebManager::blockText(), "(disabled)\n(Directory \"/srv/a b\")\n(Port 8080)\n(Timeout 0.5)\n");
    // A root of 256 characters or more leaves the old one; the safe-form keys follow.
    WebManager::readBlockText("(Disabled)\n(Directory \"/" + std::string(300, 'r') +
                              "\")\n(Port 81)\n(Timeout 60)\n(Address \"0.0.0.0\")\n(AllowPut yes)\n"
                              "(User \"op\")\n(Password \"pw\")\n");
    EXPECT_STREQ(httpGetDocRoot(), "/srv/a b");
    EXPECT_FALSE(webServerRunning()) << "only \"enabled\" exactly starts the server";
    EXPECT_EQ(WebManager::blockText(), "(disabled)\n(Directory \"/srv/a b\")\n(Port 81)\n(Timeout 60)\n"
                                       "(Address \"0.0.0.0\")\n(AllowPut yes)\n(User \"op\")\n(Password \"pw\")\n");
    WebManager::readBlockText("(disabled)\n(Directory \"/www\")\n(Port -6469)\n(Timeout 60)\n");
    // The port is kept as 16 bits: -6469 + 65536 = 59067. Written back, it is negative again.
    EXPECT_EQ(webGetPort(), 59067);
    EXPECT_NE(WebManager::blockText().find("(Port -6469)"), std::string::npos);
    // The block before set another address and allowed PUT; leaving those keys out has to bring
    // back the defaults.
    EXPECT_STREQ(httpGetListenAddress(), "127.0.0.1");
    EXPECT_FALSE(httpPutAllowed());
}

}  // namespace
}  // namespace qel
