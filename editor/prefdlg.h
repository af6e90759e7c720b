#pragma once

// The Default Preferences dialog: the environment's settings on tabbed cards. OK applies
// them to the live session; Save applies them and writes the preferences file; Reset
// reads the file again. The application holds the settings: the dialog reads and
// applies them through PreferenceSettings.

#include <cstdint>
#include <string>

#include "toolkit/dlgbox.h"

namespace qel {

class CheckBox;
class EditView;
class RoloDex;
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
    virtual void applyGeneralPreferences(const GeneralPreferences& p) = 0;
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
    PrefDlg* addGeneralTab();
    PrefDlg* addWebServerTab();
    // Fills the controls from the live settings.
    PrefDlg* setFieldValues();
    // What the controls show; a spacing outside 1 to 1000 becomes 20.
    GeneralPreferences fieldValues() const;
    // Nil, the dialog staying open, when a web server setting is refused.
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
    TitledVG* enableServerGroup() const { return enableServer_; }
    EditView* rootField() const { return root_; }
    EditView* portField() const { return port_; }
    EditView* timeoutField() const { return timeout_; }
    EditView* logFileField() const { return logFile_; }

private:
    // The card's checks, in the order OK makes them; false after the error box.
    bool webServerAccepted();
    void webServerError(const std::string& lines);

    PreferenceSettings* settings_ = nullptr;
    RoloDex* roloDex_ = nullptr;
    CheckBox* autoLineRouting_ = nullptr;
    CheckBox* delGlob_ = nullptr;
    CheckBox* saveColorsFonts_ = nullptr;
    CheckBox* disableDebug_ = nullptr;
    CheckBox* binaryRunTime_ = nullptr;
    EditView* spacing_ = nullptr;
    TitledVG* enableServer_ = nullptr;
    EditView* root_ = nullptr;
    EditView* port_ = nullptr;
    EditView* timeout_ = nullptr;
    EditView* logFile_ = nullptr;
    bool serverWasRunning_ = false;
};

}  // namespace qel
