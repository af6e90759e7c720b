#pragma once

// The detail view of a Panel Driver object: the instrument's front panel built from the
// driver's panel-object records. Sub-panels are built the first time the driver shows
// them; the widgets of components a run changed are redrawn; the driver's messages are
// shown as notices. Its menu adds pins by clicking a component, shows the instrument's
// configuration and synchronises the driver with the instrument.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editor/ptabvg.h"

namespace qel {

class Driver;
class IDPanel;
class StateVec;

class IdStateVw : public PTabVG {
    QEL_CLASS(IdStateVw, PTabVG)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    using PTabVG::model;
    View* model(Object* m) override;
    StateVec* object() const;
    IDPanel* mainPanel() const { return mainPanel_; }

    // The panel or widget view of a panel-object ordinal; nil when not built.
    View* objectAtOrd(int ord) const;
    void showPanelOrd(int ord);
    void hidePanelOrd(int ord);
    void updateViews();
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // A driver message cut into the lines of its notice.
    static std::vector<std::string> messageLines(const std::string& text);

    void config();
    void sync();
    bool haveSyncComponent() const;
    bool addInputsAllowed() const;
    bool addOutputsAllowed() const { return addInputsAllowed(); }
    void addFieldInput() { addFieldPin(true); }
    void addFieldOutput() { addFieldPin(false); }
    // The component (or, for a plot, the trace) under the point; empty when the user
    // cancelled the choice. Raises 312 or 315 for a point on nothing that can be one.
    std::string findComponentAt(PackedPoint p, bool input);

    MenuView* defaultMenu() override;
    bool processEvent() override;
    void saveToLevel(Stream* writer, int level) override;
    using PTabVG::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;
    using PTabVG::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    bool haveForegroundColor() override { return false; }
    bool haveForegroundFont() override { return false; }
    bool haveBackgroundColor() override { return false; }

    // Building, from the driver's records.
    void buildMainPanel(bool buildSubViews);
    void build(IDPanel* parent, int first, bool buildSubViews);
    void buildSubViewsForPanel(IDPanel* panel, int ord);
    static ColorIndex colorIndexFromRGBM(const std::uint8_t* color);
    static void setColorsOn(View* v, const std::uint8_t* background, const std::uint8_t* foreground);
    static void setFontFor(View* v, int cellWidth, int cellHeight);
    // Where a record of x, y (its bottom edge above the parent's), width and height goes in
    // a parent of that outside origin and height.
    static PackedPoint placement(PackedPoint parentOrigin, int parentHeight, int x, int y, int h);

private:
    Driver* driver() const;
    std::span<std::uint8_t> record(int ord) const;
    void place(View* v, IDPanel* parent, std::span<const std::uint8_t> rec);
    void buildField(IDPanel* parent, int ord);
    void buildXY(IDPanel* parent, int ord);
    void buildPanel(IDPanel* parent, int ord);
    void buildText(IDPanel* parent, int ord);
    void buildBitmap(IDPanel* parent, int ord);
    void buildColorAlarm(IDPanel* parent, int ord);
    void buildLabel(IDPanel* parent, View* field, std::span<const std::uint8_t> rec, int ord);
    void resetDevice();
    void showMessage(const std::string& text);
    void addFieldPin(bool input);
    std::string chooseTrace(const std::vector<std::string>& traces, bool input);
    void freePanels();

    IDPanel* mainPanel_ = nullptr;
    std::vector<View*> panelObjects_;
};

}  // namespace qel
