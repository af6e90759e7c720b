#pragma once

// The settings of one graph scale as a column of fields, which the caller places beside
// the labels made by returnScaleTextVG: shown or not, name, automatic scaling, limits,
// label spacing, mapping, log cycles and pen, then the step size of a strip chart or
// the reference of a polar graph. The fields are filled from the plot area and written
// back only by accept. The X panel edits scale 0's X range and the X mapping of every
// scale; the panel that is always shown owns the graph-wide settings.

#include <cstdint>
#include <vector>

#include "toolkit/viewgroup.h"

namespace qel {

class Button;
class CheckBox;
class CXField;
class EnumField;
class GenField;
class StringView;
class XYDevice;
class XYDisplay;
class XYGraticule;

class ScaleInfoVG : public ViewGroup {
    QEL_CLASS(ScaleInfoVG, ViewGroup)
public:
    // The labels of the panel's rows; scale -1 is the X scale.
    static ViewGroup* returnScaleTextVG(bool polar, bool tracking, int pad, bool propTab, int scale);
    // "X", "Y MAIN", "Y RIGHT1" ... ("R ..." when polar).
    static const char* scaleName(bool polar, bool xAxis, int scale);

    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    ScaleInfoVG* forGraph(XYDisplay* g);
    // The graph object, which holds the automatic scaling and the step size.
    ScaleInfoVG* forDevice(XYDevice* d);
    ScaleInfoVG* atScale(int i);
    ScaleInfoVG* isXAxis(bool f);
    ScaleInfoVG* alwaysShown(bool f);
    ScaleInfoVG* penCoupledTo(ScaleInfoVG* partner);
    ScaleInfoVG* registerAnAutoAutoScaleSlave(ScaleInfoVG* slave);

    ScaleInfoVG* fillInValues();
    // Raises the scale's error for a limit it refuses; what came before stays applied.
    ScaleInfoVG* accept();

    ScaleInfoVG* toggleAutoAutoScale();
    ScaleInfoVG* setAutoScaleTo(int v);
    ScaleInfoVG* setLogcycleEditable();
    ScaleInfoVG* editColor();
    ScaleInfoVG* changeColorLabelToPen(int pen);

    CheckBox* showCheck() const { return showCheck_; }
    GenField* nameField() const { return nameField_; }
    EnumField* autoField() const { return autoField_; }
    CXField* maxField() const { return maxField_; }
    CXField* minField() const { return minField_; }
    EnumField* labelSpacingField() const { return labelSpacingField_; }
    EnumField* mappingField() const { return mappingField_; }
    CXField* logCyclesField() const { return logCyclesField_; }
    Button* colorButton() const { return colorButton_; }
    CXField* stepSizeField() const { return stepSizeField_; }
    EnumField* cornerField() const { return cornerField_; }
    CXField* refValueField() const { return refValueField_; }

private:
    XYGraticule* scale() const;
    bool polar() const;
    bool tracking() const;
    void attachField(View* v);

    ViewGroup* fieldColumn_ = nullptr;
    CheckBox* showCheck_ = nullptr;
    GenField* nameField_ = nullptr;
    EnumField* autoField_ = nullptr;
    CXField* maxField_ = nullptr;
    CXField* minField_ = nullptr;
    EnumField* labelSpacingField_ = nullptr;
    EnumField* mappingField_ = nullptr;
    CXField* logCyclesField_ = nullptr;
    Button* colorButton_ = nullptr;
    CXField* stepSizeField_ = nullptr;
    EnumField* cornerField_ = nullptr;
    CXField* refValueField_ = nullptr;
    XYDisplay* graph_ = nullptr;
    XYDevice* device_ = nullptr;
    int scaleIndex_ = -1;
    ScaleInfoVG* penPartner_ = nullptr;
    std::vector<ScaleInfoVG*> autoSlaves_;
    bool isXAxis_ = false;
    bool alwaysShown_ = false;
    bool filled_ = false;
};

}  // namespace qel
