/*
 * Sets up a text array with one dimension, empties it on request and loads whole files as single
 * texts. readFile only returns the text it read; it does not store it in the array.
 */
#include "values/notemodel.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/scopedfile.h"

namespace qel {

QEL_DEFINE_CLASS(NoteModel, nullptr,
                 QEL_METHOD("clear", &NoteModel::clear),
                 QEL_METHOD("readFile:", &NoteModel::readFile));

Object* NoteModel::initialize() {
    super::initialize();
    numDims(1);
    return this;
}

Container* NoteModel::newScalar() const { return CString::new_(); }

NoteModel* NoteModel::clear() {
    curNumElements(0);
    return this;
}

char* NoteModel::readFile(const char* path) const {
    ScopedFile file(path ? std::fopen(path, "re") : nullptr);
    // A null path is reported as a missing file, since no open was tried that could have set
    // errno.
    if (!file) errorNumber(errErrnoToNumber(path ? errno : ENOENT));
    struct stat st {};
    if (::fstat(::fileno(file.get()), &st) != 0) errorNumber(errErrnoToNumber(errno));
    // Read no more than the size: a file that grows meanwhile cannot overrun the block.
    const auto size = static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0);
    OwnedBlock<char> text(static_cast<char*>(sc_malloc(size + 1)));
    const std::size_t got = std::fread(text.get(), 1, size, file.get());
    if (std::ferror(file.get())) errorNumber(errErrnoToNumber(errno));
    // Fewer bytes than the size may have arrived, so the text ends at the count read.
    text.get()[got] = '\0';
    return text.release();
}

}  // namespace qel
