// Libraries of user functions loaded into a service under the aliases lib1, lib2, ...,
// and the descriptions of their functions.

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/qapiinternal.h"
#include "textio/remotereplies.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel::qapi {

namespace {

// Loads libraries into a service, fetches the descriptions of their functions and hands copies of
// these to C callers. qrpcLoadLibrary sends the path with a fresh alias, enters the record in a
// table shared by the services, then queries the pins and ids that the call code relies on. Later
// requests name the library by its alias, and replies are matched by the tag of the library
// record. A library owns its function records, whereas name lists and info records are separate
// allocations that the caller gives back through the matching free function. The table holds at
// most 500 libraries.
constexpr std::size_t maxLibraries = 500;

// The table holds plain pointers. A record is owned by whoever holds its handle until
// qrpcUnLoadLibrary deletes it.
std::vector<QrpcLibrary*>& table() {
    static std::vector<QrpcLibrary*> all;
    return all;
}

// Only ever counts up, even when a load fails, so an alias is not used twice in one process.
long nextAlias = 0;

// The container kind of a pin's evaltype code.
long qdcKindOf(std::int32_t evaltype) {
    // The answers index the names in qdcStrForType, so 15 becomes 2, "Int32", and 21 becomes 4,
    // "Real64". An unlisted code raises, which makes query give up the whole description.
    switch (evaltype) {
    case 0: return 0;
    case 1: return 7;
    case 2: return 11;
    case 14: return 1;
    case 15: return 2;
    case 21: return 4;
    case 22: return 3;
    case 31: return 5;
    case 33: return 6;
    case 40: return 10;
    case 50: return 14;
    case 51: return 15;
    case 60: return 12;
    default: errNamed(NamedError::unknownRemotePinType);
    }
}

std::string hostOf(const QrpcLibrary* library) { return library->service->host; }

// Returns normally only when the service reports success. The alias sent here is what query,
// sendCall and the unload request use afterwards.
void loadInto(QrpcLibrary* library) {
    ComLink* link = library->service->link.get();
    const std::int32_t tag = tagOf(library);
    link->sendAMessage(Owned<NetMsg>(newRequest(+RemoteCode::loadLibrary, tag)
                                         ->appendText(library->path.c_str())
                                         ->appendText(library->alias.c_str()))
                           .get());
    Owned<NetMsg> reply(replyFor(link, tag, library->path.c_str(), hostOf(library)));
    statusToError(reply.get(), library->path.c_str(), hostOf(library));
}

void query(QrpcLibrary* library) {
    ComLink* link = library->service->link.get();
    const std::int32_t tag = tagOf(library);
    link->sendAMessage(Owned<NetMsg>(newRequest(+RemoteCode::queryLibrary, tag)->appendText(library->alias.c_str())).get());
    Owned<NetMsg> reply(replyFor(link, tag, library->path.c_str(), hostOf(library)));
    statusToError(reply.get(), library->path.c_str(), hostOf(library));
    // Built aside and moved into the library at the end, so an error halfway leaves the library's
    // functions as they were instead of half filled.
    std::vector<std::unique_ptr<QrpcFunction>> functions;
    for (const RemoteFunctionInfo& info : readLibraryDescription(reply.get())) {
        auto f = std::make_unique<QrpcFunction>();
        f->name = info.name;
        // This id becomes the message code of the request when the function is called.
        f->id = info.id;
        f->description = info.description;
        // The back pointer gives a call its alias, mode and service link. It stays right because
        // the library record is not moved after loading.
        f->library = library;
        for (const RemotePin& pin : info.inputs) {
            f->inputNames.push_back(pin.name);
            f->inputTypes.push_back(qdcKindOf(pin.type));
            f->inputShapes.push_back(pin.shape);
        }
        for (const RemotePin& pin : info.outputs) {
            f->outputNames.push_back(pin.name);
            f->outputTypes.push_back(qdcKindOf(pin.type));
            f->outputShapes.push_back(pin.shape);
        }
        functions.push_back(std::move(f));
    }
    library->functions = std::move(functions);
}

char* copyText(const std::string& text) {
    auto* copy = static_cast<char*>(qelMalloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// With ended set, one more slot holds a null pointer, so three texts take four slots. Without it
// the caller must carry the count separately.
char** copyTexts(const std::vector<std::string>& texts, bool ended) {
    auto** copies = static_cast<char**>(qelMalloc((texts.size() + (ended ? 1 : 0)) * sizeof(char*)));
    for (std::size_t i = 0; i < texts.size(); ++i) copies[i] = copyText(texts[i]);
    if (ended) copies[texts.size()] = nullptr;
    return copies;
}

long* copyLongs(const std::vector<long>& values) {
    // Room for one value even when the list is empty, so the size requested is never zero.
    auto* copy = static_cast<long*>(qelMalloc(std::max<std::size_t>(values.size(), 1) * sizeof(long)));
    std::copy(values.begin(), values.end(), copy);
    return copy;
}

// n must be the number of slots that were filled, because the array itself does not tell its
// length.
void freeTexts(char** texts, std::size_t n) {
    if (!texts) return;
    for (std::size_t i = 0; i < n; ++i) qelFree(texts[i]);
    qelFree(texts);
}

}  // namespace

}  // namespace qel::qapi

using namespace qel;
using namespace qel::qapi;

extern "C" {

// Works in two guarded steps. The first finds or loads the library; the second asks for its
// functions if there are none yet. Loading the same path again therefore also retries a
// description that failed before.
QrpcLibrary* qrpcLoadLibrary(QrpcService* service, const char* path) {
    QrpcLibrary* answer = nullptr;
    guarded([&] {
        if (!service || !path) fail(630, "No service or library path given");
        for (QrpcLibrary* l : table())
            if (l->service == service && ::strcasecmp(l->path.c_str(), path) == 0) {
                // The same path in the same service, ignoring case, answers the existing handle
                // without a second load. Both callers then share one record, and a single unload
                // ends it for both.
                answer = l;
                return;
            }
        if (table().size() >= maxLibraries) fail(401, "500");
        auto library = std::make_unique<QrpcLibrary>();
        library->service = service;
        library->path = path;
        library->alias = "lib" + std::to_string(++nextAlias);
        // Done before the library enters the table, so a refused load leaves no entry and the
        // unique_ptr still owns the record.
        loadInto(library.get());
        table().push_back(library.get());
        answer = library.release();
    });
    // A failed query is recorded; the library is still answered.
    if (answer && answer->functions.empty()) guarded([&] { query(answer); });
    return answer;
}

// The record goes only after the service has confirmed the unload and the table entry is gone. On
// an error the same handle comes back, still allocated; on success the answer is null, and
// pointers from qrpcFindFunction die with the library.
QrpcLibrary* qrpcUnLoadLibrary(QrpcLibrary* library) {
    const long failed = guarded([&] {
        if (!library) fail(630, "No library given");
        ComLink* link = library->service->link.get();
        const std::int32_t tag = tagOf(library);
        link->sendAMessage(Owned<NetMsg>(newRequest(+RemoteCode::unloadLibrary, tag)->appendText(library->alias.c_str())).get());
        Owned<NetMsg> reply(replyFor(link, tag, library->path.c_str(), library->service->host));
        statusToError(reply.get(), library->path.c_str(), library->service->host);
        auto& all = table();
        const auto found = std::find(all.begin(), all.end(), library);
        if (found == all.end()) fail(405);
        all.erase(found);
    });
    if (failed) return library;
    delete library;
    return nullptr;
}

QrpcLibrary* qrpcSetExecutionMode(QrpcLibrary* library, long mode) {
    // Nothing is sent now; sendCall reads the mode at the next call.
    if (library) library->mode = mode;
    return library;
}

QrpcFunction* qrpcFindFunction(QrpcLibrary* library, const char* name) {
    QrpcFunction* answer = nullptr;
    guarded([&] {
        if (!library || !name) fail(630, "No library or function name given");
        // The first name that matches without regard to case wins. No match answers null without
        // recording an error, and a found pointer still belongs to the library.
        for (const auto& f : library->functions)
            if (::strcasecmp(f->name.c_str(), name) == 0) {
                answer = f.get();
                return;
            }
    });
    return answer;
}

char** qrpcGetFunctionNames(QrpcLibrary* library, long* count) {
    char** names = nullptr;
    guarded([&] {
        if (!library) fail(630, "No library given");
        std::vector<std::string> texts;
        for (const auto& f : library->functions) texts.push_back(f->name);
        // The count is written even for a library without functions, where it is 0 and the answer
        // is null.
        if (count) *count = static_cast<long>(texts.size());
        if (!texts.empty()) names = copyTexts(texts, false);
    });
    return names;
}

char** qrpcFreeFunctionNames(QrpcLibrary* library, char** names) {
    if (guarded([&] {
            if (!library) fail(630, "No library given");
        }))
        return names;
    // The length is taken from the library, so names must come from this same library and its
    // function list must not have changed since.
    freeTexts(names, library->functions.size());
    return nullptr;
}

QrpcFunctionNames* qrpcGetFunctionNamesEx(QrpcLibrary* library) {
    QrpcFunctionNames* record = nullptr;
    guarded([&] {
        if (!library) fail(630, "No library given");
        record = static_cast<QrpcFunctionNames*>(qelMalloc(sizeof(QrpcFunctionNames)));
        // Both fields are set before the nested call, which has its own guard: if it fails, the
        // record still comes back with no names and a count of 0.
        record->names = nullptr;
        record->count = 0;
        record->names = qrpcGetFunctionNames(library, &record->count);
    });
    return record;
}

long qrpcFreeFunctionNamesEx(QrpcFunctionNames* names) {
    if (!names) return 0;
    freeTexts(names->names, static_cast<std::size_t>(names->count));
    qelFree(names);
    return 0;
}

// Everything is copied, so the info stays readable after the library is unloaded. It must be given
// back through qrpcFreeFunctionInfo, with its counts unchanged.
QrpcFunctionInfo* qrpcFunctionInfo(QrpcFunction* f) {
    if (!f) return nullptr;
    auto* info = static_cast<QrpcFunctionInfo*>(qelMalloc(sizeof(QrpcFunctionInfo)));
    info->name = copyText(f->name);
    info->numArgs = static_cast<long>(f->inputNames.size());
    info->argTypes = copyLongs(f->inputTypes);
    info->argShapes = copyLongs(f->inputShapes);
    info->argNames = copyTexts(f->inputNames, false);
    info->numResults = static_cast<long>(f->outputNames.size());
    info->resultTypes = copyLongs(f->outputTypes);
    info->resultShapes = copyLongs(f->outputShapes);
    info->resultNames = copyTexts(f->outputNames, false);
    // The description alone has no count field. Its closing null is what printing and freeing use
    // to find the end.
    info->description = copyTexts(f->description, true);
    return info;
}

void qrpcPrintFunctionInfo(const QrpcFunctionInfo* info) {
    if (!info) return;
    std::printf("Function name: '%s'\n", info->name);
    if (info->description && info->description[0]) {
        std::printf("\nFunction description:\n");
        for (char** line = info->description; *line; ++line) std::printf("%s\n", *line);
        std::printf("\n");
    }
    if (info->numArgs == 0) std::printf("No inputs.\n");
    for (long i = 0; i < info->numArgs; ++i)
        std::printf("Input  #%ld '%s', Required type: %10s, Required Shape: %10s\n", i + 1, info->argNames[i],
                    qdcStrForType(info->argTypes[i]), qdcStrForShape(info->argShapes[i]));
    if (info->numResults == 0) std::printf("No outputs.\n");
    for (long i = 0; i < info->numResults; ++i)
        std::printf("Output #%ld '%s', Required type: %10s, Required Shape: %10s\n", i + 1, info->resultNames[i],
                    qdcStrForType(info->resultTypes[i]), qdcStrForShape(info->resultShapes[i]));
}

long qrpcFreeFunctionInfo(QrpcFunctionInfo* info) {
    if (!info) return 0;
    qelFree(info->name);
    qelFree(info->argTypes);
    qelFree(info->argShapes);
    // The argument and result names have no closing null, so their lengths come from the counts
    // stored beside them.
    freeTexts(info->argNames, static_cast<std::size_t>(info->numArgs));
    qelFree(info->resultTypes);
    qelFree(info->resultShapes);
    freeTexts(info->resultNames, static_cast<std::size_t>(info->numResults));
    // Two description lines give 2 here, the index of the closing null.
    std::size_t lines = 0;
    while (info->description[lines]) ++lines;
    freeTexts(info->description, lines + 1);
    qelFree(info);
    return 0;
}

}  // extern "C"
