#pragma once

// The topics of one plain-text help file. A topic starts with a line beginning with
// HELP and its name, and ends with a line of END HELP; a file without any HELP line is
// one unnamed topic holding all its lines.

#include <cstdio>

#include "runtime/depobject.h"

namespace qel {

class Collection;
class HelpNode;

// Opens the file at the path, else the file of that name in the install help folder;
// raises 703 with the path when neither opens. *opened receives the path used (a new text).
std::FILE* helpOpenFile(const Object* reader, const char* path, char** opened);

class HelpFile : public DepObject {
    QEL_CLASS(HelpFile, DepObject)
public:
    HelpFile* open(const char* path);
    HelpNode* nodeNamed(const char* text) const;
    int offsetOfTopic(const char* text) const;
    int size() const;
    int numberOfNodes() const { return size(); }
    HelpNode* helpNodeAt(int i) const { return nodeAt(i); }
    HelpNode* nodeAt(int i) const;
    const char* helpNameAt(int i) const;
    const char* strAt(int i) const { return helpNameAt(i); }
    bool hasSubTopics() const { return true; }
    int maxWidth() const { return width_; }
    const char* name() const override;
    HelpFile* name(const char* text);
    const char* defaultViewName() const { return "ListBox"; }
    HelpFile* clear();
    Object* copy() const override;
    Object* free() override;

private:
    void readTopics(std::FILE* file, const char* opened);

    Collection* nodes_ = nullptr;
    int width_ = 0;
    char* name_ = nullptr;
};

}  // namespace qel
