#pragma once

// Interface Operations: a list of interface operations run, in order, on one interface
// (a bus, not an instrument), chosen by its select code and gateway. The interface is
// held only from the first line to the last; an error in a line leaves it reset (a VXI
// one as it is) and released, and names the line.

#include <cstdint>
#include <string>
#include <vector>

#include "kinds/eventobject.h"
#include "kinds/eventwait.h"
#include "kinds/translist.h"

namespace qel {

class IODriver;
struct IntfTransDialogValues;

class MIntfTrans : public WithTimeoutInput<TransList> {
    QEL_CLASS(MIntfTrans, TransList)
public:
    Object* initialize() override;

    int channel() const { return channel_; }
    const char* gatewayName() const { return gateway_.c_str(); }
    // Binds the interface of the select code on the gateway, and retitles the object
    // after it. When there is none the user chooses another or configures an instrument
    // for one; with nobody to ask that is 801 (a select code below 0 binds nothing).
    MIntfTrans* channelAtGateway(int selectCode, const char* gateway);
    // The bus type of the interface, asked of the drivers each time; -1 without one.
    int busType() const;
    // The configured interfaces the object can work on (GPIB, GPIO, serial, VXI), by
    // name, each with its place among the drivers.
    static std::vector<EventChoice> interfaceChoices();
    double timeout() const { return timeout_; }
    // 0 or less is stored as 0.
    MIntfTrans* timeout(double seconds);
    int currentTransNum() const { return currentTransNum_; }

    IOTrans* parse(const char* text) override;
    IOTrans* defaultTransaction() override;
    ClassRecord* transactionClass() const override;

    // Line index into the dialog's record, and back; an index one past the last line
    // appends a new line first, any further one is 431.
    MIntfTrans* getTransAt(IntfTransDialogValues& record, int index);
    MIntfTrans* putTransAt(const IntfTransDialogValues& record, int index);

    NPortDevice* preRun() override;
    void execute() override;
    NPortDevice* postRun(bool endedInError) override;

    MIntfTrans* timeoutPinPing();

    bool hasImplementation() const override { return true; }
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* key, Stream* reader) override;

private:
    // "Interface Op's: gpib7 @ 7".
    void reNameDevice();

    int channel_ = -1;
    std::string gateway_;
    IODriver* driver_ = nullptr;
    double timeout_ = 5.0;
    int currentTransNum_ = 0;
    std::string lastDefaultName_;
};

}  // namespace qel
