/*
 * Keeps a table of topics with the file that holds each, and opens those files only when asked.
 * open() parses the index line by line and passes each pair to addEntry(), which makes room
 * through capacity(). Slot i of topics_, fileNames_ and nodes_ describes one entry, and the first
 * count_ of capacity_ slots are in use. A null in nodes_ marks a file not opened yet; nodeAt()
 * fills it, and the index then owns that file until clear(), free() or a shrinking capacity().
 */
#include "runtime/helpindex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/helpfile.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/scopedfile.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"

namespace qel {

// The letters follow the private fields in order: three pointers to arrays, the two counts, name_
// and width_.
QEL_DEFINE_CLASS(HelpIndex, "^^^ii*i",
                 QEL_METHOD("open:", &HelpIndex::open),
                 QEL_METHOD("name", static_cast<const char* (HelpIndex::*)() const>(&HelpIndex::name)),
                 QEL_METHOD("name:", static_cast<HelpIndex* (HelpIndex::*)(const char*)>(&HelpIndex::name)),
                 QEL_METHOD("size", &HelpIndex::size),
                 QEL_METHOD("numberOfNodes", &HelpIndex::numberOfNodes),
                 QEL_METHOD("capacity", static_cast<int (HelpIndex::*)() const>(&HelpIndex::capacity)),
                 QEL_METHOD("capacity:", static_cast<HelpIndex* (HelpIndex::*)(int)>(&HelpIndex::capacity)),
                 QEL_METHOD("topicAt:", &HelpIndex::topicAt),
                 QEL_METHOD("helpNameAt:", &HelpIndex::helpNameAt),
                 QEL_METHOD("strAt:", &HelpIndex::strAt),
                 QEL_METHOD("fileNameAt:", &HelpIndex::fileNameAt),
                 QEL_METHOD("offsetOfTopic:", &HelpIndex::offsetOfTopic),
                 QEL_METHOD("nodeAt:", &HelpIndex::nodeAt),
                 QEL_METHOD("nodeNamed:", &HelpIndex::nodeNamed),
                 QEL_METHOD("helpNodeAt:", &HelpIndex::helpNodeAt),
                 QEL_METHOD("hasSubTopics", &HelpIndex::hasSubTopics),
                 QEL_METHOD("maxWidth", &HelpIndex::maxWidth),
                 QEL_METHOD("defaultViewName", &HelpIndex::defaultViewName),
                 QEL_METHOD("clear", &HelpIndex::clear));

namespace {

// Longest line one read takes, line feed included.
constexpr int indexLineSize = 1000;

const char* skipIndexBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// A quoted text up to its closing quote, or a word ending at a blank, tab or line end.
std::string field(const char*& p) {
    // p is the caller's own cursor and ends after the field, so a second call reads the next one.
    // From "two words" a.hlp the first call takes two words and leaves p at the blank before
    // a.hlp.
    p = skipIndexBlanks(p);
    if (*p == '"') {
        const char* start = ++p;
        while (*p && *p != '"' && *p != '\n') ++p;
        std::string text(start, p);
        // An unclosed quote leaves p at the line end, which makes the next field empty.
        if (*p == '"') ++p;
        return text;
    }
    const char* start = p;
    p += std::strcspn(p, " \t\r\n");
    return std::string(start, p);
}

}  // namespace

HelpIndex* HelpIndex::open(const char* path) {
    clear();
    if (!name_) name(path);
    char* openedPath = nullptr;
    ScopedFile file(helpOpenFile(this, path, &openedPath));
    OwnedBlock<char> opened(openedPath);
    // The index file's directory without its final separator: names are joined with "/".
    std::string directory;
    if (const char* sep = sc_lastsep(opened.get())) directory.assign(static_cast<const char*>(opened.get()), sep);
    char line[indexLineSize];
    while (std::fgets(line, sizeof line, file.get())) {
        const char* p = line;
        const std::string topic = field(p);
        const std::string fileName = field(p);
        // Widths count the bytes as written in the index, before the directory is put in front.
        width_ = std::max({width_, static_cast<int>(topic.size()), static_cast<int>(fileName.size())});
        // The separator is looked for again because an empty directory is ambiguous: for an index
        // at /index it is empty, yet a.hlp must become /a.hlp. With no separator the name stands
        // alone.
        const std::string full = sc_lastsep(opened.get()) ? directory + "/" + fileName : fileName;
        addEntry(topic.c_str(), sc_strdup(full.c_str()));
    }
    return this;
}

// Takes over fileName at once but copies topic. Both stay held while capacity() may raise, and are
// released only when their slots exist.
void HelpIndex::addEntry(const char* topic, char* fileName) {
    OwnedBlock<char> held(fileName);
    OwnedBlock<char> topicCopy(sc_strdup(topic));
    // Room grows 0, 10, 20, 40 and so on.
    if (count_ == capacity_) capacity(std::max(2 * capacity_, 10));
    topics_[count_] = topicCopy.release();
    fileNames_[count_] = held.release();
    nodes_[count_] = nullptr;
    ++count_;
}

const char* HelpIndex::name() const { return name_ ? name_ : DepObject::name(); }

HelpIndex* HelpIndex::name(const char* text) {
    name_ = sc_strassign(name_, text);
    return this;
}

// Going below count_ drops the entries past the end: with 7 entries and n of 5, slots 5 and 6 are
// freed and count_ becomes 5. A negative n acts as 0.
HelpIndex* HelpIndex::capacity(int n) {
    n = std::max(n, 0);
    for (int i = n; i < count_; ++i) {
        topics_[i] = static_cast<char*>(sc_free(topics_[i]));
        fileNames_[i] = static_cast<char*>(sc_free(fileNames_[i]));
        if (nodes_[i]) nodes_[i] = static_cast<HelpFile*>(nodes_[i]->free());
    }
    // Lowered before the arrays shrink, so that clear() never visits a slot that is gone.
    count_ = std::min(count_, n);
    const auto bytes = static_cast<std::size_t>(n) * sizeof(void*);
    topics_ = static_cast<char**>(sc_realloc(topics_, bytes));
    fileNames_ = static_cast<char**>(sc_realloc(fileNames_, bytes));
    nodes_ = static_cast<HelpFile**>(sc_realloc(nodes_, bytes));
    // New slots start out null. The loop needs the old capacity_, which is why that is set last.
    for (int i = capacity_; i < n; ++i) {
        topics_[i] = nullptr;
        fileNames_[i] = nullptr;
        nodes_[i] = nullptr;
    }
    capacity_ = n;
    return this;
}

void HelpIndex::checkIndex(int i) const {
    if (i < 0 || i >= count_) errorNumberWithIntWithIntWithInt(401, i, 0, count_ - 1);
}

const char* HelpIndex::topicAt(int i) const {
    checkIndex(i);
    return topics_[i];
}

const char* HelpIndex::fileNameAt(int i) const {
    checkIndex(i);
    return fileNames_[i];
}

int HelpIndex::offsetOfTopic(const char* text) const {
    if (!text) return -1;
    // When a topic is listed twice, the first entry is found.
    for (int i = 0; i < count_; ++i)
        if (sc_strcmp(topics_[i], text) == 0) return i;
    return -1;
}

HelpFile* HelpIndex::nodeAt(int i) {
    checkIndex(i);
    // Stored only once the file has opened: after an error the slot is still null and the next
    // call tries again.
    if (!nodes_[i]) nodes_[i] = helpNodeAt(i);
    return nodes_[i];
}

// An unknown topic arrives as -1 and raises 401, where HelpFile::nodeNamed returns null.
HelpFile* HelpIndex::nodeNamed(const char* text) { return nodeAt(offsetOfTopic(text)); }

HelpFile* HelpIndex::helpNodeAt(int i) const {
    checkIndex(i);
    Owned<HelpFile> file(HelpFile::new_());
    // Must come before open(), which takes the path as the name when none is set.
    file->name(topics_[i]);
    file->open(fileNames_[i]);
    return file.release();
}

// Empties the slots but keeps the arrays, capacity_ and name_, so the next open() fills the same
// room.
HelpIndex* HelpIndex::clear() {
    for (int i = 0; i < count_; ++i) {
        topics_[i] = static_cast<char*>(sc_free(topics_[i]));
        fileNames_[i] = static_cast<char*>(sc_free(fileNames_[i]));
        if (nodes_[i]) nodes_[i] = static_cast<HelpFile*>(nodes_[i]->free());
    }
    count_ = 0;
    width_ = 0;
    return this;
}

// Built afresh from the entries; the help files are opened again on demand.
Object* HelpIndex::copy() const {
    Owned<HelpIndex> twin(new_());
    twin->name(name_);
    // addEntry() owns the duplicated file name and leaves the node null. It does not touch width_,
    // hence the assignment after the loop.
    for (int i = 0; i < count_; ++i) twin->addEntry(topics_[i], sc_strdup(fileNames_[i]));
    twin->width_ = width_;
    return twin.release();
}

Object* HelpIndex::free() {
    // Has to run first, as it walks the arrays freed next.
    clear();
    topics_ = static_cast<char**>(sc_free(topics_));
    fileNames_ = static_cast<char**>(sc_free(fileNames_));
    nodes_ = static_cast<HelpFile**>(sc_free(nodes_));
    name_ = static_cast<char*>(sc_free(name_));
    return DepObject::free();
}

}  // namespace qel
