#include "model/keptviews.h"

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "model/context.h"
#include "runtime/msgruntime.h"
#include "runtime/stream.h"

namespace qel {

namespace {

constexpr const char* windowKey = "contextCarrier";

std::unordered_map<const NPortDevice*, std::vector<KeptViewBlock>>& kept() {
    static std::unordered_map<const NPortDevice*, std::vector<KeptViewBlock>> blocks;
    return blocks;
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

void saveKeptViewBlocks(const NPortDevice* object, Stream* writer, int level) {
    const auto at = static_cast<std::int16_t>(level);
    // A context's edit window writes its own block, where the kept one stood or last.
    const auto* context = dynamic_cast<const Context*>(object);
    Object* window = context ? context->contextCarrier() : nullptr;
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
        writer->atPutName(at, block.key.c_str())->newLine();
        if (!block.inside.empty())
            writer->indent(static_cast<std::int16_t>(level + 1))->putBlock(block.inside.c_str())->newLine();
        writer->closeBlockAt(at);
    }
    if (window) writeWindow();
}

}  // namespace qel
