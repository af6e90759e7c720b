#pragma once

// The Default Preferences dialog: the environment's settings on tabbed cards. OK applies
// them to the live session; Save applies them and writes the preferences file; Reset
// reads the file again. The application holds the settings: the dialog reads and
// applies them through PreferenceSettings.

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/dlgbox.h"
#include "values/compatmode.h"

namespace qel {

class CheckBox;
class ColorField;
class CXField;
class DiamondBox;
class GenField;
class EnumField;
class FontField;
class NumFormatVG;
class RoloDex;
class RootContext;
class TitledVG;
class ViewGroup;


// The General card's settings.
struct GeneralPreferences {
    bool autoLineRouting = true;
    bool delGlob = true;
    bool saveColorsFonts = false;
    bool debuggingEnabled = true;
    std::int16_t alignmentSpacing = 20;
    bool binaryRunTime = true;
    std::int16_t compatMode = COMPAT_50;
    // Speed of the data-flow animation on lines, 1 (slowest) to 10.
    std::int16_t dataFlowRate = 6;
};

// The Printing card's settings; the magnification in percent, 1 to 1000.
struct PrintPreferences {
    int magnification = 100;
    bool headerPage = true;
    bool programExplorer = true;
    bool overviewPage = true;
    bool ioConfiguration = true;
};

// The Web Server card's settings.
struct WebServerPreferences {
    bool running = false;
    std::string root;
    int port = 80;
    int timeout = 60;  // seconds, cut toward zero
    std::string logFile;
};

class PreferenceSettings {
public:
    virtual GeneralPreferences generalPreferences() = 0;
    // Puts the settings in force, the compatibility mode among them.
    virtual void applyGeneralPreferences(const GeneralPreferences& p) = 0;
    virtual PrintPreferences printPreferences() { return {}; }
    virtual void applyPrintPreferences(const PrintPreferences&) {}
    // The web server: its settings; whether a port can be bound; the settings put in
    // force, the server started, restarted or stopped as enabled says.
    virtual WebServerPreferences webServerPreferences() { return {}; }
    virtual bool webPortFree(int) { return true; }
    virtual void applyWebServerPreferences(const WebServerPreferences&, bool) {}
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
    // The main program, whose trig mode the dialog edits and whose expressions a change
    // of compatibility mode checks.
    PrefDlg* program(RootContext* p) { return program_ = p, this; }
    // While a run goes on the mode, trig mode and debug settings cannot change.
    PrefDlg* programRunning(bool r) { return running_ = r, this; }
    PrefDlg* addGeneralTab();
    PrefDlg* addColorsTab();
    PrefDlg* addFontsTab();
    PrefDlg* addNumberTab();
    PrefDlg* addPrintingTab();
    PrefDlg* addWebServerTab();
    // Fills the controls from the live settings.
    PrefDlg* setFieldValues();
    // What the controls show; a spacing outside 1 to 1000 becomes 20.
    GeneralPreferences fieldValues() const;
    // Nil, the dialog staying open, when a web server setting is refused.
    DlgBox* accept() override;
    PrefDlg* savePreferences();
    PrefDlg* resetFromQelrc();
    PrefDlg* help();
    // Whether the last OK changed the program (mode, trig mode, saved colours or fonts).
    bool programChanged() const { return programChanged_; }

    // Change handlers of the controls.
    PrefDlg* modeChosen(int mode);
    PrefDlg* trigModeChosen(int mode);
    PrefDlg* colorPropNameChanged();
    PrefDlg* colorPropValueChanged();
    PrefDlg* fontPropNameChanged();
    PrefDlg* fontPropValueChanged();
    PrefDlg* printColorPropNameChanged();
    PrefDlg* bwPropValueChanged();
    PrefDlg* magnitudeChanged();
    PrefDlg* alignSpacingChanged();

