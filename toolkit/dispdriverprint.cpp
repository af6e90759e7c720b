#include <cerrno>
#include <string>

#include "runtime/errors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/printsettings.h"

namespace qel {

std::FILE* DispDriver::openPrintFile() {
    const PrintSettings& s = printSettings();
    const std::string& command = s.printCommand;
    const std::size_t first = command.find_first_not_of(" \t");
    if (!s.printToFile || (first != std::string::npos && command[first] == '|'))
        errorNumberWithStr(999, "Pipes not supported on this system");
    const std::string name = command + "/page" + std::to_string(printSettings().printFileCounter++);
    std::FILE* file = std::fopen(name.c_str(), "we");
    if (!file) errorNumberWithStr(errErrnoToNumber(errno), name.c_str());
    printFile_ = file;
    try {
        initPrintFile(file);
    } catch (...) {
        closePrintFile(file);
        throw;
    }
    return file;
}

void DispDriver::closePrintFile(std::FILE* file) {
    if (!file) return;
    std::fclose(file);
    if (file == printFile_) printFile_ = nullptr;
}

void DispDriver::initPrintFile(std::FILE*) { subclassResponsibility("initPrintFile:"); }

}  // namespace qel
