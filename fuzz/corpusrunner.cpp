// Runs the fuzz target named first over every file of the folders or files given: the
// regression test of its seed corpus and of the inputs that once made it fail.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzztargets.h"

namespace {

const FuzzTarget* findTarget(const char* name) {
    for (const FuzzTarget* t = fuzzTargets; t->name; ++t)
        if (std::strcmp(t->name, name) == 0) return t;
    return nullptr;
}

void runOne(const FuzzTarget& target, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    const FuzzTarget* target = argc > 1 ? findTarget(argv[1]) : nullptr;
    if (!target) {
        std::fprintf(stderr, "usage: fuzz_corpus TARGET PATH...; targets:");
        for (const FuzzTarget* t = fuzzTargets; t->name; ++t) std::fprintf(stderr, " %s", t->name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int runs = 0;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path arg = argv[i];
        if (!std::filesystem::is_directory(arg)) {
            runOne(*target, arg);
            ++runs;
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
            if (!entry.is_regular_file()) continue;
            runOne(*target, entry.path());
            ++runs;
        }
    }
    std::printf("%d inputs ran\n", runs);
    return runs > 0 ? 0 : 1;
}
