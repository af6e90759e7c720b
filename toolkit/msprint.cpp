/*
 * Runs one printout through a QPrinter that a DeviceContext draws on. openGeometry makes the
 * driver, and initialize sets up the printer, the context and a logical page size.
 * realDisplayDriver then takes over the screen driver's colours and fonts and rescales that size,
 * so it belongs before the first renderPage, which draws one page per call. free ends the job and
 * has to let go of the borrowed font table before the base class cleans up.
 */
#include "toolkit/msprint.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "runtime/classrecord.h"
#include "toolkit/colortable.h"
#include "toolkit/devicecontext.h"

namespace qel {

QEL_DEFINE_CLASS(MSPrint, "@ii^i",
                 QEL_METHOD("renderPage", &MSPrint::renderPage));

PrinterChoice& MSPrint::printerChoice = qel::printerChoice();

namespace {

// Rounds to nearest for non-negative values and answers 0 for a zero divisor. The product is 64
// bits wide, so it cannot overflow: 4960 dots at 600 dpi give (496000 + 300) / 600 = 827
// hundredths of an inch.
int mulDiv(int a, int b, int c) { return c ? static_cast<int>((static_cast<long long>(a) * b + c / 2) / c) : 0; }

}  // namespace

MSPrint* MSPrint::openGeometry(const char*, const char*) {
    startWindowSystem();
    // A default printer is needed only when neither an output file nor a printer name is chosen.
    if (printerChoice.outputFile.empty() && printerChoice.printerName.empty() &&
        QPrinterInfo::defaultPrinter().isNull()) {
        classRecord()->addErrorInfo("Configure a default printer using Control Panel.");
        classRecord()->errorNumberWithStr(801, "No default printer is configured for this system.");
    }
    MSPrint* d = MSPrint::new_();
    if (d->deviceContext_ && d->deviceContext_->isActive()) return d;
    d->free();
    return nullptr;
}

Object* MSPrint::initialize() {
    super::initialize();
    printer_ = new QPrinter(QPrinter::HighResolution);
    if (!printerChoice.outputFile.empty()) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(QString::fromStdString(printerChoice.outputFile));
        printer_->setResolution(600);
    } else if (!printerChoice.printerName.empty()) {
        printer_->setPrinterName(QString::fromStdString(printerChoice.printerName));
    }
    printer_->setDocName("QEL");
    // The context comes after the format, file and resolution, because QPrinter does not take such
    // changes while a painter is active on it.
    replaceDC(new DeviceContext(printer_, DeviceContext::rasterPrinter, nullptr));
    horzRes_ = printer_->width();
    vertRes_ = printer_->height();
    DispDriver::origin(PackedPoint());
    DispDriver::extent({mulDiv(horzRes_, 100, printer_->logicalDpiX()), mulDiv(vertRes_, 100, printer_->logicalDpiY())});
    initializeWithDC();
    clearErasedFlag();
    return this;
}

// The job ends with the painter, before the printer goes.
Object* MSPrint::free() {
    replaceDC(nullptr);
    delete printer_;
    printer_ = nullptr;
    // The font table may be the screen driver's by now, and super::free would free its fonts and
    // delete it. The colour table is the printer's own and is left for super::free.
    if (realDisplayDriver_) hwFontTable_ = nullptr;
    return super::free();
}

// A larger print expansion prints everything larger.
MSPrint* MSPrint::realDisplayDriver(MSWindow* d) {
    // Set before the tables, since updateHwFontTable borrows nothing until this is known.
    realDisplayDriver_ = d;
    colorTable(d->colorTable());
    fontTable(d->fontTable());
    const double expansion = d->printExpansion() > 0 ? d->printExpansion() : 1.0;
    // Fewer logical units over the same dots make each unit larger: 827 at an expansion of 0.75
    // becomes 1102. The division works on the current extent, so a second call would scale it
    // again.
    DispDriver::extent({static_cast<int>(extent().x() / expansion), static_cast<int>(extent().y() / expansion)});
    return this;
}

void MSPrint::updateHwFontTable() {
    if (realDisplayDriver_) borrowHwFontTableOf(realDisplayDriver_);
}

// Exact colours: a printer has no palette to match.
void MSPrint::updateHwColorTable() {
    ColorTable* t = colorTable_;
    if (!t) return;
    if (static_cast<int>(hwColorTable_->size()) < t->size()) hwColorTable_->resize(t->size());
    for (ColorIndex i = t->colorList(ColorTable::pendingList); i >= 0; i = t->colorAt(i)->next()) {
        std::uint8_t r = 0, g = 0, b = 0;
        // An index without a colour keeps its former entry.
        if (!mapColorIndexToRGB(i, &r, &g, &b)) continue;
        const std::uint32_t c = (r << 16) | (g << 8) | b;
        (*hwColorTable_)[i] = {c, c};
    }
}

// Logical units map onto the printable area; an error while the page draws goes on.
void MSPrint::renderPage() {
    if (!deviceContext_) return;
    // A print job starts on its first page, so only later calls ask for a new one.
    if (pages_++ > 0) printer_->newPage();
    QPainter& painter = deviceContext_->painter();
    painter.setWindow(0, 0, extent().x(), extent().y());
    painter.setViewport(0, 0, horzRes_, vertRes_);
    displayOnAtSize(*this, outsideOrigin(), outsideExtent());
}

}  // namespace qel
