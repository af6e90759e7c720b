#pragma once

// Test doubles for the colour and font tables: a driver that records what each table
// update shows it, and a text sink for the diagnostic listings.

#include <string>
#include <vector>

#include "runtime/object.h"

namespace qel {

class ColorTable;
class FontTable;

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

}  // namespace qel
