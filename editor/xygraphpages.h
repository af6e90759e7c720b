#pragma once

// The fields of a graph's properties dialog while it is open: what the view reads back
// when the dialog is accepted.

#include <vector>

#include "editor/xygraphview.h"

namespace qel {

class CheckBox;
class ColorField;
class CXField;
class FontField;
class NumFormatVG;
class RadioVG;
class ScaleInfoVG;
class StringView;
class TitledVG;
class TraceInfoVG;

struct XYGraphView::Pages {
    // The General card.
    TitledVG* bufferGroup = nullptr;
    RadioVG* buffer = nullptr;
    CXField* bufferSize = nullptr;
    StringView* sizeLabel = nullptr;
    // Traces legend, scales legend, scale labels, scroll bars, auto-scale button, editing.
    CheckBox* layout[6] = {};
    RadioVG* grid = nullptr;
    RadioVG* markers = nullptr;
    CheckBox* interpolate = nullptr;
    ColorField* background = nullptr;
    FontField* ticFont = nullptr;
    std::vector<TraceInfoVG*> traces;
    ScaleInfoVG* xScale = nullptr;
    std::vector<ScaleInfoVG*> scales;
    NumFormatVG* xFormat = nullptr;
    std::vector<NumFormatVG*> scaleFormats;
};

}  // namespace qel
