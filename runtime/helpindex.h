#pragma once

// The index of the plain-text help: one topic a line, each naming the help text file
// that holds it, relative to the index file's directory.

#include "runtime/depobject.h"

namespace qel {

class HelpFile;

class HelpIndex : public DepObject {
    QEL_CLASS(HelpIndex, DepObject)
public:
    HelpIndex* open(const char* path);
    const char* name() const override;
    HelpIndex* name(const char* text);
    int size() const { return count_; }
    int numberOfNodes() const { return count_; }
    int capacity() const { return capacity_; }
    HelpIndex* capacity(int n);
    const char* topicAt(int i) const;
    const char* helpNameAt(int i) const { return topicAt(i); }
    const char* strAt(int i) const { return topicAt(i); }
    const char* fileNameAt(int i) const;
    int offsetOfTopic(const char* text) const;
    // Created on first use and kept.
    HelpFile* nodeAt(int i);
    HelpFile* nodeNamed(const char* text);
    // A new help file each call; the caller owns it.
    HelpFile* helpNodeAt(int i) const;
    bool hasSubTopics() const { return true; }
    int maxWidth() const { return width_; }
    const char* defaultViewName() const { return "ListBox"; }
    HelpIndex* clear();
    Object* copy() const override;
    Object* free() override;

private:
    void checkIndex(int i) const;
    void addEntry(const char* topic, char* fileName);

    char** topics_ = nullptr;
    char** fileNames_ = nullptr;
    HelpFile** nodes_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    char* name_ = nullptr;
    int width_ = 0;
};

}  // namespace qel
