#include "model/findengine.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"

namespace qel {

namespace {

// The first occurrence of needle in text; -1 for none. Folded compares through the
// upper-case mapping without copying either text.
std::int32_t firstOccurrence(const char* text, std::size_t textLength, const std::string& needle, bool folded) {
    const std::size_t n = needle.size();
    if (n == 0) return 0;
    if (n > textLength) return -1;
    if (!folded) {
        const void* at = memmem(text, textLength, needle.data(), n);
        return at ? static_cast<std::int32_t>(static_cast<const char*>(at) - text) : -1;
    }
    const int first = std::toupper(static_cast<unsigned char>(needle[0]));
    for (std::size_t i = 0; i + n <= textLength; ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != first) continue;
        std::size_t k = 1;
        while (k < n && std::toupper(static_cast<unsigned char>(text[i + k])) ==
                            std::toupper(static_cast<unsigned char>(needle[k])))
            ++k;
        if (k == n) return static_cast<std::int32_t>(i);
    }
    return -1;
}

}  // namespace

FindEngine::FindEngine() : kinds_(IPFiler::numKinds + 1, 0) {}

void FindEngine::allObjectsSearch(bool on) { kinds_.assign(kinds_.size(), on ? 1 : 0); }

void FindEngine::objectsToSearch(const std::vector<std::string>& kindNames) {
    for (const std::string& name : kindNames) {
        const int row = IPFiler::indexOfOriginalName(name.c_str());
        if (row >= 0 && row < IPFiler::numKinds) kinds_[std::size_t(row)] = 1;
    }
}

bool FindEngine::searchesKindRow(int row) const {
    return kinds_[row >= 0 && row < IPFiler::numKinds ? std::size_t(row) : kinds_.size() - 1] != 0;
}

bool FindEngine::shouldSearchObject(NPortDevice* object) {
    hitRecorded_ = false;
    current_ = object;
    return searchesKindRow(object->devTypeIndex());
}

std::int32_t FindEngine::matchOffset(const FindSpec& request, const char* text) {
    if (!text) return -1;
    const std::size_t length = std::strlen(text);
    const std::int32_t at = firstOccurrence(text, length, request.text, request.caseMode != FindSpec::matchCase);
    if (at < 0) return -1;
    switch (request.matchMode) {
        case FindSpec::exactlyMatch:
            // The whole text and nothing more: a text that merely begins so is no match.
            return at == 0 && length == request.text.size() ? at : -1;
        case FindSpec::beginWith:
            return at == 0 ? at : -1;
        case FindSpec::endWith:
            return std::int64_t(length) - at == request.length ? at : -1;
        default:
            return at;
    }
}

bool FindEngine::searchForStringMatchPostResults(const char* text, bool post) {
    if (alreadyHit(post)) return false;
    const std::int32_t at = matchOffset(*request_, text);
    if (at < 0) return false;
    if (post) {
        if (listener_) listener_->recordDataFrom(current_, text, at);
        hitRecorded_ = true;
    }
    return true;
}

bool FindEngine::searchLongPostResults(std::int32_t value, bool post) {
    if (alreadyHit(post)) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return searchForStringMatchPostResults(text, post);
}

bool FindEngine::searchDoublePostResults(double value, bool post) {
    if (alreadyHit(post)) return false;
    char text[40];
    std::snprintf(text, sizeof text, "%.16G", value);
    return searchForStringMatchPostResults(text, post);
}

bool FindEngine::searchCoordPostResults(std::int32_t x, std::int32_t y, bool post) {
    if (alreadyHit(post)) return false;
    char text[32];
    std::snprintf(text, sizeof text, "%ld, %ld", static_cast<long>(x), static_cast<long>(y));
    return searchForStringMatchPostResults(text, post);
}

void FindEngine::searchWritten(const std::function<void(Stream*)>& write) {
    Owned<MemStream> out(MemStream::new_());
    write(out.get());
    std::string text = out->readBuffer() ? out->readBuffer() : "";
    Owned<MemStream> in(MemStream::new_());
    in->readFromSharedMemory(text.data());
    // A name or value up to each block's bracket; the bracket is then stepped over.
    for (;;) {
        if (const char* word = in->nextString(1))
            searchStringPostResults(word, true);
        else if (in->getChar() < 0)
            break;
    }
}

}  // namespace qel
