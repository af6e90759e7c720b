#pragma once

// The Default Preferences dialog: the environment's settings on tabbed cards. OK applies
// them to the live session; Save applies them and writes the preferences file; Reset
// reads the file again. The application holds the settings: the dialog reads and
// applies them through PreferenceSettings.

#include <cstdint>

#include "toolkit/dlgbox.h"

namespace qel {

class CheckBox;
class EditView;
class RoloDex;
class ViewGroup;

// The General card's settings.
struct GeneralPreferences {
    bool autoLineRouting = true;
    bool delGlob = true;
    bool saveColorsFonts = false;
    bool debuggingEnabled = true;
    std::int16_t alignmentSpacing = 20;
    bool binaryRunTime = true;
};

class PreferenceSettings {
public:
    virtual GeneralPreferences generalPreferences() = 0;
    virtual void applyGeneralPreferences(const GeneralPreferences& p) = 0;
    // The preferences file: read into the live settings, and written from them.
    virtual void readSysPreferences() = 0;
    virtual void writeSysPreferences() = 0;

protected:
    ~PreferenceSettings() = default;
};

class PrefDlg : public DlgBox {
    QEL_CLASS(PrefDlg, DlgBox)
public:
    static constexpr std::int16_t minSpacing = 1, maxSpacing = 1000, defaultSpacing = 20;

    Object* initialize() override;
    PrefDlg* settings(PreferenceSettings* s) { return settings_ = s, this; }
    PrefDlg* addGeneralTab();
    // Fills the controls from the live settings.
    PrefDlg* setFieldValues();
    // What the controls show; a spacing outside 1 to 1000 becomes 20.
    GeneralPreferences fieldValues() const;
    DlgBox* accept() override;
    PrefDlg* savePreferences();
    PrefDlg* resetFromQelrc();

    RoloDex* roloDex() const { return roloDex_; }
    CheckBox* autoLineRoutingBox() const { return autoLineRouting_; }
    CheckBox* delGlobBox() const { return delGlob_; }
    CheckBox* saveColorsFontsBox() const { return saveColorsFonts_; }
    CheckBox* disableDebugBox() const { return disableDebug_; }
    CheckBox* binaryRunTimeBox() const { return binaryRunTime_; }
    EditView* spacingField() const { return spacing_; }

private:
    PreferenceSettings* settings_ = nullptr;
    RoloDex* roloDex_ = nullptr;
    CheckBox* autoLineRouting_ = nullptr;
    CheckBox* delGlob_ = nullptr;
    CheckBox* saveColorsFonts_ = nullptr;
    CheckBox* disableDebug_ = nullptr;
    CheckBox* binaryRunTime_ = nullptr;
    EditView* spacing_ = nullptr;
};

}  // namespace qel
