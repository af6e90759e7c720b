#pragma once

// The lamp of a colour alarm: a round or rectangular patch in the colour of the zone,
// with an optional bevelled rim and the zone's text centred on it. The Color Alarm's
// open view and a driver panel's colour alarm both draw it.

#include <string>

#include "toolkit/drawingtypes.h"
#include "toolkit/packedpoint.h"

namespace qel {

class DispDriver;
class Region;

struct AlarmLamp {
    bool round = true;
    bool border3d = true;
    int borderWidth = 5;
};

// Draws the lamp over the area at `at` of `size`, in a view `height` high (the lamp's
// area and a read-out below it): the text's clip is measured on the view's height.
void drawAlarmLamp(DispDriver& d, const AlarmLamp& lamp, PackedPoint at, PackedPoint size, int height, ColorIndex color,
                   const std::string& text, FontIndex font, ColorIndex foreground, Region* clip);

}  // namespace qel
