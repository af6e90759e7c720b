#include "editor/prconfig.h"

#include <string>

#include "editor/genfield.h"
#include "runtime/classrecord.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/printsettings.h"

namespace qel {

QEL_DEFINE_CLASS(PrConfig, nullptr);

namespace {

PrConfig* prconfigShared = nullptr;

// Wide enough for a path or a printer's name.
constexpr int printerNameChars = 40;

GenField* printerNameField(const std::string& text) {
    GenField* field = GenField::new_();
    field->str(text.c_str());
    field->fieldWidth(printerNameChars);
    return field;
}

}  // namespace

PrConfig* PrConfig::globalPrintConfig() {
    if (!prconfigShared) prconfigShared = PrConfig::new_();
    return prconfigShared;
}

void PrConfig::freeGlobalPrintConfig() {
    if (prconfigShared) prconfigShared->free();
    prconfigShared = nullptr;
}

// A session starts printing to a file in the folder it was started in, which works
// without any printer.
Object* PrConfig::initialize() {
    super::initialize();
    const PrinterChoice& choice = printerChoice();
    toFile_ = CheckBox::new_();
    toFile_->label("Print to PDF File");
    toFile_->setState(!choice.outputFile.empty() || choice.printerName.empty());
    toFile_->setDefaultExtent();
    addLineLabelArg(toFile_, toFile_);
    file_ = printerNameField(choice.outputFile.empty() ? "printout.pdf" : choice.outputFile);
    addLineLabeledArg("File Name:", file_);
    printer_ = printerNameField(choice.printerName);
    addLineLabeledArg("Printer:", printer_);
    layoutLines();
    return this;
}

PrConfig* PrConfig::takeChoice() {
    PrinterChoice& choice = printerChoice();
    const char* file = file_->str();
    const char* printer = printer_->str();
    choice.outputFile = toFile_->isActive() && file ? file : "";
    choice.printerName = printer ? printer : "";
    return this;
}

PrConfig* PrConfig::edit() {
    if (!NVDialog::edit()) return nullptr;
    return takeChoice();
}

PrConfig* PrConfig::askFor(const char* title) {
    PrConfig* p = globalPrintConfig();
    p->title(title);
    p->setDefaultExtent();
    if (currentDispDriver) p->centerWithin(currentDispDriver);
    return p->edit();
}

// Asked for on its own, not by a printout that has placed it.
PrConfig* PrConfig::printSetup() {
    setDefaultExtent();
    if (currentDispDriver) centerWithin(currentDispDriver);
    edit();
    return this;
}

}  // namespace qel
