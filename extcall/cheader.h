#pragma once

// The C headers that describe compiled-function libraries: plain one-line prototypes
// over a fixed set of scalar types, texts, the qeldata record and the QDC handle, with
// the VISA type names, read by a scanner whose preprocessor knows only #define and
// conditional sections (whose conditions it never evaluates). Every text it keeps is
// bounded; bad input ends the parse with a numbered error.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel {

// Evaluation types a header can name.
inline constexpr std::int16_t cTypeText = 1;
inline constexpr std::int16_t cTypeInt16 = 14;
inline constexpr std::int16_t cTypeInt32 = 15;
inline constexpr std::int16_t cTypeReal = 21;
inline constexpr std::int16_t cTypeQDC = 997;
inline constexpr std::int16_t cTypeQeldata = 998;
inline constexpr std::int16_t cTypeVoid = 999;

// Passing modes: the low bits count pointer levels.
inline constexpr std::int16_t passLevelMask = 7;
inline constexpr std::int16_t passInputOnly = 16;
inline constexpr std::int16_t passOutputOnly = 32;

enum class CallConvention : std::int32_t { c = 0, pascal = 1, stdcall = 2 };

struct CParam {
    std::string name;  // empty for an unnamed parameter
    std::int16_t type = 0;
    std::int16_t passBy = 0;
    // Bytes of one element in C (a long is the platform's), and the elements its array
    // suffixes declare (0 when they give no size).
    std::int8_t width = 0;
    std::int32_t declaredCount = 0;
};

struct CPrototype {
    std::string name;
    CallConvention convention = CallConvention::c;
    bool hidden = false;
    std::int16_t returnType = cTypeVoid;
    std::int8_t returnWidth = 0;
    std::vector<CParam> params;
};

// #define constants: names compare ignoring case and the first definition of a name
// stays in force.
class CDefines {
public:
    CDefines() : stamp_(nextStamp()) {}
    const std::string* find(std::string_view name) const;
    void add(std::string name, std::string value) {
        entries_.emplace_back(std::move(name), std::move(value));
        stamp_ = nextStamp();
    }
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
    // Unlike any other table's stamp and this one's before its last change: a user that
    // copied the constants tells from it whether its copy is still whole.
    std::uint64_t stamp() const { return stamp_; }

private:
    static std::uint64_t nextStamp();

    std::vector<std::pair<std::string, std::string>> entries_;
    std::uint64_t stamp_;
};

inline constexpr int cHeaderMaxWord = 512;
inline constexpr int cHeaderMaxSections = 32;

// Appends one prototype per declaration of the text; prototypes completed before an
// error stay. Errors: 601 naming the line and the path, 620 for a word over 512
// characters. #define lines are collected into defines when collect is set.
void parseCHeaderText(std::string_view text, const char* path, std::vector<CPrototype>& out, bool collect,
                      CDefines& defines);
// The same over the file at path (its opening errors pass on). Without a table of the
// caller's, defines are collected into one of the parse's own.
void parseCHeaderFile(const char* path, std::vector<CPrototype>& out, bool collect = false,
                      CDefines* defines = nullptr);

}  // namespace qel
