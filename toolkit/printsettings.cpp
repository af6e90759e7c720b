/*
 * Turns printer resolution, paper size and print expansion into a page size in screen pixels. One
 * settings object and one printer choice, each built on first use, serve all callers, so a change
 * shows everywhere. The page sizes are 0 until both printerDpi and the paper size are set.
 */
#include "toolkit/printsettings.h"

#include <algorithm>

namespace qel {

namespace {

constexpr int screenDpi = 100;
constexpr double inchesPerMillimetre = 0.03937007874015748;

// Null becomes an empty string, because a std::string can't be assigned from null.
const char* skipBlanks(const char* s) {
    while (s && (*s == ' ' || *s == '\t')) ++s;
    return s ? s : "";
}

}  // namespace

PrintSettings& printSettings() {
    static PrintSettings settings;
    return settings;
}

PrinterChoice& printerChoice() {
    static PrinterChoice choice;
    return choice;
}

void PrintSettings::setPrintCommand(const char* command) { printCommand = skipBlanks(command); }

void PrintSettings::setPlotCommand(const char* command) { plotCommand = skipBlanks(command); }

void PrintSettings::setPaperWidth(int millimetres) { paperWidth = millimetres * inchesPerMillimetre; }

void PrintSettings::setPaperHeight(int millimetres) { paperHeight = millimetres * inchesPerMillimetre; }

int PrintSettings::overallPrinterExpansion() const {
    // At 300 dpi and expansion 1.0 this is 325 / 100 = 3.25, cut to 3. The lower bound of 1 keeps
    // the page sizes from dividing by zero.
    const int e = static_cast<int>((printerDpi + screenDpi / 4) / static_cast<double>(screenDpi) * printExpansion);
    return std::clamp(e, 1, 8);
}

int PrintSettings::printedPageWidth() const {
    const double inches = printLandscape ? paperHeight : paperWidth;
    return static_cast<int>(printerDpi * inches) / overallPrinterExpansion();
}

int PrintSettings::printedPageHeight() const {
    const double inches = printLandscape ? paperWidth : paperHeight;
    return static_cast<int>(printerDpi * inches) / overallPrinterExpansion();
}

}  // namespace qel
