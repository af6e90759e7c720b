#pragma once

// AlphaNumeric display: keeps a copy of the last value on its "Data" input and the text
// it shows for it, so a run's result can be read with no window. A clear empties what
// is shown and keeps the value object for the next value to overwrite.

#include <string>

#include "kinds/dispdevice.h"
#include "kinds/displaytext.h"

namespace qel {

class Container;

class AlphaNumeric : public DispDevice {
    QEL_CLASS(AlphaNumeric, DispDevice)
public:
    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }

    Container* container() const { return container_; }
    bool isCleared() const { return isCleared_; }
    bool isIndexingEnabled() const { return indexingEnabled_; }
    AlphaNumeric* isIndexingEnabled(bool flag);
    // What the display shows: one line per element, "" while cleared or empty.
    std::string text() const;
    // The number shown, 0 when there is none (or it is no number).
    double shownReal() const;
    // The number format: its own formatter, else the shared default.
    DisplayFormat& numberFormat() { return format_; }

    bool offersClearInput() const override { return true; }
    void execute() override;
    void clear() override;
    NPortDevice* disconnectInput(std::int16_t n) override;

protected:
    // Takes the Data input's value. A value of the held class is copied in place; with
    // quiet set, an unchanged number then tells nobody, so a view that shows a number
    // does not redraw it.
    void takeData(bool quiet);

private:
    Container* container_ = nullptr;
    DisplayFormat format_;
    bool isCleared_ = false;
    bool indexingEnabled_ = true;
};

}  // namespace qel