    RoloDex* roloDex() const { return roloDex_; }
    CheckBox* autoLineRoutingBox() const { return autoLineRouting_; }
    CheckBox* delGlobBox() const { return delGlob_; }
    CheckBox* saveColorsFontsBox() const { return saveColorsFonts_; }
    CheckBox* disableDebugBox() const { return disableDebug_; }
    CheckBox* binaryRunTimeBox() const { return binaryRunTime_; }
    GenField* spacingField() const { return spacing_; }
    TitledVG* enableServerGroup() const { return enableServer_; }
    GenField* rootField() const { return root_; }
    GenField* portField() const { return port_; }
    GenField* timeoutField() const { return timeout_; }
    GenField* logFileField() const { return logFile_; }
    DiamondBox* modeBox(int mode) const { return modes_[mode - 1]; }
    DiamondBox* trigBox(int mode) const { return trigModes_[mode]; }
    EnumField* dataFlowField() const { return dataFlow_; }
    EnumField* colorElementField() const { return colorElement_; }
    ColorField* colorField() const { return color_; }
    EnumField* fontElementField() const { return fontElement_; }
    FontField* fontField() const { return font_; }
    EnumField* printElementField() const { return printElement_; }
    EnumField* darknessField() const { return darkness_; }
    CXField* magnificationField() const { return magnification_; }
    CheckBox* printBox(int i) const { return printBoxes_[i]; }
    NumFormatVG* numberGroup() const { return number_; }

    // The darkness the Printing card shows for a stored grey level: automatic (255)
    // stays, any other level is brought into 0 to 100 and cut to a multiple of 10.
    static std::int8_t shownDarkness(std::uint8_t stored);

private:
    // The card's checks, in the order OK makes them; false after the error box.
    bool webServerAccepted();
    // Shown over the dialog, then kept for "View Last Error".
    void errorBox(const char* title, const std::string& lines);
    // The compatibility-mode checks of OK; false, the mode put back, after the error box.
    bool modeChangeAccepted();
    // After the new mode is in force: entering or leaving Standard reparses every
    // expression, cautions about problems, and uncompiles.
    void modeChanged(std::int16_t from, std::int16_t to);
    int chosenMode() const;
    int chosenTrigMode() const;
    void setDisplayFieldValues();
    // True when a saved table changed (the program then holds other colours or fonts).
    bool applyColors();
    bool applyFonts();
    PrintPreferences printFieldValues() const;

    PreferenceSettings* settings_ = nullptr;
    RoloDex* roloDex_ = nullptr;
    CheckBox* autoLineRouting_ = nullptr;
    CheckBox* delGlob_ = nullptr;
    CheckBox* saveColorsFonts_ = nullptr;
    CheckBox* disableDebug_ = nullptr;
    CheckBox* binaryRunTime_ = nullptr;
    GenField* spacing_ = nullptr;
    TitledVG* enableServer_ = nullptr;
    GenField* root_ = nullptr;
    GenField* port_ = nullptr;
    GenField* timeout_ = nullptr;
    GenField* logFile_ = nullptr;
    bool serverWasRunning_ = false;

    RootContext* program_ = nullptr;
    GeneralPreferences opening_;
    bool programChanged_ = false;
    DiamondBox* modes_[3] = {};
    DiamondBox* trigModes_[3] = {};
    EnumField* dataFlow_ = nullptr;
    std::int16_t openingMode_ = COMPAT_50;
    bool running_ = false;

    // The Colors, Fonts and Printing cards edit copies of the tables' entries, written
    // back on OK: a base colour, font or darkness per entry, -1 where not edited.
    std::vector<std::int32_t> colors_, fonts_;
    std::vector<std::int8_t> darknesses_;
    EnumField* colorElement_ = nullptr;
    ColorField* color_ = nullptr;
    EnumField* fontElement_ = nullptr;
    FontField* font_ = nullptr;
    EnumField* printElement_ = nullptr;
    EnumField* darkness_ = nullptr;
    CXField* magnification_ = nullptr;
    CheckBox* printBoxes_[4] = {};
    PrintPreferences openingPrint_;
    NumFormatVG* number_ = nullptr;
};

}  // namespace qel
