#pragma once

// Panel Driver: a Component Driver that keeps its own copy of the instrument's state.
// Several of them may share one driver; before one runs, its copy becomes the driver's
// current state and is sent to the instrument, and every component a run changes is
// copied back and its panel widgets listed for redrawing. The saved program keeps the
// copy component by component.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "instio/driver.h"
#include "instio/fieldvalue.h"
#include "kinds/idnport.h"

namespace qel {

class StateVec : public IdNPort, public DriverViews {
    QEL_CLASS(StateVec, IdNPort)
public:
    using IdNPort::driver;
    IdNPort* driver(Driver* d) override;
    bool isComponentDriver() const override { return false; }
    void setCurrent() override;
    void setName() override;
    // Makes the copy the driver's current state and brings the instrument to it.
    void recallState();

    // The copy, by component ordinal: the validity byte (0 never set, 1 valid, 2 don't
    // care, 255 invalid) and the value after it.
    const std::vector<std::uint8_t>& stateVector() const { return state_; }
    std::uint8_t stateAtOrd(int ord) const;
    // Enum and Int16 as a real, a Real as it is; 999 for other kinds.
    double valueAtOrd(int ord) const;
    double realValueAtOrd(int ord) const;
    std::int16_t shortValueAtOrd(int ord) const;
    // The copy's text, where the Component Driver's strValueAtOrd reads the driver's.
    const char* strValueAtOrd(int ord) const;
    std::vector<std::int16_t> iarrayValueAtOrd(int ord) const;
    std::vector<double> rarrayValueAtOrd(int ord) const;
    // Rows of an array component, counted from 1 and `columns` elements long: `size`
    // elements of row1 to the start of the destination (ints for an Int16 Array, else
    // reals) and, when row2 is not 0, `size` elements of row2 from element
    // size x (row2 - 1) on. A row, size or destination the component does not fit is
    // refused (999) before anything is copied.
    void arrayValueAtOrd(int ord, std::span<std::int16_t> ints, std::span<double> reals, bool isInt, int row1, int row2,
                         int size, int columns) const;

    // A panel value expression (a number, or a component of the copy) and the limits and
    // step an Int16 or Real component's range gives; 999 for the other kinds.
    double valueAtExpr(const std::uint8_t* expr) const override;
    double lowerLimitAtOrd(int ord) const;
    double upperLimitAtOrd(int ord) const;
    // The step's bytes: its LOG flag, then its two expressions 8 and 24 bytes on; nil
    // for a component of another kind.
    const std::uint8_t* stepAtOrd(int ord) const;
    StepSpec stepOf(const std::uint8_t* spec) const;

    // Into the copy only; the validity stays. A text longer than the component takes is
    // cut, with a caution.
    void realValueAtOrd(double value, int ord);
    void shortValueAtOrd(std::int16_t value, int ord);
    void strValueAtOrd(const char* value, int ord);
    void iarrayValueAtOrd(const std::vector<std::int16_t>& values, int ord);
    void rarrayValueAtOrd(const std::vector<double>& values, int ord);

    // Through the driver, then the value read back into the copy.
    void setOrdRealValue(int ord, double value);
    void setOrdStrValue(int ord, const char* value);
    void getOrd(int ord);
    void updateComp(int ord);

    // Components changed by the driver: each one's update actions run (on panels only),
    // then it is listed once for updateViews.
    void postViewUpdate(int ord) override;
    void postViewUpdateNoUpdateActions(int ord);
    // Copies the listed components back and tells the view which widgets to redraw.
    void updateViews();
    const std::vector<std::int16_t>& viewUpdateList() const { return viewUpdates_; }
    void panelShow(int panel, bool show) override;
    void notifyMessage(const std::string& text) override;
    const std::string& lastMessage() const { return message_; }

    bool haveSyncComponent() const;
    // Reads the instrument's settings into the driver through its SYNC component.
    void sync();
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;

    // Components the copy has never set take their initial validity and value.
    void setInitials();
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* key, Stream* reader) override;
    Object* awake() override;

protected:
    void prepareRun() override;
    void runEnded() override;

private:
    std::uint8_t* slot(int ord);
    const std::uint8_t* slot(int ord) const;
    std::size_t elements(int ord) const;
    void readState(Stream* reader);
    bool readComponent(Stream* reader);
    void saveComponent(int ord, Stream* writer, std::int16_t level) const;

    std::vector<std::uint8_t> state_;
    std::vector<int> compUpdates_;
    std::vector<std::int16_t> viewUpdates_;
    std::string message_;
};

}  // namespace qel
