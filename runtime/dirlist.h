#pragma once

// The model behind the file choosers: the directory that a typed path names, listed as
// its sub-directories and the files passing an extension filter, sorted ignoring case,
// and completion of a partly typed file name.

#include <cstdint>

#include "runtime/depobject.h"

namespace qel {

// File status read on demand for a listed name.
struct DirFileInfo {
    std::int64_t size;
    std::int64_t modified;
    std::uint32_t mode;
};

class DirList : public DepObject {
    QEL_CLASS(DirList, DepObject)
public:

    Object* initialize() override;

    // ".txt", or several as ".gif;*.icn;*.bmp"; nil lists every file.
    DirList* extension(const char* filter);
    DirList* open(const char* path);
    DirList* reRead();

    int size() const { return count_; }
    const char* strAt(int i);
    DirList* createFileInfoAt(int i);
    const DirFileInfo* fileInfoAt(int i);
    int firstOffsetMatching(const char* prefix) const;
    int offsetOfStr(const char* text);
    DirList* deleteAt(int i);
    DirList* addStr(const char* text);
    DirList* addStrLength(const char* text, int n);
    DirList* capacity(int n);
    DirList* computeMaxWidth();
    int maxWidth() const;
    const char* fullPath() const { return fullPath_; }
    const char* directoryName() const { return directoryName_; }
    const char* baseName() const;
    int baseNameOffset() const { return firstOffsetMatching(baseName()); }
    DirList* autoComplete(const char* text);
    DirList* clearFileList();
    DirList* clear();
    Object* free() override;

private:
    void checkIndex(int i) const;
    // Takes the directory part of fullPath; answers whether it differs from the last one.
    bool deriveDirectoryName();
    bool isDirectory(const char* name) const;

    char** names_ = nullptr;
    DirFileInfo** infos_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
    int width_ = 0;
    char* fullPath_ = nullptr;
    char* directoryName_ = nullptr;
    char* extension_ = nullptr;
};

}  // namespace qel
