#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mainwindow.h"
#include "app/startoptions.h"

namespace qel {
namespace {

// The About box at start: the words as typed decide, in the development edition only.
TEST(MainWindowStart, LogoUnlessSuppressed) {
    const struct {
        std::vector<std::string> words;
        bool runOnly;
        bool logo;
    } cases[] = {
        {{}, false, true},
        {{"prog.qel"}, false, true},
        {{"-nologo"}, false, false},
        {{"-nologoextra"}, false, false},
        {{"-NOLOGO"}, false, true},
        {{"-r", "prog.qel"}, false, false},
        {{"-rprog.qel"}, false, true},
        {{"-s1"}, false, false},
        {{"-runonly"}, false, false},
        {{}, true, false},
    };
    for (const auto& c : cases) {
        const std::string words = c.words.empty() ? "(none)" : c.words[0];
        EXPECT_EQ(startShowsLogo(c.words, c.runOnly), c.logo) << words << (c.runOnly ? " run-only" : "");
    }
}

// Only a start that ends in the event loop opens the main window.
TEST(MainWindowStart, WindowOnlyForTheEventLoop) {
    const struct {
        std::vector<std::string> words;
        bool runOnly;
        bool window;
    } cases[] = {
        {{}, false, true},
        {{"prog.qel"}, false, true},
        {{"prog.qel", "-autoexit"}, false, false},
        {{"-r", "prog.qel"}, false, false},
        {{"-secure", "prog.qel"}, false, false},
    };
    for (const auto& c : cases) {
        const StartParse parse = parseStartOptions(c.words, c.runOnly);
        EXPECT_EQ(startRunsEventLoop(parse.settings), c.window) << (c.words.empty() ? "(none)" : c.words.back());
    }
}

}  // namespace
}  // namespace qel
