#pragma once

// Test doubles for the colour and font tables: a driver that records what each table
// update shows it, a text sink for the diagnostic listings, a caution recorder, and
// block text in memory.

#include <functional>
#include <string>
#include <vector>

#include "runtime/classrecord.h"

namespace qel {

class ColorTable;
class FontTable;
class MemStream;
class Stream;

class TableWatcher : public Object {
    QEL_CLASS(TableWatcher, Object)
public:
    struct ColorUpdate {
        std::vector<int> installed;  // list 2 in list order
        std::vector<int> pending;    // list 0 in list order
        bool repaint;
    };
    struct FontUpdate {
        std::vector<int> dirty;
        bool repaint;
    };

    ColorTable* colors = nullptr;
    FontTable* fonts = nullptr;
    std::vector<ColorUpdate> colorUpdates;
    std::vector<FontUpdate> fontUpdates;

    void updateHwColorTable();
    void updateHwFontTable() { recordFonts(false); }
    void updateHwFontTableAndRepaint() { recordFonts(true); }

private:
    void recordFonts(bool repaint);
};

class ListingSink : public Object {
    QEL_CLASS(ListingSink, Object)
public:
    void print(const char* text) { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// Collects cautions instead of showing them while it lives. Named apart from the model
// tests' recorder: the editor's tests link both.
class ScopedCautionRecorder : public ClassRecord {
public:
    ScopedCautionRecorder();
    ~ScopedCautionRecorder() override;
    void reportCautionIn(const char* text, Object* source) override;
    std::vector<std::string> cautions;

private:
    ClassRecord* previous_;
};

// The text that save writes into a memory stream.
std::string savedText(const std::function<void(Stream*)>& save);
// Sends table getFrom: over the block "(key" body ")", as a program file holds it.
void readBlock(Object* table, const char* key, const std::string& body);
// The lines of a text, without their line breaks.
std::vector<std::string> linesOf(const std::string& text);
// A memory stream reading a copy of a text, freed with its holder also when a read
// raises.
class TextReader {
public:
    explicit TextReader(const std::string& text);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    MemStream* operator->() const { return stream_; }
    MemStream* get() const { return stream_; }

private:
    MemStream* stream_;
};

}  // namespace qel
