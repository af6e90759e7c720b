#include "model/findengine.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"

namespace qel {

namespace {

// Each byte itself: a case-sensitive match reads the text through it.
constexpr std::array<unsigned char, 256> sameBytes = [] {
    std::array<unsigned char, 256> bytes{};
    for (int c = 0; c < 256; ++c) bytes[std::size_t(c)] = static_cast<unsigned char>(c);
    return bytes;
}();

// Whether text begins with needle, each byte of both read through fold. The text's end
// stops the compare, so a needle holding a nul is never met.
[[gnu::always_inline]] inline bool startsWith(const char* text, const std::string& needle,
                                              const unsigned char* fold) {
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    const auto* w = reinterpret_cast<const unsigned char*>(needle.data());
    for (std::size_t k = 0; k < needle.size(); ++k)
        if (!t[k] || fold[t[k]] != fold[w[k]]) return false;
    return true;
}

// Where needle occurs first in the text of length bytes, through fold; -1 for none.
[[gnu::always_inline]] inline std::int32_t firstOccurrence(const char* text, std::size_t length,
                                                           const std::string& needle, const unsigned char* fold) {
    const std::size_t n = needle.size();
    if (n == 0) return 0;
    if (n > length) return -1;
    const unsigned char first = fold[static_cast<unsigned char>(needle[0])];
    for (std::size_t i = 0; i + n <= length; ++i)
        if (fold[static_cast<unsigned char>(text[i])] == first && startsWith(text + i, needle, fold))
            return static_cast<std::int32_t>(i);
    return -1;
}

// Where the request finds its text in text; -1 for none. Find tests every text of every
// object with it, so it is compiled into each caller.
[[gnu::always_inline]] inline std::int32_t matchOffsetIn(const FindSpec& request, const unsigned char* upper,
                                                    const char* text) {
    if (!text) return -1;
    const unsigned char* fold = request.caseMode != FindSpec::matchCase ? upper : sameBytes.data();
    switch (request.matchMode) {
        case FindSpec::exactlyMatch:
            // The whole text and nothing more: a text that merely begins so is no match.
            return startsWith(text, request.text, fold) && !text[request.text.size()] ? 0 : -1;
        case FindSpec::beginWith:
            // The first occurrence is at the start exactly when the start holds one.
            return startsWith(text, request.text, fold) ? 0 : -1;
        case FindSpec::endWith: {
            const std::size_t length = std::strlen(text);
            const std::int32_t at = firstOccurrence(text, length, request.text, fold);
            return at >= 0 && std::int64_t(length) - at == request.length ? at : -1;
        }
        default:
            return firstOccurrence(text, std::strlen(text), request.text, fold);
    }
}

// Every byte's upper-case letter under the current locale.
void readUpperCase(std::array<unsigned char, 256>& upper) {
    for (int c = 0; c < 256; ++c) upper[std::size_t(c)] = static_cast<unsigned char>(std::toupper(c));
}

// What a boolean is tested as.
constexpr char onText[] = "on";
constexpr char offText[] = "off";

// The characters a number's text is written with: "%ld", "%.16G" and "%ld, %ld" put
// digits, signs, a point, ", " and the letters of "E", "INF" and "NAN".
bool inNumberText(unsigned char c) {
    return (c >= '0' && c <= '9') || std::string_view("+-., EINFA").find(char(c)) != std::string_view::npos;
}

}  // namespace

FindEngine::FindEngine() : kinds_(IPFiler::numKinds + 1, 0) { readUpperCase(upper_); }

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
    std::array<unsigned char, 256> upper;
    readUpperCase(upper);
    return matchOffsetIn(request, upper.data(), text);
}

bool FindEngine::mayBeInNumber() const {
    const bool folded = request_->caseMode != FindSpec::matchCase;
    for (const char c : request_->text) {
        const auto u = static_cast<unsigned char>(c);
        if (!inNumberText(folded ? upper_[u] : u)) return false;
    }
    return true;
}

bool FindEngine::mayBeInBoolean() const {
    // A text longer than both is in neither: the usual long search text costs no match.
    if (request_->text.size() > std::strlen(offText)) return false;
    return matchOffsetIn(*request_, upper_.data(), onText) >= 0 || matchOffsetIn(*request_, upper_.data(), offText) >= 0;
}

bool FindEngine::searchForStringMatchPostResults(const char* text, bool post) {
    if (alreadyHit(post)) return false;
    const std::int32_t at = matchOffsetIn(*request_, upper_.data(), text);
    if (at < 0) return false;
    if (post) {
        if (listener_) listener_->recordDataFrom(current_, text, at);
        hitRecorded_ = true;
    }
    return true;
}

bool FindEngine::searchBooleanPostResults(bool value, bool post) {
    if (alreadyHit(post) || !mayBeInBoolean()) return false;
    return searchForStringMatchPostResults(value ? onText : offText, post);
}

bool FindEngine::searchLongPostResults(std::int32_t value, bool post) {
    if (alreadyHit(post) || !mayBeInNumber()) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return searchForStringMatchPostResults(text, post);
}

bool FindEngine::searchDoublePostResults(double value, bool post) {
    if (alreadyHit(post) || !mayBeInNumber()) return false;
    char text[40];
    std::snprintf(text, sizeof text, "%.16G", value);
    return searchForStringMatchPostResults(text, post);
}

bool FindEngine::searchCoordPostResults(std::int32_t x, std::int32_t y, bool post) {
    if (alreadyHit(post) || !mayBeInNumber()) return false;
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
