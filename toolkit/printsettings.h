#pragma once

// The class-wide print and plot settings of the drawing drivers: where printouts go,
// how they look and how the printer's pixels relate to the screen's. The print
// expansion is a preference; the others keep their defaults for printer and plotter
// drivers.

#include <cstdint>
#include <string>

#include "toolkit/packedpoint.h"

namespace qel {

struct PrintSettings {
    std::string printerName = "Default";
    std::string printCommand = "/tmp/qelprint";  // with printToFile, the folder of print files
    std::string printerType;
    std::string fileType = "xwd";
    std::uint8_t printToFile = 0;
    std::uint8_t printLandscape = 1;
    std::uint8_t printWhiteBg = 0;
    std::int16_t printDarkness = 0;
    std::uint8_t printColor = 0;
    std::uint8_t postscriptPrinter = 0;
    std::int16_t printerDpi = 0;  // set by the printer driver
    double printExpansion = 1.0;
    double paperWidth = 0;  // inches
    double paperHeight = 0;
    std::uint8_t useStrokeText = 1;
    std::uint8_t plotToFile = 0;
    std::string plotterName = "Default";
    std::string plotCommand = "/tmp/qelplot";
    std::string plotterSizeName = "A (US)";
    PackedPoint plotterOrigin{100, 300};
    PackedPoint plotterExtent{10000, 7300};
    std::int16_t plotterPens = 8;
    std::int16_t plotterType = 1;
    std::int32_t printFileCounter = 1;

    // Commands are kept without their leading blanks and tabs.
    void setPrintCommand(const char* command);
    void setPlotCommand(const char* command);
    // Paper sizes are set in whole millimetres and kept in inches.
    void setPaperWidth(int millimetres);
    void setPaperHeight(int millimetres);

    // Printer pixels per screen pixel at 100 dots per inch: 1 to 8.
    int overallPrinterExpansion() const;
    // The printable page in screen pixels, turned for landscape.
    int printedPageWidth() const;
    int printedPageHeight() const;
};

// The settings every driver shares.
PrintSettings& printSettings();

// Where printouts go, as the print dialog chose it: a PDF file when one is named, else
// the named printer, else the system's default printer.
struct PrinterChoice {
    std::string outputFile;
    std::string printerName;
};
PrinterChoice& printerChoice();

}  // namespace qel
