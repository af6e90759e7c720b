/*
 * Checks how a help path and topic become the document to show, and how that document reaches the
 * program that opens it. The opener is replaced first by a script that records its arguments and
 * then by a path that does not exist, which must give a caution instead of a start.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/documentopener.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/helpviewer.h"
#include "runtime/testsupport/cautionrecorder.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

TEST(HelpViewer, WebPagesOpenAtTheTopicAndOtherFilesWhole) {
    struct Case {
        const char* path;
        const char* topic;
        std::string document;
    };
    // Only a web page with a topic becomes a file URL, whatever the case of its extension. A #
    // inside the topic turns into %23, so the one that starts the fragment stays the only one.
    const std::vector<Case> cases = {
        {"/help/drivers.htm", "Getting Started", "file:///help/drivers.htm#Getting%20Started"},
        {"/help/a b.HTML", "x#y&z", "file:///help/a%20b.HTML#x%23y%26z"},
        {"/help/drivers.htm", nullptr, "/help/drivers.htm"},
        {"/help/drivers.hlp", "Getting Started", "/help/drivers.hlp"},
    };
    for (const auto& c : cases) EXPECT_EQ(helpDocumentFor(c.path, c.topic), c.document) << c.path;
}

TEST(HelpViewer, StartsTheOpenerWithTheDocumentAsOneArgumentOrOnlyReports) {
    const fs::path dir = fs::temp_directory_path() / ("helpviewer_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string out = (dir / "args").string();
    const std::string script = (dir / "opener").string();
    // The script writes to a second name and then renames it, so the loop that waits for the file
    // cannot read it half written.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << ".tmp' && mv '" << out
                          << ".tmp' '" << out << "'\n";
    ::chmod(script.c_str(), 0755);
    documentOpener(script.c_str());
    EXPECT_TRUE(helpShowTopic("/help/page.htm", "a'b; touch pwned"));
    // The script may still be running when helpShowTopic returns, so this waits up to 200 times 10
    // ms, about two seconds.
    for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::stringstream got;
    got << std::ifstream(out).rdbuf();
    EXPECT_EQ(got.str(), "1|file:///help/page.htm#a%27b%3B%20touch%20pwned");

    CautionRecorder recorder;
    ClassRecord* saved = errorState.errorReporter;
    errorState.errorReporter = &recorder;
    documentOpener((dir / "no-such-opener").c_str());
    EXPECT_FALSE(helpShowTopic("/help/drivers.hlp", nullptr));
    // The recorder lives on this test's stack, so the old reporter has to be back before the test
    // returns.
    errorState.errorReporter = saved;
    EXPECT_EQ(recorder.cautions, std::vector<std::string>{"No program to show help was found for /help/drivers.hlp"});
    documentOpener(nullptr);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qel
