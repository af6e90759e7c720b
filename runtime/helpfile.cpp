/*
 * Splits a help text into nodes, one for each topic, and answers lookups by position or by name.
 * open() empties the object, finds the file through helpOpenFile and hands the stream to
 * readTopics, which fills nodes_ and width_. The nodes belong to the HelpFile: clear() frees them,
 * so a pointer got from nodeAt() or nodeNamed() is good only until the next clear() or open(). A
 * null nodes_ counts as size 0.
 */
#include "runtime/helpfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/helpnode.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/scopedfile.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"
#include "runtime/textis.h"

namespace qel {

// The letters of "@i*" stand in the order of the private fields nodes_, width_ and name_, so a
// change to those fields has to be matched here. The casts choose between the two overloads of
// name.
QEL_DEFINE_CLASS(HelpFile, "@i*",
                 QEL_METHOD("open:", &HelpFile::open),
                 QEL_METHOD("nodeNamed:", &HelpFile::nodeNamed),
                 QEL_METHOD("offsetOfTopic:", &HelpFile::offsetOfTopic),
                 QEL_METHOD("size", &HelpFile::size),
                 QEL_METHOD("numberOfNodes", &HelpFile::numberOfNodes),
                 QEL_METHOD("helpNodeAt:", &HelpFile::helpNodeAt),
                 QEL_METHOD("nodeAt:", &HelpFile::nodeAt),
                 QEL_METHOD("helpNameAt:", &HelpFile::helpNameAt),
                 QEL_METHOD("strAt:", &HelpFile::strAt),
                 QEL_METHOD("hasSubTopics", &HelpFile::hasSubTopics),
                 QEL_METHOD("maxWidth", &HelpFile::maxWidth),
                 QEL_METHOD("name", static_cast<const char* (HelpFile::*)() const>(&HelpFile::name)),
                 QEL_METHOD("name:", static_cast<HelpFile* (HelpFile::*)(const char*)>(&HelpFile::name)),
                 QEL_METHOD("defaultViewName", &HelpFile::defaultViewName),
                 QEL_METHOD("clear", &HelpFile::clear));

namespace {

// The buffer that getline grows; freed however the reading ends.
struct LineBuffer {
    // Null text and zero room let the first getline allocate the block; later calls enlarge it for
    // longer lines.
    char* text = nullptr;
    std::size_t room = 0;
    ~LineBuffer() { std::free(text); }
};

const char* skipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// END, optional blanks and tabs, then HELP.
bool endsTopic(const char* line) { return textStartsWith(line, "END") && textStartsWith(skipBlanks(line + 3), "HELP"); }

// The name after HELP: a quoted text up to its closing quote, or the rest of the line.
char* topicName(const char* line) {
    const char* p = skipBlanks(line + 4);
    // For HELP "a b" x the name is a b: p stands after the opening quote and end - p is 3. Without
    // a closing quote the name runs to the line end.
    if (*p == '"') {
        ++p;
        const char* close = std::strchr(p, '"');
        const char* end = close ? close : p + std::strcspn(p, "\r\n");
        return sc_strkeepsub(sc_strdup(p), 0, static_cast<int>(end - p));
    }
    // Blanks inside and after an unquoted name stay part of it.
    return sc_strkeepsub(sc_strdup(p), 0, static_cast<int>(std::strcspn(p, "\r\n")));
}

// A directory opens for reading on Linux but holds no lines: it counts as unreadable.
std::FILE* openRegular(const char* path) {
    std::FILE* file = path ? std::fopen(path, "re") : nullptr;
    struct stat st {};
    if (file && ::fstat(::fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

}  // namespace

std::FILE* helpOpenFile(const Object* reader, const char* path, char** opened) {
    OwnedBlock<char> tried(sc_abspath(path));
    std::FILE* file = openRegular(tried.get());
    if (!file) {
        tried.reset(sc_installpath(path, installDriverHelp));
        file = openRegular(tried.get());
    }
    // The error carries the path as the caller gave it, not the expanded forms. As it raises,
    // *opened stays unset and tried frees its text.
    if (!file) reader->errorNumberWithStr(703, path);
    *opened = tried.release();
    return file;
}

HelpFile* HelpFile::open(const char* path) {
    clear();
    nodes_ = Collection::new_();
    // A name set beforehand survives, which HelpIndex::helpNodeAt relies on to name the file by
    // its topic. clear() leaves name_ alone too, so a second open() keeps the first name.
    if (!name_) name(path);
    width_ = 0;
    char* openedPath = nullptr;
    ScopedFile file(helpOpenFile(this, path, &openedPath));
    OwnedBlock<char> opened(openedPath);
    readTopics(file.get(), opened.get());
    return this;
}

// The state is topic: null between topics, else the node being filled. Inside a topic only the END
// HELP line is special, so a further HELP line there is plain text, and a topic left open runs to
// the end of the file.
void HelpFile::readTopics(std::FILE* file, const char* opened) {
    HelpNode* topic = nullptr;
    bool sawHelp = false;
    LineBuffer line;
    while (::getline(&line.text, &line.room, file) >= 0) {
        const char* raw = line.text;
        if (topic) {
            if (endsTopic(raw))
                topic = nullptr;
            else
                topic->addStr(raw);
        } else if (textStartsWith(raw, "HELP")) {
            sawHelp = true;
            OwnedBlock<char> name(topicName(raw));
            Owned<HelpNode> made(HelpNode::new_());
            // An empty name is not stored: the node's name stays null and offsetOfTopic passes
            // over it.
            if (*name) made->name(name.get());
            nodes_->add(made.get());
            // From here the collection owns the node and topic only borrows it.
            topic = made.release();
            width_ = std::max(width_, static_cast<int>(sc_strlen(name.get())));
        }
    }
    // Without a HELP line the stream is already used up, so the file is read again by its path,
    // and the width comes from that node instead of from topic names.
    if (sawHelp) return;
    Owned<HelpNode> made(HelpNode::new_());
    nodes_->add(made.get());
    HelpNode* whole = made.release();
    whole->readFrom(opened);
    width_ = whole->maxWidth();
}

// An unknown topic gives null, not the range error of nodeAt().
HelpNode* HelpFile::nodeNamed(const char* text) const {
    const int i = offsetOfTopic(text);
    return i < 0 ? nullptr : nodeAt(i);
}

int HelpFile::offsetOfTopic(const char* text) const {
    if (!text) return -1;
    for (int i = 0; i < size(); ++i) {
        // The match is exact to the byte, and the first of several equal names wins.
        const char* topic = static_cast<HelpNode*>(nodes_->at(i))->name();
        if (topic && std::strcmp(topic, text) == 0) return i;
    }
    return -1;
}

int HelpFile::size() const { return nodes_ ? nodes_->size() : 0; }

HelpNode* HelpFile::nodeAt(int i) const {
    // An empty file reports the range 0 to -1.
    if (i < 0 || i >= size()) errorNumberWithIntWithIntWithInt(401, i, 0, size() - 1);
    return static_cast<HelpNode*>(nodes_->at(i));
}

const char* HelpFile::helpNameAt(int i) const { return nodeAt(i)->name(); }

const char* HelpFile::name() const { return name_ ? name_ : DepObject::name(); }

HelpFile* HelpFile::name(const char* text) {
    name_ = sc_strassign(name_, text);
    return this;
}

HelpFile* HelpFile::clear() {
    // The nodes go before the collection that lists them. width_ is left as it was; open() resets
    // it.
    if (nodes_) {
        nodes_->freeContents();
        nodes_ = static_cast<Collection*>(nodes_->free());
    }
    return this;
}

// Built afresh: a field-by-field copy would share the nodes and the name.
Object* HelpFile::copy() const {
    Owned<HelpFile> twin(new_());
    twin->name(name_);
    twin->nodes_ = Collection::new_();
    for (int i = 0; i < size(); ++i) {
        // Released only after add() has returned, so that an error raised there still frees the
        // copied node.
        Owned<Object> node(nodes_->at(i)->copy());
        twin->nodes_->add(node.get());
        node.release();
    }
    twin->width_ = width_;
    return twin.release();
}

Object* HelpFile::free() {
    clear();
    name_ = static_cast<char*>(sc_free(name_));
    return DepObject::free();
}

}  // namespace qel
