#include "editor/savedview.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/blocktoken.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "toolkit/view.h"

namespace qel {

namespace {

// A description longer than this is taken as a damaged count.
constexpr std::int32_t descriptionLineLimit = 100000;

// After a block's opening in remembered text: when it is a description whose lines were
// kept as they stand, the end of its last line (its closing follows), else nil.
const char* keptLinesEnd(const char* p) {
    const std::size_t keyLength = countedLinesKey.size();
    if (std::strncmp(p, countedLinesKey.data(), keyLength) != 0 || (p[keyLength] != ' ' && p[keyLength] != '\t'))
        return nullptr;
    // Its first line holds numbers only, the count first.
    const char* numbers = p + keyLength;
    const char* end = std::strchr(numbers, '\n');
    if (!end || numbers + std::strspn(numbers, " \t0123456789") != end) return nullptr;
    char* digitsEnd = nullptr;
    const long count = std::strtol(numbers, &digitsEnd, 10);
    if (digitsEnd == numbers) return nullptr;
    for (long i = 0; i < count && end; ++i) end = std::strchr(end + 1, '\n');
    return end ? end + 1 : nullptr;
}

// Remembered text keeps a block's structure but not its indentation. Written back in the
// layout the writer gives blocks at that level (each sub-block on a line of its own, a
// block holding sub-blocks closed on a line of its own), it reads and writes unchanged.
void putRemembered(Stream* writer, const char* text, int level) {
    std::vector<bool> holdsBlocks;
    auto depth = [&] { return static_cast<std::int16_t>(level + static_cast<int>(holdsBlocks.size())); };
    // A word or a text first in the block would otherwise run on from its key.
    if (*text && *text != '(' && *text != '\n' && *text != ' ') writer->writeDataLength(" ", 1);
    for (const char* p = text; *p; ++p) {
        if (*p == '"') {
            const char* end = p + 1;
            bool loneEscape = false;
            while (*end && *end != '"') {
                loneEscape = end[0] == '\\' && !end[1];
                end += end[0] == '\\' && end[1] ? 2 : 1;
            }
            writer->writeDataLength(p, static_cast<int>(end - p) + (*end ? 1 : 0));
            // A text cut short (by a NUL byte inside it) would take the block's closing and
            // what follows it: it is closed.
            if (!*end) writer->writeDataLength(loneEscape ? "\\\"" : "\"", loneEscape ? 2 : 1);
            p = *end ? end : end - 1;
        } else if (*p == '\n' && p[1] == '(') {
            writer->newLine()->indent(depth());
        } else if (*p == '(') {
            if (!holdsBlocks.empty()) holdsBlocks.back() = true;
            holdsBlocks.push_back(false);
            writer->putOpenParen();
            if (const char* end = keptLinesEnd(p + 1)) {
                writer->writeDataLength(p + 1, static_cast<int>(end - p) - 1);
                p = end - 1;
            }
        } else if (*p == ')' && !holdsBlocks.empty()) {
            const bool onItsOwnLine = holdsBlocks.back();
            holdsBlocks.pop_back();
            if (onItsOwnLine) writer->newLine()->indent(depth());
            writer->putCloseParen();
        } else {
            writer->writeDataLength(p, 1);
        }
    }
    writer->newLine();
}

}  // namespace

void putViewBlock(Stream* writer, int level, const char* key, View* v, const char* info) {
    if (!v && !info) return;
    const auto at = static_cast<std::int16_t>(level);
    writer->atPutName(at, key);
    if (v) {
        writer->newLine();
        v->saveToLevel(writer, level + 1);
    } else {
        putRemembered(writer, info, level + 1);
    }
    writer->closeBlockAt(at);
}

void rememberBlockInto(char*& field, Stream* reader) {
    // An older description's lines are indented by a count of their own: kept as they stand.
    char* text = reader->rememberBlockKeepingLines();
    sc_free(field);
    field = text;
}

StrArray* readSavedDescription(Object* owner, Stream* reader) {
    const std::int32_t count = reader->nextInt32(), skip = reader->nextInt32();
    if (count < 0 || count > descriptionLineLimit || skip < 0) {
        owner->cautionWithIntWithInt("Object description with %d lines from column %d dropped", count, skip);
        return nullptr;
    }
    // The count's line ends before the first text line.
    if (reader->peekAhead() == '\n') reader->readLine();
    Owned<StrArray> lines(StrArray::new_());
    for (std::int32_t i = 0; i < count; ++i) {
        const char* line = reader->readLine();
        // A count beyond the block's lines stops at its closing instead of reading on.
        if (!line) break;
        if (isClosingLine(line)) {
            reader->unGetChar(')');
            break;
        }
        const std::size_t len = std::strlen(line);
        lines->addStr(line + std::min<std::size_t>(len, static_cast<std::size_t>(skip)));
    }
    return lines.release();
}

}  // namespace qel
