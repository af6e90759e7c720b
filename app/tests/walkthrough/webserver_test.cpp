// The web image server of a running editor, as a browser's user reaches it: qel on an
// Xvfb of the test's own with the server enabled by its preferences, and curl fetching the
// URL table's pages and pictures. The main window's picture must be what the screen shows.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "app/tests/walkthrough/xsession.h"
#include "app/web/tests/httpclient.h"
#include "runtime/testsupport/simprocess.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {

const char* qelPath();
const char* panelProgram();

namespace {

namespace fs = std::filesystem;

class WebServerOnScreen : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qelweb-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        fs::create_directories(folder_ + "/cfg/qel");
        fs::create_directories(folder_ + "/www");
        fs::create_directories(folder_ + "/tmp");
        std::ofstream(folder_ + "/www/index.html") << "<p>index</p>\n";
        port_ = freePort();
        std::ofstream(folder_ + "/cfg/qel/qel.rc") << "(preferences\n    (HttpServer\n        (enabled)\n"
                                                    << "        (Directory \"" << folder_ << "/www\")\n"
                                                    << "        (Port " << port_ << ")\n        (Timeout 20)\n    )\n)\n";
    }
    void TearDown() override {
        editor_ = Child();
        temporary_.reset();
        config_.reset();
        x_.reset();
        if (!HasFailure()) fs::remove_all(folder_);
    }

    // Starts the editor on the panel program, with the server on, on an X server of the
    // test's own; true once the server answers.
    bool startEditor() {
        x_ = std::make_unique<XSession>(folder_, false, 1024, 768);
        if (!x_->ready()) return false;
        config_.emplace("XDG_CONFIG_HOME", (folder_ + "/cfg").c_str());
        temporary_.emplace("TMPDIR", (folder_ + "/tmp").c_str());
        editor_ = Child({qelPath(), "-nologo", panelProgram()}, folder_ + "/qel.out", folder_ + "/qel.err");
        for (int i = 0; i < 300 && editor_.running(); ++i) {
            if (curl("/daemonDebug", "debug.html").starts_with("200")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // curl's answer: "<code> <content type>"; the body goes to the file named.
    std::string curl(const std::string& path, const std::string& into) {
        return runToEnd({"curl", "-s", "--path-as-is", "-m", "30", "-o", folder_ + "/" + into, "-w", "%{http_code} %{content_type}",
                         "http://127.0.0.1:" + std::to_string(port_) + path},
                        folder_);
    }
    std::string body(const std::string& name) {
        std::stringstream text;
        text << std::ifstream(folder_ + "/" + name).rdbuf();
        return text.str();
    }

    std::string folder_;
    int port_ = 0;
    // Ended by TearDown, the editor first.
    std::unique_ptr<XSession> x_;
    std::optional<ScopedEnv> config_, temporary_;
    Child editor_;
};

TEST_F(WebServerOnScreen, CurlFetchesPagesAndPictures) {
    ASSERT_TRUE(startEditor()) << "the server never answered; see " << folder_;

    const struct {
        const char* path;
        const char* answer;
        const char* holds;  // in the body; for pictures, the PNG signature
    } cases[] = {
        {"/", "200 text/html", "<p>index</p>"},
        {"/viewpanel?Dial", "200 image/png", "\x89PNG"},
        {"/viewdetail?Dial", "200 image/png", "\x89PNG"},
        {"/viewqel", "200 image/png", "\x89PNG"},
        {"/viewqelrefresh?3", "200 text/html", "content=\"3;URL=/viewqelrefresh?3\""},
        {"/viewpanel", "200 text/html", "You must specify a UserFunction name for viewpanel:"},
        {"/viewpanel?Gone", "200 text/html", "UserFunction \"Gone\" not found."},
        {"/viewmainpanel", "200 text/html", "Main window has no panel view."},
        {"/viewexecwindow", "200 text/html", "The current application is stopped."},
        {"/viewerror", "200 text/html", "There is no error."},
        {"/../cfg/qel/qel.rc", "403 text/html", ""},
    };
    for (const auto& c : cases) {
        const std::string file = std::string("fetched") + std::to_string(&c - cases);
        EXPECT_EQ(curl(c.path, file), c.answer) << c.path;
        EXPECT_NE(body(file).find(c.holds), std::string::npos) << c.path;
    }
    const std::optional<Picture> panel = readPng(folder_ + "/fetched1");
    ASSERT_TRUE(panel);
    // The Dial's panel: its window with the title bar over the panel's 200 by 120.
    EXPECT_GE(panel->width, 200);
    EXPECT_GE(panel->height, 120);

    // The main window's picture is what the screen shows of it, but for the status bar,
    // whose web pane was lit while the picture was taken.
    const std::optional<Picture> main = readPng(folder_ + "/fetched3");
    ASSERT_TRUE(main);
    const Box window{0, 0, main->width, main->height - 24};
    const Picture screen = x_->grab(window);
    writePng(screen, folder_ + "/screen.png");
    EXPECT_LT(differingShare(main->crop(window), screen, 0), 0.001) << "see " << folder_;

    // Nothing was left in the temporary folder, and the log holds the requests.
    for (const auto& e : fs::directory_iterator(folder_ + "/tmp"))
        EXPECT_FALSE(e.path().filename().string().starts_with("qel")) << e.path();
    EXPECT_NE(body("tmp/http.log").find("URL              \"/viewpanel\"\n         Parameter        \"Dial\""),
              std::string::npos);
    EXPECT_TRUE(editor_.running());
}

// A browser loads the index and the pictures it names, and shows the panel as served.
TEST_F(WebServerOnScreen, ChromiumShowsTheIndexWithItsPictures) {
    std::ofstream(folder_ + "/www/index.html")
        << "<html><body style=\"margin:0;background:#fff\"><img style=\"display:block\" src=\"/viewpanel?Dial\">"
           "<p id=\"after\">index</p></body></html>\n";
    ASSERT_TRUE(startEditor()) << "the server never answered; see " << folder_;

    // Its own profile in the test's folder; as root it must run without its sandbox.
    runToEnd({"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--force-color-profile=srgb",
              "--user-data-dir=" + folder_ + "/chromium", "--window-size=800,600", "--screenshot=" + folder_ + "/browser.png",
              "http://127.0.0.1:" + std::to_string(port_) + "/"},
             folder_);
    const std::optional<Picture> shown = readPng(folder_ + "/browser.png");
    ASSERT_TRUE(shown) << "no screenshot; see " << folder_ << "/run.err";
    // Only the browser has asked for the panel so far.
    EXPECT_NE(body("tmp/http.log").find("URL              \"/viewpanel\"\n         Parameter        \"Dial\""),
              std::string::npos);
    ASSERT_EQ(curl("/viewpanel?Dial", "served.png"), "200 image/png");
    const std::optional<Picture> served = readPng(folder_ + "/served.png");
    ASSERT_TRUE(served);
    const Box picture{0, 0, served->width, served->height};
    EXPECT_LT(differingShare(shown->crop(picture), *served, 2), 0.001) << "see " << folder_;
    EXPECT_TRUE(editor_.running());
}

}  // namespace
}  // namespace qel
