#pragma once

// The application's side of the main window under test: program files are read as the
// load reads them, and what else the window asks of the application is counted.

#include <fstream>
#include <sstream>
#include <string>

#include "editor/workspaceframe.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"

namespace qel {

class ProgramReader : public WorkspaceApplication {
public:
    void stopProgram() override { ++stops; }
    void readSysPreferences() override { ++preferenceReads; }
    void enterPreferredMode() override { ++preferredModes; }
    bool compressSecuredPrograms() override { return compressSecured; }
    RootContext* readProgramFile(const std::string& path, std::string& chosen) override {
        chosen = path;
        std::ifstream file(path, std::ios::binary);
        if (!file) Object::classRecord()->errorNumberWithStr(700, path.c_str());
        std::ostringstream text;
        text << file.rdbuf();
        Owned<MemStream> in(MemStream::new_());
        in->readFromMemory(sc_strdup(text.str().c_str()));
        RootContext* program = ProgramFile::getContextFrom(in.get(), false);
        if (!program) Object::classRecord()->errorNumberWithStr(729, path.c_str());
        return program;
    }
    int stops = 0, preferenceReads = 0, preferredModes = 0;
    // This reader reads plain text only.
    bool compressSecured = false;
};

}  // namespace qel
