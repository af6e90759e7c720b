/*
 * Fills an external library from a program file: the program is read whole, its local functions
 * and their name rows move here, and the rest is freed with it. The path and file time noted at
 * the end are what isLibrarySame later compares.
 */
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "model/locuflib.h"
#include "model/namespace.h"
#include "model/progfile.h"
#include "model/programtext.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/scfile.h"
#include "values/compatmode.h"

namespace qel {

namespace {

// A path that cannot be resolved stays as given, and nil becomes an empty text.
std::string absolute(const char* path) {
    char resolved[PATH_MAX];
    return path && ::realpath(path, resolved) ? std::string(resolved) : std::string(path ? path : "");
}

}  // namespace

void ExtUFLib::importFromFile(const char* path) {
    // The error calls here must not return: the lines after them use what they refuse.
    if (!path || ::access(path, R_OK) != 0) errorNumberWithStr(700, path ? path : "");
    Owned<ProgramText> in(ProgramText::readFile(path));
    Owned<RootContext> program(ProgramFile::getContextFrom(in.get(), true));
    in.reset();
    if (!program) errorNumberWithStr(729, path);
    secured_ = program->isSecured();
    LocUFLib* functions = program->localFunctions();
    if (!functions || functions->size() == 0) errorNumberWithStr(730, path);
    Collection* list = functions->libObjects();
    // The program is freed when this method ends, so its library has to let go of the functions
    // that live on here.
    functions->releaseLibObjects();
    for (int i = 0; i < list->size(); ++i) add(static_cast<NPortDevice*>(list->at(i)));
    list->free();
    // The functions' rows come along; the program's own go with it.
    if (NameSpace* names = program->nameSpace()) {
        createNameSpace()->addContentsOfIfUFlocLibcomTypeLib(names);
        const std::string label = "Imported Library '" + std::string(name() ? name() : "") + "'";
        if (is50CompatMode() && nameSpace()->addErrorInfoOnDups(label.c_str()) > 0)
            errorNumberWithStrWithStrWithStr(621, "in Imported Library, ", "cannot Import in Standard Mode", "");
    }
    context(nullptr);
    fileName(path);
    fileTime(static_cast<std::int32_t>(sc_filemtime(path)));
}

bool ExtUFLib::isLibrarySame(const char* path) const {
    // Both paths are resolved first, so a relative path or a link matches its target; letter case
    // is ignored.
    if (!fileName() || strcasecmp(absolute(path).c_str(), absolute(fileName()).c_str()) != 0) return false;
    return sc_filemtime(path) == fileTime();
}

}  // namespace qel
