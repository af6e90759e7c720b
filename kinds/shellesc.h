#pragma once

// What both Execute Program kinds share: the command line, whether to wait for the
// program's end, and the splitting of a command line into an argument vector (no shell
// is involved unless a kind asks for one). A data input named "Command" feeds the
// command value, so each execution runs, and a save keeps, the text that arrived last. The settings are values the object watches, so that
// the open view edits them in place.

#include <string>
#include <vector>

#include "kinds/tfpipe.h"

namespace qel {

class Container;
class CString;
class Enum;
class InputTerm;
class StrArray;

class ShellEsc : public TFPipe {
    QEL_CLASS(ShellEsc, TFPipe)
public:
    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;

    const char* commandStr() const;
    ShellEsc* commandStr(const char* text);
    bool waitForExit() const;
    ShellEsc* waitForExit(bool on);
    CString* command() const { return command_; }
    Enum* waitForProgExit() const { return wait_; }
    void getComponentFrom(const char* name, Stream* reader) override;

    // Whether the kind talks to its program with transactions (and takes other inputs).
    virtual bool transactionsSupported() const { return true; }
    StrArray* dataInputNames() const override;
    // Without transactions only "Command" may be added (303).
    InputTerm* addDataInputAt(const char* name, std::int16_t n) override;
    Container* componentNamed(const char* name) override;
    const char* accessSelectorFor(const char* name) const override;

    // A setting edited in its value is announced as the object's.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // Words of a command line: blanks separate them outside quotes; double and single
    // quotes group, each literal inside the other. 623 for a quote left open.
    static std::vector<std::string> createArgvList(const char* text);

protected:
    // The setting watched, announced as the object's when edited.
    template <class V>
    V* watched(V* setting) {
        setting->addDependent(this);
        settings_.push_back(setting);
        return setting;
    }

    CString* command_ = nullptr;
    Enum* wait_ = nullptr;

private:
    std::vector<Container*> settings_;
};

}  // namespace qel
