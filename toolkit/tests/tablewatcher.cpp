/*
 * Takes snapshots of a colour or font table at the moment it asks for an update, so that a test
 * can check the whole sequence afterwards. The table pointers must be set before the first update
 * arrives. The helpers below let tests save to and read from plain strings through memory streams.
 */
#include "toolkit/tests/tablewatcher.h"

#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/msgruntime.h"
#include "runtime/sctext.h"
#include "toolkit/colortable.h"
#include "toolkit/fonttable.h"

namespace qel {

QEL_DEFINE_CLASS(TableWatcher, nullptr, QEL_METHOD("updateHwColorTable", &TableWatcher::updateHwColorTable),
                 QEL_METHOD("updateHwFontTable", &TableWatcher::updateHwFontTable),
                 QEL_METHOD("updateHwFontTableAndRepaint", &TableWatcher::updateHwFontTableAndRepaint));
QEL_DEFINE_CLASS(ListingSink, nullptr, QEL_METHOD("print:", &ListingSink::print));

void TableWatcher::updateHwColorTable() {
    ColorUpdate u{{}, {}, colors->repaintNeeded()};
    // A negative index ends the chain, so an empty list leaves an empty vector.
    for (int i = colors->colorList(ColorTable::installedList); i >= 0; i = colors->colorAt(i)->next())
        u.installed.push_back(i);
    for (int i = colors->colorList(ColorTable::pendingList); i >= 0; i = colors->colorAt(i)->next())
        u.pending.push_back(i);
    colorUpdates.push_back(u);
}

void TableWatcher::recordFonts(bool repaint) {
    FontUpdate u{{}, repaint};
    for (int i = 0; i < fonts->size(); ++i)
        if (fonts->fontAt(i)->dirty()) u.dirty.push_back(i);
    fontUpdates.push_back(u);
}

ScopedCautionRecorder::ScopedCautionRecorder() : previous_(errorState.errorReporter) { errorState.errorReporter = this; }

// Recorders that overlap must be destroyed in reverse order of creation, since each puts back the
// reporter it found.
ScopedCautionRecorder::~ScopedCautionRecorder() { errorState.errorReporter = previous_; }

void ScopedCautionRecorder::reportCautionIn(const char* text, Object*) { cautions.emplace_back(text); }

std::string savedText(const std::function<void(Stream*)>& save) {
    struct Owned {
        MemStream* stream;
        ~Owned() { stream->free(); }
    } writer{MemStream::new_()};
    save(writer.stream);
    // The result string is built before writer is destroyed, so the buffer is copied while its
    // stream still exists.
    return writer.stream->readBuffer() ? writer.stream->readBuffer() : "";
}

void readBlock(Object* table, const char* key, const std::string& body) {
    TextReader reader("(" + std::string(key) + "\n" + body + ")\n");
    // Taking the key first leaves the stream at the body. A mismatch returns from this helper
    // only; the calling test goes on.
    ASSERT_STREQ(reader->nextKey(), key);
    msgSend(table, "getFrom:", reinterpret_cast<Word>(reader.get()));
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    // Text after the last line break is dropped: "a\nb" gives only "a".
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

TextReader::TextReader(const std::string& text)
    : stream_(MemStream::new_()->readFromMemory(sc_strdup(text.c_str()))) {}

TextReader::~TextReader() { stream_->free(); }

}  // namespace qel
