// Fuzz target of what start-up reads from outside: the input is split at NUL bytes into
// the preferences file's text and then command-line words. The file must read without
// crashing or hanging (an error is allowed), and what is read must write and read back
// the same text; the words must parse in both editions.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/preferences.h"
#include "app/startoptions.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {
namespace {

const std::string& prefsFile() {
    static const std::string file = [] {
        std::string pattern = tempPattern("qelfuzz-prefs");
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::close(fd);
        return pattern;
    }();
    return file;
}

void removeFile() { std::remove(prefsFile().c_str()); }

std::string fileText() {
    std::string text;
    if (FILE* f = std::fopen(prefsFile().c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    static const bool cleanUp = (std::atexit(removeFile), true);
    (void)cleanUp;
    std::vector<std::string> pieces;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (;;) {
        const auto nul = input.find('\0');
        pieces.emplace_back(input.substr(0, nul));
        if (nul == std::string_view::npos) break;
        input.remove_prefix(nul + 1);
    }
    if (FILE* f = std::fopen(prefsFile().c_str(), "wb")) {
        std::fwrite(pieces[0].data(), 1, pieces[0].size(), f);
        std::fclose(f);
    }
    escGuard(
        [&] {
            writePreferences(prefsFile(), readPreferences(prefsFile()));
            const std::string written = fileText();
            writePreferences(prefsFile(), readPreferences(prefsFile()));
            if (fileText() != written) std::abort();
        },
        [](int) { errClear(); });
    const std::vector<std::string> words(pieces.begin() + 1, pieces.end());
    parseStartOptions(words, false);
    parseStartOptions(words, true);
    return 0;
}
