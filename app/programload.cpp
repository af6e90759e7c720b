#include "app/programload.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "app/readfile.h"
#include "app/workspace.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/outbuffer.h"
#include "model/progfile.h"
#include "model/programtext.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/compressedstreamfile.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"

namespace qel {

namespace {

RootContext* readProgramFile(const std::string& path, bool ignoreHeader) {
    const std::string text = readWholeFile(path, ProgramText::maxSize);
    // The reader's cautions name the file. A secured copy is read again, inflated.
    const bool compressed = text.size() >= 2 && static_cast<unsigned char>(text[0]) == CompressedStreamFile::magic[0] &&
                            static_cast<unsigned char>(text[1]) == CompressedStreamFile::magic[1];
    Owned<ProgramText> in(compressed ? ProgramText::readFile(path.c_str()) : ProgramText::ofText(text, path.c_str()));
    RootContext* program = ProgramFile::getContextFrom(in.get(), ignoreHeader);
    if (!program) Object::classRecord()->errorNumberWithStr(729, path.c_str());
    return program;
}

// The file a load opens: the name given, or with ".qel" added; a name under the install
// folder is expanded. Any other missing name is reported as given.
std::string programFileName(const std::string& path) {
    if (::access(path.c_str(), F_OK) == 0) return path;
    if (std::string named = path + ".qel"; ::access(named.c_str(), F_OK) == 0) return named;
    if (path.compare(0, 11, "~installDir") != 0) raiseFileError(path, ENOENT);
    char* expanded = sc_expandpath(path.c_str());
    std::string name = expanded;
    sc_free(expanded);
    return name;
}

}  // namespace

RootContext* loadProgramFile(Workspace* workspace, const std::string& path, std::string* chosen) {
    const std::string name = programFileName(path);
    if (chosen) *chosen = name;
    RootContext* program = readProgramFile(name, false);
    workspace->compatMode(program->wantCompatMode());
    return program;
}

void mergeProgramFile(RootContext* program, const std::string& path) {
    if (isRunning()) Object::classRecord()->errorNumber(900);
    Owned<RootContext> merged(readProgramFile(path, true));
    std::vector<NPortDevice*> devices;
    for (int i = 0; i < merged->numDevices(); ++i) devices.push_back(merged->deviceAt(i));
    // Both ends of a line know it: lines to the pins freed with the file's main program
    // are cut at both.
    for (std::int16_t n = 1; n <= merged->numOutputs(); ++n) merged->outputBufferAt(n)->disconnectInput(1);
    for (NPortDevice* d : devices)
        for (std::int16_t n = 0; n <= d->numInputs(); ++n) {
            NPortDevice* source = d->inputAt(n)->sourceDevice();
            if (source && std::find(devices.begin(), devices.end(), source) == devices.end()) d->disconnectInput(n);
        }
    for (NPortDevice* d : devices) program->addDevice(d);
}

}  // namespace qel
