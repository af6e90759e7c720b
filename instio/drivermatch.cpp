/*
 * Picks a driver file by treating each file name of a folder as a pattern and scoring it against
 * the instrument's product name. The folder scan upper-cases the product name, or the model name
 * when the product is empty, and takes the manufacturer from the identification text up to its
 * first comma. Each listed file passes the maker test first and is then scored, and the highest
 * score wins.
 */
#include "instio/drivermatch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "runtime/asciichar.h"
#include "runtime/owned.h"
#include "runtime/scpath.h"

namespace qel {

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Index of the first character that is not a letter, which equals the size when the text is all
// letters.
std::size_t afterLetters(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && isAsciiLetter(text[i])) ++i;
    return i;
}

// Makers a file's first letter stands for when the product's first letter differs.
constexpr struct {
    char letter;
    const char* key;
} makerKeys[] = {{'F', "FLU"}, {'K', "KEI"}, {'N', "NAT"}, {'R', "RAC"}, {'T', "TEK"}, {'W', "WAV"}};

}  // namespace

// Without a dot, find gives npos and the whole name is kept; "tek2440.v2.cid" becomes "TEK2440".
std::string normalizedDriverName(const std::string& fileName) { return upper(fileName.substr(0, fileName.find('.'))); }

bool manufMatch(const std::string& file, const std::string& product, const std::string& manufacturer) {
    if (file.empty()) return false;
    if (!product.empty() && file[0] == product[0]) return true;
    // The table is needed when a product name lacks the maker's letter: file "FL8840" fits product
    // "8840A" if the manufacturer contains "FLU".
    for (const auto& maker : makerKeys)
        if (maker.letter == file[0]) return manufacturer.find(maker.key) != std::string::npos;
    return false;
}

IdMatchKind whatKindOfMatch(const std::string& file, const std::string& product) {
    const std::size_t fileStart = afterLetters(file), productStart = afterLetters(product);
    // Both names need something after their letters. An "X" inside the leading letters counts as
    // prefix, so "TEKXX" has no pattern at all.
    if (fileStart == file.size() || productStart == product.size()) return noMatch;
    const std::string rest = product.substr(productStart);
    std::string pattern;
    bool wild = false;
    char previous = '0';
    std::size_t rangeAt = 0;
    signed char low = 0, high = 0;
    for (std::size_t i = fileStart; i < file.size(); ++i) {
        const char c = file[i];
        // With "TEK54_6" the pattern becomes "54", with low '4' and high '6' at index 1, so the
        // product "TEK55" is an exact match. A "_" at the very end is an ordinary character.
        if (c == '_' && i + 1 < file.size()) {
            // "a_b": one position holding a to b; its place keeps the low bound.
            low = static_cast<signed char>(previous);
            if (pattern.empty()) pattern += previous;
            rangeAt = pattern.size() - 1;
            high = static_cast<signed char>(file[++i]);
            previous = file[i];
            continue;
        }
        if (c == 'X') wild = true;
        pattern += c;
        previous = c;
    }
    const auto fits = [&](std::size_t i, char p) {
        const auto s = static_cast<signed char>(p);
        return p == pattern[i] || (pattern[i] == 'X' && isAsciiDigit(p)) || (i == rangeAt && s >= low && s <= high);
    };
    std::size_t i = 0;
    while (i < pattern.size() && i < rest.size() && fits(i, rest[i])) ++i;
    if (i == pattern.size()) {
        // The pattern is used up. A letter left in the product is a mere suffix, so "HP3458"
        // partly matches "HP3458A"; a leftover digit means another model, so "HP34580" is refused.
        if (i == rest.size()) return wild ? wholeWild : exactMatch;
        return isAsciiLetter(rest[i]) ? (wild ? partialWild : partialMatch) : noMatch;
    }
    // The reverse case: file "HP3458A" partly matches product "HP3458", as the file's next
    // character is a letter and the product has ended.
    if (isAsciiLetter(pattern[i]) && (i == rest.size() || isAsciiLetter(rest[i]))) return wild ? partialWild : partialMatch;
    return noMatch;
}

std::string findDriverFileIn(const std::string& folder, const std::string& product, const std::string& model,
                             const std::string& idString) {
    std::string name = upper(product.empty() ? model : product);
    if (name.empty()) return {};
    if (name.size() > 255) name.resize(255);
    const std::string manufacturer = upper(idString.substr(0, idString.find(',')));
    std::error_code error;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error)) files.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting makes the choice between equal scores repeatable.
    std::sort(files.begin(), files.end());
    std::string best;
    int bestKind = noMatch;
    for (const std::string& file : files) {
        const std::string pattern = normalizedDriverName(file);
        if (!manufMatch(pattern, name, manufacturer)) continue;
        const int kind = whatKindOfMatch(pattern, name);
        // Strictly better is required, so the earlier name wins a tie and noMatch is never taken.
        if (kind <= bestKind) continue;
        best = file;
        bestKind = kind;
        if (kind == exactMatch) break;
    }
    return best;
}

std::string findIDPathFromProductName(const std::string& product, const std::string& model,
                                      const std::string& idString) {
    const OwnedBlock<char> folder(sc_installpath("", installDrivers));
    return folder ? findDriverFileIn(folder.get(), product, model, idString) : std::string();
}

}  // namespace qel
