/*
 * Edits a text held as an array of separately allocated lines, and loads it from a string or a
 * file. Insertions raise maxWidth_ directly, while removals scan all lines again only if the line
 * touched was at least that wide. Both ways of loading split at newlines and call changed() once,
 * after the last line is in place. Offsets and widths count bytes.
 */
#include "runtime/editmodel.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/scmemory.h"
#include "runtime/scopedfile.h"
#include "runtime/sctext.h"
#include "runtime/textlength.h"

namespace qel {

QEL_DEFINE_CLASS(EditModel, "c",
                 QEL_METHOD("at:offset:insert:", &EditModel::atOffsetInsert),
                 QEL_METHOD("at:offset:insertChar:", &EditModel::atOffsetInsertChar),
                 QEL_METHOD("at:clearAfter:", &EditModel::atClearAfter),
                 QEL_METHOD("at:insert:", &EditModel::atInsert),
                 QEL_METHOD("deleteAt:", &EditModel::deleteAt),
                 QEL_METHOD("deleteCharAt:offset:", &EditModel::deleteCharAtOffset),
                 QEL_METHOD("modified", &EditModel::modified),
                 QEL_METHOD("readFromStr:", &EditModel::readFromStr),
                 QEL_METHOD("readFrom:insertAtLine:", &EditModel::readFromInsertAtLine),
                 QEL_METHOD("computeMaxWidth", &EditModel::computeMaxWidth));

namespace {

struct TextFree {
    void operator()(char* text) const { sc_free(text); }
};
using OwnedText = std::unique_ptr<char, TextFree>;

// The whole file; an open failure raises the translated errno in the model's name.
OwnedText readWholeFile(const EditModel* model, const char* path) {
    const ScopedFile file(std::fopen(path, "r"));
    if (!file) model->errorNumber(errErrnoToNumber(errno));
    std::size_t size = 0;
    std::size_t room = 4096;
    OwnedText contents(static_cast<char*>(sc_malloc(room)));
    std::size_t got;
    // One byte is always held back for the terminator. The first read takes up to 4095 bytes; when
    // they fill up, room becomes 8192, so fread is never asked for 0 bytes and a 0 means there is
    // no more.
    while ((got = std::fread(contents.get() + size, 1, room - 1 - size, file.get())) > 0) {
        size += got;
        // release() gives up the old block first, as otherwise reset() would free what sc_realloc
        // had already taken over.
        if (size == room - 1) contents.reset(static_cast<char*>(sc_realloc(contents.release(), room *= 2)));
    }
    contents.get()[size] = '\0';
    return contents;
}

}  // namespace

EditModel* EditModel::atOffsetInsert(int line, int offset, const char* text) {
    // The line just past the last one is allowed and is appended empty.
    checkIndex(line, count_);
    if (line == count_) addStr("");
    // Taken only after addStr(), which may move the array.
    char*& slot = texts_[line];
    if (!slot) {
        slot = sc_strdup(text);
    } else {
        const int length = textLength(slot);
        // Offsets outside the line go to its nearest end. Inserting "XY" at 2 in "abcd" gives
        // "abXYcd", and at 9 "abcdXY".
        const int at = std::clamp(offset, 0, length);
        const int added = textLength(text);
        auto* joined = static_cast<char*>(sc_malloc(static_cast<std::size_t>(length + added) + 1));
        std::memcpy(joined, slot, static_cast<std::size_t>(at));
        if (added > 0) std::memcpy(joined + at, text, static_cast<std::size_t>(added));
        std::memcpy(joined + at + added, slot + at, static_cast<std::size_t>(length - at) + 1);
        // Freed only after the copying, so the text may itself come from a line of this model.
        sc_free(slot);
        slot = joined;
    }
    maxWidth_ = std::max(maxWidth_, textLength(slot));
    modified_ = true;
    return this;
}

EditModel* EditModel::atOffsetInsertChar(int line, int offset, char character) {
    const char text[2] = {character, '\0'};
    return atOffsetInsert(line, offset, text);
}

EditModel* EditModel::atClearAfter(int line, int n) {
    checkIndex(line, count_ - 1);
    char* text = texts_[line];
    if (!text) return this;
    const int length = textLength(text);
    if (n < 0)
        text[0] = '\0';
    else if (n < length)
        text[n] = '\0';
    // Compares the length before the cut, since only a line that was the widest can lower the
    // maximum.
    if (length >= maxWidth_) computeMaxWidth();
    return this;
}

EditModel* EditModel::atInsert(int line, const char* text) {
    checkIndex(line, count_);
    growForAdd();
    // Copies from the end because the ranges overlap; growForAdd() must have made room for one
    // more slot.
    std::copy_backward(texts_ + line, texts_ + count_, texts_ + count_ + 1);
    texts_[line] = sc_strdup(text);
    ++count_;
    maxWidth_ = std::max(maxWidth_, textLength(texts_[line]));
    return this;
}

EditModel* EditModel::deleteAt(int line) {
    checkIndex(line, count_ - 1);
    const int length = textLength(texts_[line]);
    sc_free(texts_[line]);
    std::copy(texts_ + line + 1, texts_ + count_, texts_ + line);
    // The last slot still repeats the pointer now one place lower, so it is cleared.
    texts_[--count_] = nullptr;
    if (length >= maxWidth_) computeMaxWidth();
    return this;
}

EditModel* EditModel::deleteCharAtOffset(int line, int offset) {
    checkIndex(line, count_ - 1);
    char* text = texts_[line];
    if (!text) return this;
    const int length = textLength(text);
    if (offset >= 0 && offset < length) {
        // At least one byte goes and never the terminator, whatever sc_charlen answers. A two-byte
        // character at 1 in a four-byte line leaves two bytes to move, the last one and the
        // terminator.
        const int width = std::clamp(sc_charlen(text, offset), 1, length - offset);
        std::memmove(text + offset, text + offset + width, static_cast<std::size_t>(length - offset - width) + 1);
    } else if (offset >= length && line + 1 < count_) {
        // Deleting at the end of a line joins the next one to it: "ab" and "cd" become "abcd". The
        // insertion copies the text before deleteAt() frees it, and it replaces this line's block,
        // so the local text pointer must not be used afterwards.
        atOffsetInsert(line, length, texts_[line + 1]);
        deleteAt(line + 1);
    }
    if (length >= maxWidth_) computeMaxWidth();
    return this;
}

// The file is read completely before readFromStr() clears the model, so a failed open leaves the
// old lines in place.
EditModel* EditModel::readFrom(const char* path) { return readFromStr(readWholeFile(this, path).get()); }

EditModel* EditModel::readFromStr(const char* text) {
    clear();
    const int length = textLength(text);
    // A first guess of one line per 30 bytes: 900 bytes reserve 30 lines.
    capacity(length / 30);
    for (const char* p = text; p && *p;) {
        const char* end = std::strchr(p, '\n');
        const int n = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
        addStrLength(p, n);
        // Steps over the newline if there was one. "a\n\nb\n" gives "a", an empty line and "b";
        // the final newline adds no further line.
        p += n + (end ? 1 : 0);
    }
    modified_ = false;
    changed();
    return this;
}

EditModel* EditModel::readFromInsertAtLine(const char* path, int line) {
    const OwnedText contents = readWholeFile(this, path);
    for (char* p = contents.get(); *p; ++line) {
        char* end = std::strchr(p, '\n');
        // Ends the line inside the buffer, which this method owns, so that atInsert() can take p
        // as a string of its own.
        if (end) *end = '\0';
        atInsert(line, p);
        p = end ? end + 1 : p + std::strlen(p);
    }
    modified_ = true;
    changed();
    return this;
}

EditModel* EditModel::computeMaxWidth() {
    maxWidth_ = 0;
    for (int i = 0; i < count_; ++i) maxWidth_ = std::max(maxWidth_, textLength(texts_[i]));
    return this;
}

}  // namespace qel
