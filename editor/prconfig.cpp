#include "editor/prconfig.h"

#include <algorithm>
#include <string>

#include "editor/dialogparts.h"
#include "editor/genfield.h"
#include "runtime/classrecord.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/printsettings.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(PrConfig, nullptr);

namespace {

PrConfig* prconfigShared = nullptr;

GenField* textLine(const char* label, const std::string& text, ViewGroup* into) {
    ViewGroup* line = ViewGroup::horizontal()->edge(false)->leftJustify();
    line->spaceViewsEqually(false)->stretchViewsToFill(false)->canStretchY(false);
    line->attachTo(into);
    addLabel(label, line);
    GenField* field = GenField::new_();
    field->str(text.c_str());
    field->setDefaultExtent();
    field->outsideWidth(std::max<int>(field->outsideWidth(), 300));
    field->attachTo(line);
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
    ViewGroup* fields = ViewGroup::vertical()->edge(true)->leftJustify();
    fields->spaceViewsEqually(false)->stretchViewsToFill(false);
    toFile_ = addBox<CheckBox>("Print to PDF File", !choice.outputFile.empty() || choice.printerName.empty(), fields);
    file_ = textLine("File Name:", choice.outputFile.empty() ? "printout.pdf" : choice.outputFile, fields);
    printer_ = textLine("Printer:", choice.printerName, fields);
    addField(fields);
    addOKButton();
    addCancelButton();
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
    if (!DlgBox::edit()) return nullptr;
    return takeChoice();
}

PrConfig* PrConfig::printSetup() {
    edit();
    return this;
}

}  // namespace qel
