#include "toolkit/tests/tablewatcher.h"

#include "runtime/errors.h"
#include "runtime/memstream.h"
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

CautionRecorder::CautionRecorder() : previous_(errorReporter) { errorReporter = this; }

CautionRecorder::~CautionRecorder() { errorReporter = previous_; }

void CautionRecorder::reportCautionIn(const char* text, Object*) { cautions.emplace_back(text); }

std::string savedText(const std::function<void(Stream*)>& save) {
    struct Owned {
        MemStream* stream;
        ~Owned() { stream->free(); }
    } writer{MemStream::new_()};
    save(writer.stream);
    return writer.stream->readBuffer() ? writer.stream->readBuffer() : "";
}

TextReader::TextReader(const std::string& text)
    : stream_(MemStream::new_()->readFromMemory(sc_strdup(text.c_str()))) {}

TextReader::~TextReader() { stream_->free(); }

}  // namespace qel
