#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/testsupport/scopeddirs.h"
#include "toolkit/help.h"

namespace qel {
namespace {

// What reached the viewer: the engine's file, command and topic or context, or the
// instrument window's title and file.
std::vector<std::string> calls;

void engine(const char* file, int command, const char* topic, int context) {
    calls.push_back(std::string(file) + " " + std::to_string(command) + " " +
                    (topic ? "'" + std::string(topic) + "'" : "nil") + (context ? " " + std::to_string(context) : ""));
}
void instrFile(const char* title, const char* file) { calls.push_back(std::string("instr ") + title + " " + file); }
void instruments() { calls.push_back("pick"); }
constexpr Help::Viewer recorder{&engine, &instrFile, &instruments};

class HelpTest : public testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        Help::viewer(&recorder);
    }
    void TearDown() override { Help::viewer(nullptr); }
};

TEST_F(HelpTest, EachKeyChoosesItsFileCommandAndTopic) {
    const std::string kept = Help::defaultHelpFile();
    ScopedDirs dirs{"/opt/q", "/home/u", "/work"};
    struct Case {
        const char* key;
        std::string call;
    } cases[] = {
        {"qel-contents", kept + " 11 nil"},
        {"qel-search", kept + " 261 ''"},
        {"qel-helponhelp", "winhelp.hlp 3 nil"},
        {"quit", kept + " 2 nil"},
        // Every other key names the install folder's file afresh.
        {"", "/opt/q/qel.hlp 258 'nohelp'"},
        {nullptr, "/opt/q/qel.hlp 258 'nohelp'"},
        {"Find", "/opt/q/qel.hlp 258 'Find'"},
        {"Print-Options", "/opt/q/qel.hlp 258 'Print_Options'"},
        // Hyphens after the @ stay in the file name, which is expanded.
        {"a-b@~/my-help.hlp", "/home/u/my-help.hlp 258 'a_b'"},
        {"t@one@two", "one@two 258 't'"},
        // An instrument help file is looked for in the instrument help folder only.
        {"dvm.ih", "instr dvm.ih /opt/q/xoids/help/dvm.ih"},
        {"old-dvm.ih@elsewhere", "instr old-dvm.ih@elsewhere /opt/q/xoids/help/old-dvm.ih@elsewhere"},
    };
    for (const Case& c : cases) {
        calls.clear();
        Help::help(c.key);
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << (c.key ? c.key : "nil");
    }
}

TEST_F(HelpTest, FileFormsPassTheirCommandAndAContextGoesUnexpanded) {
    ScopedDirs dirs{"/opt/q", "/home/u", "/work"};
    Help::helpInFile("Topic", "~/a.hlp");
    Help::helpInFile(nullptr, "~/a.hlp");
    Help::helpInFileKey("Topic", "~/a.hlp", Help::helpFinder);
    Help::helpContextInFile(42, "~/a.hlp");
    Help::helpInstruments();
    // A topic opens at the topic, none at the file's contents.
    EXPECT_EQ(calls, (std::vector<std::string>{"/home/u/a.hlp 258 'Topic'", "/home/u/a.hlp 3 nil",
                                               "/home/u/a.hlp 11 'Topic'", "~/a.hlp 1 nil 42", "pick"}));
}

TEST_F(HelpTest, WithoutAViewerNothingShows) {
    Help::viewer(nullptr);
    Help::help("Find");
    Help::helpInstruments();
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace qel
