#pragma once

// The printer driver: views draw onto printer pages with the drawing code of the screen
// driver, in hundredths of an inch divided by the screen driver's print expansion. It
// lives for one printout: the job starts when it is made and ends when it is freed.

#include <string>

#include "toolkit/mswindow.h"
#include "toolkit/printsettings.h"

class QPrinter;

namespace qel {

class MSPrint : public MSWindow {
    QEL_CLASS(MSPrint, MSWindow)
public:
    // The printer printouts go to (printsettings.h).
    static PrinterChoice& printerChoice;

    // Raises 801 when there is no printer at all; nil when the job cannot start. The
    // arguments are not used.
    static MSPrint* openGeometry(const char* display, const char* geometry);
    Object* initialize() override;
    Object* free() override;

    // The screen driver whose colours, fonts and print expansion the pages use.
    MSPrint* realDisplayDriver(MSWindow* d);
    void updateHwFontTable() override;
    void updateHwColorTable() override;
    // Draws every view attached to the driver on a page of its own.
    void renderPage();
    int horzRes() const { return horzRes_; }
    int vertRes() const { return vertRes_; }

private:
    MSWindow* realDisplayDriver_ = nullptr;
    std::int32_t horzRes_ = 0;
    std::int32_t vertRes_ = 0;
    QPrinter* printer_ = nullptr;
    int pages_ = 0;
};

}  // namespace qel
