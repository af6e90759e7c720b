#pragma once

// The printer dialog: one for the session, shown before every printout. Printouts go to
// a PDF file the user names or to a printer of the system's print service (its default
// when no name is given); the choice stays for the printer driver of the next printout.

#include "editor/nvdialog.h"

namespace qel {

class CheckBox;
class GenField;

class PrConfig : public NVDialog {
    QEL_CLASS(PrConfig, NVDialog)
public:
    static PrConfig* globalPrintConfig();
    // Frees the shared instance (end of session).
    static void freeGlobalPrintConfig();
    // The shared dialog titled, sized and centred, as every printout asks: the instance
    // after OK, nil after Cancel.
    static PrConfig* askFor(const char* title);

    Object* initialize() override;
    // The fields from the present choice, then the dialog: the instance after OK, which
    // takes the fields as the choice, nil after Cancel.
    PrConfig* edit();
    // The same dialog; the instance whatever the user did.
    PrConfig* printSetup();
    // The fields as the printer choice: a blank file name prints to the printer.
    PrConfig* takeChoice();

    CheckBox* toFileBox() const { return toFile_; }
    GenField* fileField() const { return file_; }
    GenField* printerField() const { return printer_; }

private:
    void showChoice();

    CheckBox* toFile_ = nullptr;
    GenField* file_ = nullptr;
    GenField* printer_ = nullptr;
};

}  // namespace qel
