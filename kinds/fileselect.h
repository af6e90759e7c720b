#pragma once

// File Selection: the operator picks a file name in the file dialog, to read (the file
// must exist) or to write (overwriting asks first), starting in a folder with a name or
// wildcard; the program goes on along "File Name" with the full path, or "Cancel".

#include <cstdint>
#include <string>

#include "model/nportdev.h"

namespace qel {

class FileSelect : public NPortDevice {
    QEL_CLASS(FileSelect, NPortDevice)
public:
    enum Mode : std::int32_t { Reading = 0, Writing = 1 };

    Object* initialize() override;
    PropertyList* createPropertyList() override;

    const char* promptStr() const { return prompt_.c_str(); }
    FileSelect* promptStr(const char* text);
    const char* initialDirectoryStr() const { return initialDirectory_.c_str(); }
    FileSelect* initialDirectoryStr(const char* text);
    const char* initialFileStr() const { return initialFile_.c_str(); }
    FileSelect* initialFileStr(const char* text);
    std::int32_t dialogModeVal() const { return mode_; }
    FileSelect* dialogModeVal(std::int32_t mode);
    bool cancelled() const { return cancelled_; }

    // The path the dialog opens on: the folder ("~/" and "~installDir" expanded) joined
    // with the name or wildcard.
    static std::string startPath(const std::string& directory, const std::string& file);

    StrArray* dataInputNames() const override;
    void getComponentFrom(const char* name, Stream* reader) override;
    // Asks the operator; 914 when no dialog can be shown.
    void execute() override;
    bool hasConditionalOutputs() const override { return true; }
    void queryOutputPinsState(std::uint8_t* fired) const override;
    NPortDevice* propagate(InterpThread* thread) override;
    NPortDevice* inferTypes() override;

private:
    std::int32_t modeOfThisRun() const;

    std::string initialDirectory_;
    std::string initialFile_ = "*.*";
    std::int32_t mode_ = Reading;
    std::string prompt_ = "Enter File Name:";
    bool cancelled_ = false;
};

}  // namespace qel
