#pragma once

// What every view built from a driver's panel-object record shares: the record's
// ordinal (negative; 0 for a widget's label) and its entry, by the negated ordinal, in
// the Panel Driver view's list of panel objects.

#include <cstdint>
#include <vector>

namespace qel {

class View;

class IdWidget {
public:
    std::int16_t widgetOrd() const { return widgetOrd_; }
    void widgetOrd(std::int16_t ord) { widgetOrd_ = ord; }
    // Enters the view at slot -widgetOrd; a label (ordinal 0) stays out. Panels also
    // enter what they hold.
    virtual void addWidgetsTo(std::vector<View*>& list);

protected:
    virtual ~IdWidget() = default;

private:
    std::int16_t widgetOrd_ = 0;
};

}  // namespace qel
