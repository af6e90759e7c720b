#pragma once

// To/From VXIplug&play: calls functions of one plug-and-play instrument driver, one
// call per transaction, in order, each time it runs. The object names a configured
// instrument; through the name it shares the driver session of every object naming the
// same instrument. Arguments are expressions over the object's pin names and the
// driver's header constants; outputs written as plain names go to the pins of those
// names. A negative status raises with the driver's explanation, a positive one is a
// caution unless cautions are ignored.

#include <cstdint>
#include <string>

#include "instio/deviceuser.h"
#include "kinds/translist.h"

namespace qel {

class DLLFunc;
class PlugDvr;
class PPLib;
struct FpPanel;

class PlugTrans;

class Plug : public TransList, public DeviceUser {
    QEL_CLASS(Plug, TransList)
public:
    // The function chooser, a dialog the editor supplies: a new transaction calling the
    // chosen function, nil when the user chose none.
    using FunctionChooser = PlugTrans* (*)(Plug*);
    static void functionChooser(FunctionChooser chooser);

    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    // Each transaction's parameter count, then per parameter "T " and its buffer size,
    // or "F" for none. The setter keeps the list for awake, which applies it.
    StrArray* parmInfo();
    Plug* parmInfo(StrArray* list);
    Object* awake() override;

    const std::string& ioDeviceName() const { return deviceName_; }
    // The Instrument Manager's users: it keeps the instrument and closes the session when
    // the instrument's driver settings change.
    const char* usedDeviceName() const override { return deviceName_.c_str(); }
    Use deviceUse() const override { return plugAndPlay; }
    void closeDriverSession() override { doCloseIfNeeded(); }
    Plug* ioDeviceName(const char* name);
    PlugDvr* driverIfExists() const { return session_; }
    // The session, made on first use.
    PlugDvr* driver();
    const std::string& prefixName();
    std::int32_t viSession();
    PPLib* library();
    // A name for an expression that is no constant of the driver.
    bool isValidName(const char* text) const override;
    bool ignoreCautionsFromTransactions() const { return ignoreCautions_; }
    Plug* ignoreCautionsFromTransactions(bool on);
    void doCloseIfNeeded();

    IOTrans* parse(const char* text) override;
    IOTrans* defaultTransaction() override;
    // A transaction for the function the user chooses (431 outside 0..count); nil, and
    // nothing changed, when none is chosen.
    TransList* insertTransAt(int index) override;
    PlugTrans* chooseNewFP();
    // A call of no function, to be replaced by a pasted text.
    Plug* insertBlankTransAt(int index);
    // The chooser dialog, kept from its first use until the object is freed.
    Object* chooserDialog() const { return chooserDialog_; }
    void chooserDialog(Object* dialog) { chooserDialog_ = dialog; }
    // Whether the text is a call the driver takes ("/NOP/ " skipped).
    bool pasteAllowed(const char* text);
    // The status of the transaction at index while it runs or after it failed; else 0.
    std::int32_t returnValueAt(int index) const { return index >= 0 && index == returnIndex_ ? returnValue_ : 0; }
    std::int32_t returnValue() const { return returnValue_; }

    // Which library holds the function: -1 the driver's own, i >= 0 its i-th child (602
    // when none does).
    int childOffsetForFunc(const char* name);
    std::string libNameForFunc(const char* name);
    // The callable function of the header (602 when the header lacks it).
    DLLFunc* symFuncForFuncName(const char* name);
    // The function's panel, nil when no panel file has it.
    const FpPanel* fpPanelNamed(const char* name);
    bool hasDataOutputNamed(const char* name) const;
    // Status-like types only: the long integers and ViStatus.
    bool dataTypeIdOkForReturnType(int id);
    int userDataTypeForId(int id);

    void execute() override;
    NPortDevice* postRun(bool endedInError) override;

    bool hasImplementation() const override { return true; }
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* key, Stream* reader) override;

protected:
    bool outputsMayShareInputNames() const override { return true; }

private:
    void updatePlugSymbols();
    void callAll();

    StrArray* savedParmInfo_ = nullptr;
    // The list read with the object, until its awake applies it.
    StrArray* loadedParmInfo_ = nullptr;
    std::string deviceName_;
    // The prefix the file named, written back while no configured device names one.
    std::string readPrefix_;
    PlugDvr* session_ = nullptr;
    Object* chooserDialog_ = nullptr;
    int currentTrans_ = 0;
    int returnIndex_ = -1;
    std::int32_t returnValue_ = 0;
    bool ignoreCautions_ = false;
    // The table refill and the header constants' stamp the table holds the constants of.
    std::uint64_t constantsFill_ = 0;
    std::uint64_t constantsStamp_ = 0;
};

}  // namespace qel
