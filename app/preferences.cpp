/*
 * Reads and writes the preferences file, and moves colours, fonts and number formats between its
 * nested blocks and the objects that own them. preferences.def is expanded once to match keys and
 * once to write them, so both directions cover the same fields, and overloads on a field's type
 * pick the conversion. Nested blocks stay plain text in Preferences until an apply function parses
 * them into their object; takeDisplaySettings makes such text from the live objects.
 */
#include "app/preferences.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/configfolder.h"
#include "runtime/asciistream.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/scfile.h"
#include "runtime/scmemory.h"
#include "runtime/screplace.h"
#include "runtime/sctext.h"
#include "toolkit/colortable.h"
#include "toolkit/fonttable.h"
#include "values/formatter.h"

namespace qel {
namespace {

// Tells apart fields of the same C++ type: the trig mode from other optional numbers, and the
// colour and font blocks from other nested text. Elsewhere the type alone decides.
enum class Kind { value, trigMode, execMode, block, colors, fonts };

bool sameKey(std::string_view a, std::string_view b, bool exact) {
    if (exact) return a == b;
    // The sizes are compared first because strncasecmp looks at a.size() characters only: without
    // that, "print" would match "printer".
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Any other word counts as no, a misspelt one included.
bool isYes(const char* word) { return strcasecmp(word, "yes") == 0; }

void readValue(Stream* in, bool& v) { v = isYes(in->nextArg()); }
void readValue(Stream* in, std::optional<bool>& v) { v = isYes(in->nextArg()); }
void readValue(Stream* in, std::int16_t& v) { v = in->nextInt16(); }
void readValue(Stream* in, std::optional<std::int16_t>& v) { v = in->nextInt16(); }
void readValue(Stream* in, std::optional<double>& v) { v = in->nextReal(); }

// An unknown word leaves the field as it was, so the setting stays with its owner.
void readTrigMode(Stream* in, std::optional<std::int16_t>& v) {
    const char* word = in->nextArg();
    if (strcasecmp(word, "degrees") == 0) v = 2;
    else if (strcasecmp(word, "radians") == 0) v = 1;
    else if (strcasecmp(word, "gradians") == 0) v = 3;
}

void readCompatMode(Stream* in, CompatMode& v) {
    const char* word = in->nextArg();
    // Any word but the two named gives COMPAT_3X, including the "compat" that write puts out for
    // it.
    v = strcasecmp(word, "ole") == 0    ? COMPAT_50
        : strcasecmp(word, "fast") == 0 ? COMPAT_4X
                                           : COMPAT_3X;
}

template <class Table>
void readTableBlock(Table* table, const std::string& text) {
    Owned<MemStream> in(MemStream::new_());
    // The stream works on a copy, so the text kept in the preferences is not touched.
    in->readFromMemory(sc_strdup(text.c_str()));
    table->getFrom(in.get());
}

// A table's block is read into a table of the defaults first, so that one that cannot
// be read is skipped as any bad key is.
void checkTableBlock(Kind kind, const std::string& text) {
    // Blocks of other kinds pass unchecked; the number formats are not parsed before
    // applyNumberFormats.
    if (kind == Kind::colors) {
        Owned<ColorTable> table(ColorTable::new_());
        readTableBlock(table->createDefaultColors(256), text);
    } else if (kind == Kind::fonts) {
        Owned<FontTable> table(FontTable::new_());
        readTableBlock(table->createDefaultFontsKanji(false), text);
    }
}

// A block's text, one line for each inner block, without the blanks that ended lines.
void readNested(Stream* in, Kind kind, std::optional<std::string>& v) {
    const std::unique_ptr<char, void* (*)(void*)> read(in->rememberBlock(), &sc_free);
    std::string text = read.get();
    // Searching again from the start also clears runs of blanks: two before a line end take two
    // rounds.
    for (std::size_t blank; (blank = text.find(" \n")) != std::string::npos;) text.erase(blank, 1);
    while (text.ends_with(' ')) text.pop_back();
    // Checked before it is stored: when the check raises, the field keeps its earlier value.
    checkTableBlock(kind, text);
    v = std::move(text);
}

template <class T>
void read(Stream* in, Kind kind, T& field) {
    // The choice is made at compile time, as a reader for one type would not compile for another.
    // Only optional numbers need the kind as well.
    if constexpr (std::is_same_v<T, CompatMode>) readCompatMode(in, field);
    else if constexpr (std::is_same_v<T, std::optional<std::string>>) readNested(in, kind, field);
    else if constexpr (std::is_same_v<T, std::optional<std::int16_t>>) {
        if (kind == Kind::trigMode) readTrigMode(in, field);
        else readValue(in, field);
    } else readValue(in, field);
}

// True when the key is known (and read).
bool readKey(std::string_view key, Stream* in, Preferences& p) {
// Each entry of the list becomes one test that returns on a match, so the first matching entry
// wins.
#define PREFERENCE(field, name, exact, kind)  \
    if (sameKey(key, name, exact)) {          \
        read(in, Kind::kind, p.field);        \
        return true;                          \
    }
#include "app/preferences.def"
#undef PREFERENCE
    return false;
}

void readBlock(Stream* in, const std::string& path, Preferences& p) {
    while (const char* key = in->nextKey()) {
        // Copied so that the key stays readable while readKey moves the stream on.
        const std::string kept = key;
        escGuard([&] { readKey(kept, in, p); },
                 [&](int) {
                     // Copied before errClear, which resets the error state the text belongs to.
                     const std::string message = errorState.errorMessageBuffer;
                     errClear();
                     errAddCautionInfo(message.c_str());
                     Object::classRecord()->cautionWithStr("Error reading %s preferences file", path.c_str());
                 });
        // Runs after a value that was read, an unknown key and a failed read alike, so the next
        // nextKey starts behind this entry.
        in->findClosure();
    }
}

const char* yesNo(bool v) { return v ? "yes" : "no"; }

void put(Stream* out, const char* key, const char* value) { out->atPutNameValue(4, key, value); }

void write(Stream* out, const char* key, Kind kind, bool v) { put(out, key, yesNo(v)); }
void write(Stream* out, const char* key, Kind kind, const std::optional<bool>& v) {
    // An unset optional writes no key, so the next read leaves it unset too.
    if (v) write(out, key, kind, *v);
}
void write(Stream* out, const char* key, Kind kind, std::int16_t v) {
    put(out, key, std::to_string(v).c_str());
}
void write(Stream* out, const char* key, Kind kind, const std::optional<std::int16_t>& v) {
    if (!v) return;
    if (kind != Kind::trigMode) return write(out, key, kind, *v);
    // Every value other than 1 and 2 is written as gradians.
    put(out, key, *v == 2 ? "degrees" : *v == 1 ? "radians" : "gradians");
}
void write(Stream* out, const char* key, Kind kind, const std::optional<double>& v) {
    if (!v) return;
    char text[40];
    // Sixteen digits keep short decimals short: 0.1 is written as 0.1, where seventeen would give
    // 0.10000000000000001. The longest result fits the buffer easily.
    std::snprintf(text, sizeof text, "%.16G", *v);
    put(out, key, text);
}
void write(Stream* out, const char* key, Kind kind, CompatMode v) {
    put(out, key, v == COMPAT_3X ? "compat" : v == COMPAT_4X ? "fast" : "ole");
}
// The key alone on its line, the block's lines below it (the tables' one deeper than
// the key, the others' two), and the closing parenthesis under the key.
void write(Stream* out, const char* key, Kind kind, const std::optional<std::string>& v) {
    if (!v) return;
    const std::int16_t depth = kind == Kind::block ? 8 : 5;
    out->atPutName(4, key)->newLine();
    std::string_view rest = *v;
    while (!rest.empty()) {
        // Without a further line end, find gives npos and min cuts it to the size, so the last
        // line is taken whole. The text "a\n\nb" writes a and b; the empty line between them has
        // end 0 and is dropped.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        if (end > 0) out->indent(depth)->putChars(std::string(rest.substr(0, end)).c_str())->newLine();
        // The extra 1 steps over the line end; min keeps the count within the text, as
        // remove_prefix requires.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    out->closeBlockAt(4);
}

}  // namespace

std::string preferencesFilePath() {
    const std::string folder = configFolder();
    return folder.empty() ? std::string() : folder + "/qel.rc";
}

Preferences readPreferences(const std::string& path) {
    Preferences p;
    if (path.empty() || ::access(path.c_str(), R_OK) != 0) return p;
    Owned<AsciiStream> in(AsciiStream::readFromClass(path.c_str()));
    while (const char* key = in->nextKey()) {
        // Several such blocks fill the same record, so a later value replaces an earlier one.
        if (strcasecmp(key, "preferences") == 0) readBlock(in.get(), path, p);
        in->findClosure();
    }
    return p;
}

void applyDisplayTables(const Preferences& p, ColorTable* colors, FontTable* fonts) {
    if (colors) {
        // The block holds only differences from the defaults; without this step, earlier changes
        // that it does not mention would remain.
        colors->revertToDefaults();
        if (p.colors) readTableBlock(colors, *p.colors);
    }
    if (fonts) {
        fonts->revertToDefaults();
        if (p.fonts) readTableBlock(fonts, *p.fonts);
    }
}

namespace {

// What a save writes at level 0, as readNested keeps a block's text; nothing for none.
template <class Save>
std::optional<std::string> blockTextOf(Save save) {
    Owned<MemStream> out(MemStream::new_());
    save(out.get());
    // readBuffer may give null, from which a std::string must not be built.
    std::string text = out->readBuffer() ? out->readBuffer() : "";
    for (std::size_t blank; (blank = text.find(" \n")) != std::string::npos;) text.erase(blank, 1);
    while (!text.empty() && (text.front() == '\n' || text.front() == ' ')) text.erase(0, 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // No text means no block, so the writer leaves the key out.
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

void applyNumberFormats(const Preferences& p, Formatter* global) {
    if (!p.numberFormats || !global) return;
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(p.numberFormats->c_str()));
    global->getFrom(in.get());
}

void takeDisplaySettings(Preferences& p, const ColorTable* colors, const FontTable* fonts, Formatter* global) {
    // A nil object leaves its field alone, while a table without changes clears it, which removes
    // an older block at the next write.
    if (colors) p.colors = blockTextOf([&](Stream* out) { colors->saveToLevelAllColors(out, 0, false); });
    if (fonts) p.fonts = blockTextOf([&](Stream* out) { fonts->saveToLevelAllFonts(out, 0, false); });
    if (global) p.numberFormats = blockTextOf([&](Stream* out) { global->saveToLevel(out, 0); });
}

void writePreferences(const std::string& path, const Preferences& p) {
    // Written beside the file (the one a link names) and put in place whole: a failure or
    // a crash part-way keeps the old preferences.
    const std::string target = sc_linktarget(path).value_or(path);
    sc_removestaletemps(target);
    std::string temporary;
    // Beside the target, so the rename stays within one file system and replaces the old file in
    // one step.
    const int fd = sc_siblingtempfile(target, temporary);
    if (fd < 0) Object::classRecord()->errorNumberWithStr(errErrnoToNumber(errno), path.c_str());
    escGuard(
        [&] {
            // The stream opens the temporary by name; fd stays open beside it for the fsync and is
            // closed on both ways out.
            Owned<AsciiStream> out(AsciiStream::writeToClass(temporary.c_str()));
            out->putOpenParen()->putToken("preferences")->newLine();
#define PREFERENCE(field, name, exact, kind) write(out.get(), name, Kind::kind, p.field);
#include "app/preferences.def"
#undef PREFERENCE
            out->putCloseParen()->newLine();
            out->close();
            // close has handed the stream's text to the system, and fsync puts it on the disk
            // before the rename. Renamed first, a crash could leave a file in place without its
            // contents.
            if (::fsync(fd) != 0 || std::rename(temporary.c_str(), target.c_str()) != 0)
                Object::classRecord()->errorNumberWithStr(errErrnoToNumber(errno), path.c_str());
        },
        [&](int code) {
            ::unlink(temporary.c_str());
            ::close(fd);
            // A file error names the preferences file, never the temporary.
            if (code >= 700 && code <= 738) Object::classRecord()->errorNumberWithStr(code, path.c_str());
            // Other codes are passed on unchanged, once the temporary is gone.
            escRaise(code);
        });
    ::close(fd);
}

}  // namespace qel
