#include "model/keptviews.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "runtime/memstream.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/stream.h"

namespace qel {

namespace {

constexpr const char* windowKey = "contextCarrier";

std::unordered_map<const NPortDevice*, std::vector<KeptViewBlock>>& kept() {
    static std::unordered_map<const NPortDevice*, std::vector<KeptViewBlock>> blocks;
    return blocks;
}

// The inside of a kept edit-window block as a secured copy has it, which is what the
// window itself writes: it opens on its panel, and neither its work area nor its place
// on the screen goes into a run-only program.
std::string securedWindowText(const std::string& inside) {
    static const char* const leftOut[] = {"active",    "detail",           "wndOrigin",
                                          "wndState", "wndRestoredOrigin", "wndRestoredExtent"};
    std::string text = inside;
    Owned<MemStream> reader(static_cast<MemStream*>(MemStream::new_()));
    reader->readFromSharedMemory(text.data());
    std::string secured = "(active panel)";
    for (int from = reader->seekPosition(); const char* word = reader->nextKey(); from = reader->seekPosition()) {
        bool kept = true;
        for (const char* key : leftOut) kept = kept && std::strcmp(word, key) != 0;
        const std::size_t start = text.find('(', static_cast<std::size_t>(from));
        reader->findClosure();
        if (kept) secured += "\n" + text.substr(start, static_cast<std::size_t>(reader->seekPosition()) - start);
    }
    return secured;
}

}  // namespace

void keepViewBlock(const NPortDevice* object, std::string key, std::string inside) {
    // Blank space at either end is the layout of the file it came from; the writer lays
    // the block out again around the text inside.
    constexpr const char* blanks = " \t\r\n";
    const std::size_t first = inside.find_first_not_of(blanks);
    const std::size_t last = inside.find_last_not_of(blanks);
    kept()[object].push_back(
        {std::move(key), first == std::string::npos ? std::string() : inside.substr(first, last - first + 1)});
}

const std::vector<KeptViewBlock>& keptViewBlocks(const NPortDevice* object) {
    static const std::vector<KeptViewBlock> none;
    const auto found = kept().find(object);
    return found == kept().end() ? none : found->second;
}

void forgetViewBlocks(const NPortDevice* object) { kept().erase(object); }

void saveKeptViewBlocks(const NPortDevice* object, Object* window, Stream* writer, int level) {
    const auto at = static_cast<std::int16_t>(level);
    auto writeWindow = [&] {
        writer->atPutName(at, windowKey)->newLine();
        msgSend(window, "saveTo:level:", reinterpret_cast<Word>(writer), level + 1);
        writer->closeBlockAt(at);
        window = nullptr;
    };
    for (const KeptViewBlock& block : keptViewBlocks(object)) {
        if (window && block.key == windowKey) {
            writeWindow();
            continue;
        }
        const std::string inside =
            writer->securedSave() && block.key == windowKey ? securedWindowText(block.inside) : block.inside;
        writer->atPutName(at, block.key.c_str())->newLine();
        if (!inside.empty()) writer->indent(static_cast<std::int16_t>(level + 1))->putBlock(inside.c_str())->newLine();
        writer->closeBlockAt(at);
    }
    if (window) writeWindow();
}

}  // namespace qel
