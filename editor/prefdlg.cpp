/*
 * Fills the preferences dialog from the session's settings and the program, checks what the user
 * chose and applies it. Tabs are added one by one to a shared rolodex; the later methods test a
 * field of a tab to learn whether it is present, so a dialog can have only some of them.
 * setFieldValues() shows the present settings and remembers the opening ones, and accept()
 * compares with those to decide whether the program has changed. In accept() the checks that can
 * refuse come before the general, colour, font, number and print settings are applied. Save runs
 * accept() and then writes the settings file; Reset reads the file and fills the fields again.
 */
#include "editor/prefdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "editor/dialogparts.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/numformatvg.h"
#include "model/rootcontext.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/editmodel.h"
#include "runtime/scfile.h"
#include "toolkit/dispdriver.h"
#include "toolkit/errorview.h"
#include "toolkit/help.h"
#include "toolkit/okbox.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"

namespace qel {

// The buttons, boxes and fields call these methods by name, so the text here must match the text
// given where each control is set up; a colon marks a method that takes an argument.
QEL_DEFINE_CLASS(PrefDlg, nullptr, QEL_METHOD("savePreferences", &PrefDlg::savePreferences),
                 QEL_METHOD("resetFromQelrc", &PrefDlg::resetFromQelrc), QEL_METHOD("help", &PrefDlg::help),
                 QEL_METHOD("modeChosen:", &PrefDlg::modeChosen),
                 QEL_METHOD("trigModeChosen:", &PrefDlg::trigModeChosen),
                 QEL_METHOD("colorPropNameChanged", &PrefDlg::colorPropNameChanged),
                 QEL_METHOD("colorPropValueChanged", &PrefDlg::colorPropValueChanged),
                 QEL_METHOD("fontPropNameChanged", &PrefDlg::fontPropNameChanged),
                 QEL_METHOD("fontPropValueChanged", &PrefDlg::fontPropValueChanged),
                 QEL_METHOD("printColorPropNameChanged", &PrefDlg::printColorPropNameChanged),
                 QEL_METHOD("bwPropValueChanged", &PrefDlg::bwPropValueChanged),
                 QEL_METHOD("magnitudeChanged", &PrefDlg::magnitudeChanged),
                 QEL_METHOD("alignSpacingChanged", &PrefDlg::alignSpacingChanged));

namespace {

// The dialog's trig modes (degrees, radians, gradians) as a program numbers them.
constexpr std::int16_t programTrigModes[] = {2, 1, 3};
constexpr const char* webServerErrorTitle = "Web Server Configuration Error";
// Indexed by the compatibility mode less one, as modes_ is, so the order must follow the numbers
// of COMPAT_3X, COMPAT_4X and COMPAT_50.
constexpr const char* modeLabels[] = {"Qel 3 (Not Compiled)", "Qel 4", "Standard"};

// A row neither stretches nor spreads its views evenly, so a label stays next to its field.
ViewGroup* prefdlgRow() { return ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false); }

// One line: Return presses the dialog's OK rather than starting a second line the
// setting would never read.
GenField* field(int columns, ViewGroup* into) {
    GenField* f = GenField::new_();
    f->fieldWidth(columns);
    f->leftJustify();
    f->borderWidth(2);
    f->setDefaultExtent();
    f->attachTo(into);
    return f;
}

// A field without text may answer null, which a std::string cannot be built from.
std::string prefdlgTextOf(GenField* f) { return f->str() ? f->str() : ""; }

void prefdlgShowText(GenField* f, const std::string& text) {
    f->str(text.c_str());
    f->repaint();
}

// A whole number, or nothing for any other text.
std::optional<long> numberOf(const std::string& typed) {
    char* end = nullptr;
    const long n = std::strtol(typed.c_str(), &end, 10);
    // The number must reach the end of the text: "80" gives 80, while "80x", "80 " and an empty
    // text give nothing. Leading blanks are accepted, as strtol skips them.
    if (typed.empty() || !end || *end != '\0') return std::nullopt;
    return n;
}

// The spacing typed, or the default for anything but a whole number from 1 to 1000.
std::int16_t typedSpacing(const char* typed) {
    // Unreadable text becomes 0, which lies below the smallest spacing and so leads to the default
    // like any other value out of range.
    const long n = numberOf(typed ? typed : "").value_or(0);
    return n >= PrefDlg::minSpacing && n <= PrefDlg::maxSpacing ? static_cast<std::int16_t>(n) : PrefDlg::defaultSpacing;
}

// Created when missing, as the server's log would be.
bool logFileUsable(const std::string& name) {
    // Append mode creates a missing file but leaves the contents of an existing one untouched.
    std::FILE* f = std::fopen(name.c_str(), "a");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

Object* PrefDlg::initialize() {
    super::initialize();
    title("Default Preferences");
    addOKButton();
    addButtonMessageReceiver("Save", "savePreferences", this);
    addButtonMessageReceiver("Reset", "resetFromQelrc", this);
    addCancelButton();
    addButtonMessageReceiver("Help", "help", this);
    // The methods that add tabs put them into this rolodex, so they can be called only after
    // initialize().
    roloDex_ = RoloDex::new_();
    addField(roloDex_);
    allowUserResize(false);
    return this;
}

PrefDlg* PrefDlg::addGeneralTab() {
    ViewGroup* page = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    roloDex_->addTabVg("General", page);
    ViewGroup* first = prefdlgRow();
    first->attachTo(page);
    TitledVG* environment = addTitledGroup("Environment", first);
    autoLineRouting_ = addBox<CheckBox>("Auto Line Routing", false, environment);
    delGlob_ = addBox<CheckBox>("Delete Variables at PreRun", false, environment);
    saveColorsFonts_ = addBox<CheckBox>("Save Default Colors/Fonts with Program", false, environment);
    TitledVG* modes = addTitledGroup("Compatibility Mode", first);
    // Shown newest first, but stored by mode less one, so the order on screen does not matter to
    // the code that reads modes_.
    for (int mode : {COMPAT_50, COMPAT_4X, COMPAT_3X}) {
        DiamondBox* d = addBox<DiamondBox>(modeLabels[mode - 1], false, modes);
        // The boxes do not exclude one another by themselves; modeChosen() clears the others, and
        // the mode sent along tells it which one was pressed.
        d->onAction(Block::new_()->receiverSelectorWith(this, "modeChosen:", Word(mode)));
        modes_[mode - 1] = d;
    }
    ViewGroup* second = prefdlgRow();
    second->attachTo(page);
    TitledVG* trig = addTitledGroup("Trig Mode", second);
    int index = 0;
    for (const char* label : {"Degrees", "Radians", "Gradians"}) {
        trigModes_[index] = addBox<DiamondBox>(label, false, trig);
        // Sends the box's position, not the program's number for the mode; programTrigModes
        // translates when the dialog is accepted.
        trigModes_[index]->onAction(Block::new_()->receiverSelectorWith(this, "trigModeChosen:", Word(index)));
        ++index;
    }
    TitledVG* debug = addTitledGroup("Debug", second);
    disableDebug_ = addBox<CheckBox>("Disable Debug Features", false, debug);
    ViewGroup* rateRow = prefdlgRow();
    rateRow->attachTo(debug);
    addLabel("Data Flow Rate:  ", rateRow);
    dataFlow_ = EnumField::new_();
    for (int rate = 1; rate <= 10; ++rate)
        dataFlow_->addEnumStrValue(rate == 1 ? "1 (Slowest)" : rate == 10 ? "10 (Fastest)" : std::to_string(rate).c_str(),
                                   rate);
    // Only a starting value; setFieldValues() replaces it with the preference when there are
    // settings.
    dataFlow_->enumValue(6);
    dataFlow_->setDefaultExtent();
    dataFlow_->attachTo(rateRow);
    // While the program runs, the modes and the debug box are shown but cannot be changed.
    // running_ is read here, so it must be set before this tab is added.
    if (running_) {
        for (DiamondBox* d : modes_) d->disableEditing();
        for (DiamondBox* d : trigModes_) d->disableEditing();
        disableDebug_->disableEditing();
    }
    TitledVG* development = addTitledGroup("Program  Development", second);
    ViewGroup* spacingRow = prefdlgRow();
    spacingRow->attachTo(development);
    StringView* label = StringView::new_();
    label->str("Alignment Spacing:  ");
    label->setDefaultExtent();
    label->attachTo(spacingRow);
    spacing_ = GenField::new_();
    spacing_->str(std::to_string(defaultSpacing).c_str());
    spacing_->centerJustify();
    spacing_->borderWidth(2);
    spacing_->setDefaultExtent();
    // Has the typed spacing corrected in the field as soon as a change is reported, rather than
    // only at accept().
    spacing_->dependentMessage(this, "alignSpacingChanged");
    spacing_->attachTo(spacingRow);
    binaryRunTime_ = addBox<CheckBox>("Binary RunTime File Format", false, development);
    return this;
}

PrefDlg* PrefDlg::addWebServerTab() {
    ViewGroup* page = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    roloDex_->addTabVg("Web Server", page);
    enableServer_ = addTitledGroup("Enable Server", page);
    // The check box in the group's title is the switch for the server; webServerAccepted() reads
    // it through isActive().
    enableServer_->enableCheckBox();
    // One row per setting, the labels as wide as the widest, so the fields line up.
    std::vector<StringView*> labels;
    auto settingRow = [&](const char* text, int columns) {
        ViewGroup* line = prefdlgRow();
        line->attachTo(enableServer_);
        labels.push_back(addLabel(text, line));
        return field(columns, line);
    };
    root_ = settingRow("Root Directory:", 25);
    port_ = settingRow("HTTP Port Number:", 6);
    timeout_ = settingRow("Server Timeout (sec):", 5);
    logFile_ = settingRow("Log File:", 25);
    // The group lays its rows out from each view's own width, so the width is the label's.
    int widest = 0;
    // All labels get the width of the widest: default widths of 90, 130 and 60 all become 130.
    for (StringView* l : labels) widest = std::max<int>(widest, l->defaultExtent().x());
    for (StringView* l : labels) l->maxWidth(widest)->setDefaultExtent();
    return this;
}

PrefDlg* PrefDlg::setFieldValues() {
    // Each part below is skipped when its tab was not added or there are no settings to show.
    if (settings_ && enableServer_) {
        const WebServerPreferences w = settings_->webServerPreferences();
        // Kept so that webServerAccepted() can tell a server about to start from one that already
        // holds its port.
        serverWasRunning_ = w.running;
        w.running ? enableServer_->activate() : enableServer_->deactivate();
        prefdlgShowText(root_, w.root);
        prefdlgShowText(port_, std::to_string(w.port));
        prefdlgShowText(timeout_, std::to_string(w.timeout));
        prefdlgShowText(logFile_, w.logFile);
    }
    setDisplayFieldValues();
    if (number_) {
        number_->formatView(nullptr);
        number_->reLayoutPage();
    }
    if (!settings_ || !autoLineRouting_) return this;
    // A copy taken at filling time; accept() compares the fields with it to see what the user
    // changed.
    opening_ = settings_->generalPreferences();
    const GeneralPreferences& p = opening_;
    autoLineRouting_->setState(p.autoLineRouting);
    delGlob_->setState(p.delGlob);
    saveColorsFonts_->setState(p.saveColorsFonts);
    // The box reads the other way round from the setting: it is ticked when debugging is off.
    // fieldValues() turns it back.
    disableDebug_->setState(!p.debuggingEnabled);
    binaryRunTime_->setState(p.binaryRunTime);
    spacing_->str(std::to_string(p.alignmentSpacing).c_str());
    spacing_->repaint();
    // Kept within the entries the field offers: a stored 0 shows as 1 and a stored 14 as 10.
    dataFlow_->enumValue(std::clamp<std::int16_t>(p.dataFlowRate, 1, 10));
    // Without a program the first box, Degrees, is shown. With one, its number is looked up in the
    // table: 1 stands second there, so Radians is set.
    const std::int16_t trig = program_ ? program_->trigMode() : programTrigModes[0];
    for (int i = 0; i < 3; ++i) trigModes_[i]->setState(programTrigModes[i] == trig);
    // A mode out of range is shown as the nearest one. accept() compares with this limited value,
    // so pressing OK without touching the modes does not count as a change of mode.
    openingMode_ = std::clamp<std::int16_t>(p.compatMode, COMPAT_3X, COMPAT_50);
    for (int mode = COMPAT_3X; mode <= COMPAT_50; ++mode) modes_[mode - 1]->setState(mode == openingMode_);
    // Skipped while the program runs, since enabling the box here would undo the lock set by
    // addGeneralTab().
    if (!running_) openingMode_ == COMPAT_3X ? disableDebug_->disableEditing() : disableDebug_->enableEditing();
    return this;
}

PrefDlg* PrefDlg::addNumberTab() {
    number_ = NumFormatVG::new_();
    // Offers integer and real formats only; time stamps are left out.
    number_->showInt(true)->showReal(true)->allowTimeStamp(false);
    number_->formatView(nullptr);
    number_->configurePanel();
    roloDex_->addTabVg(NumFormatVG::defaultTabName(), number_);
    return this;
}

PrefDlg* PrefDlg::alignSpacingChanged() {
    const std::string shown = std::to_string(typedSpacing(spacing_->str()));
    // The text is replaced only when it differs, so a correct entry is left alone: "7" stays,
    // "007" becomes 7 and "5000" becomes the default.
    if (shown != (spacing_->str() ? spacing_->str() : "")) {
        spacing_->str(shown.c_str());
        spacing_->repaint();
    }
    return this;
}

PrefDlg* PrefDlg::modeChosen(int mode) {
    for (int m = COMPAT_3X; m <= COMPAT_50; ++m)
        if (m != mode) modes_[m - 1]->setState(false);
    // Set explicitly, so that pressing the box that is already on does not leave all three off.
    modes_[mode - 1]->setState(true);
    // In the oldest mode the debug box cannot be changed, but its tick stays and fieldValues()
    // still reads it.
    mode == COMPAT_3X ? disableDebug_->disableEditing() : disableDebug_->enableEditing();
    return this;
}

PrefDlg* PrefDlg::trigModeChosen(int index) {
    // Sets all three boxes, so exactly one is on afterwards, also when the active one is pressed
    // again.
    for (int i = 0; i < 3; ++i) trigModes_[i]->setState(i == index);
    return this;
}

int PrefDlg::chosenMode() const {
    // Tested from the newest mode down; with no box on, the answer is COMPAT_3X.
    return modes_[COMPAT_50 - 1]->isActive() ? COMPAT_50
           : modes_[COMPAT_4X - 1]->isActive()     ? COMPAT_4X
                                                    : COMPAT_3X;
}

int PrefDlg::chosenTrigMode() const {
    // Answers the position of the box, 0 to 2, which is an index into programTrigModes and not a
    // program's trig mode. With no box on it is 0, Degrees.
    for (int i = 0; i < 3; ++i)
        if (trigModes_[i]->isActive()) return i;
    return 0;
}

PrefDlg* PrefDlg::help() {
    Help::help("Pref");
    return this;
}

GeneralPreferences PrefDlg::fieldValues() const {
    GeneralPreferences p;
    // Without the General tab there are no fields to read, so the structure is returned as it was
    // constructed.
    if (!autoLineRouting_) return p;
    p.autoLineRouting = autoLineRouting_->isActive();
    p.delGlob = delGlob_->isActive();
    p.saveColorsFonts = saveColorsFonts_->isActive();
    p.debuggingEnabled = !disableDebug_->isActive();
    p.binaryRunTime = binaryRunTime_->isActive();
    // Limited again here, so that a text not yet corrected in the field still gives a legal
    // spacing.
    p.alignmentSpacing = typedSpacing(spacing_->str());
    p.compatMode = static_cast<std::int16_t>(chosenMode());
    p.dataFlowRate = static_cast<std::int16_t>(dataFlow_->enumValue());
    return p;
}

void PrefDlg::errorBox(const char* title, const std::string& lines) {
    OKBox* box = OKBox::new_();
    box->title(title);
    box->printLines(lines.c_str());
    box->setDefaultExtent();
    box->centerWithin(this);
    box->edit();
    // The box is not freed here; once the user has answered, it is handed to ErrorView as the last
    // error box.
    ErrorView::setLastErrorDlgBox(box);
}

bool PrefDlg::webServerAccepted() {
    // Nothing to check or apply without settings or without the tab, so this does not hold up
    // accept().
    if (!settings_ || !enableServer_) return true;
    const bool enable = enableServer_->isActive();
    const WebServerPreferences now = settings_->webServerPreferences();
    const std::optional<long> typed = numberOf(prefdlgTextOf(port_));
    // Text that is not a number becomes -1, which the range check below rejects when the port is
    // checked.
    const long port = typed.value_or(-1);
    // The port is checked only when the server is about to start or is to move. A server already
    // running on 8080 occupies that port itself, so testing it again unchanged would refuse it.
    if (enable && (!serverWasRunning_ || port != now.port)) {
        char line[96];
        if (port < 0 || port > 65535) {
            std::snprintf(line, sizeof line, "%ld is not a legal port number.", port);
            errorBox(webServerErrorTitle, std::string("\n") + line + "\n\nValid port numbers range from 0 to 65535.\n\n");
            return false;
        }
        // Port 0 is within the range allowed above, and it is port 80 that is tested for it.
        if (!settings_->webPortFree(port == 0 ? 80 : static_cast<int>(port))) {
            std::snprintf(line, sizeof line, "Port number %ld is already in use by some other process.", port);
            errorBox(webServerErrorTitle, std::string("\n") + line +
                           "\nYou must select a different port number.\n\nValid port numbers range from 0 to 65535.\n\n");
            return false;
        }
    }
    const std::string root = prefdlgTextOf(root_);
    // The folder and the log file matter only to a server that is to run; when it is switched off,
    // they are stored unchecked.
    if (enable && !sc_isdir(root.c_str())) {
        errorBox(webServerErrorTitle, "\nThe Root Directory specified does not exist:\n\n" + root +
                       "\n\nThe Root Directory must exist before the web\nserver can be enabled.\n\n");
        return false;
    }
    const std::string log = prefdlgTextOf(logFile_);
    // A blank log name is accepted. The check may leave a new, empty file behind, even if the
    // dialog is cancelled later.
    if (enable && !log.empty() && !logFileUsable(log)) {
        errorBox(webServerErrorTitle, "\nThe Log File specified cannot be created:\n\n" + log +
                       "\n\nThe directory path for the Log File must exist\nand have write permission, before the web "
                       "server\ncan be enabled.\n\n");
        return false;
    }
    WebServerPreferences w;
    // running carries the state found when the fields were filled; the wanted state goes
    // separately as enable, so both are known when the settings are applied.
    w.running = serverWasRunning_;
    w.root = root;
    w.port = static_cast<int>(port);
    // A timeout that is not a whole number keeps the one in force instead of being refused.
    w.timeout = static_cast<int>(numberOf(prefdlgTextOf(timeout_)).value_or(now.timeout));
    w.logFile = log;
    settings_->applyWebServerPreferences(w, enable);
    return true;
}

DlgBox* PrefDlg::accept() {
    // Starts afresh on each call, so that a change applied by an earlier Save is not counted
    // again.
    programChanged_ = false;
    if (autoLineRouting_ && !modeChangeAccepted()) return nullptr;
    // Last of the checks, because it applies the web server's settings as soon as it passes; a
    // refusal after it would leave the dialog half applied.
    if (!webServerAccepted()) return nullptr;
    if (settings_ && autoLineRouting_) {
        if (program_) {
            const std::int16_t trig = programTrigModes[chosenTrigMode()];
            // Compared in the program's own numbering, so the program is touched only when the
            // mode really differs.
            if (trig != program_->trigMode()) {
                program_->trigMode(trig);
                programChanged_ = true;
            }
        }
        const GeneralPreferences p = fieldValues();
        // Only these general settings mark the program as changed; line routing, data flow rate
        // and the others do not.
        programChanged_ = programChanged_ || p.delGlob != opening_.delGlob ||
                          p.saveColorsFonts != opening_.saveColorsFonts || p.compatMode != openingMode_;
        settings_->applyGeneralPreferences(p);
        // Told after the settings are applied, with the old mode first and the new one second.
        if (p.compatMode != openingMode_) modeChanged(openingMode_, p.compatMode);
    }
    const bool saved = saveColorsFonts_ ? saveColorsFonts_->isActive() : false;
    // Both results are stored before they are combined, since a || between the calls would skip
    // the fonts once the colours had changed.
    const bool colors = applyColors();
    const bool fonts = applyFonts();
    // New colours or fonts change the program only when they are saved with it.
    programChanged_ = programChanged_ || (saved && (colors || fonts));
    if (number_) number_->accept();
    // magnification_ tells whether the printing fields are there; without them the print settings
    // stay as they are.
    if (settings_ && magnification_) settings_->applyPrintPreferences(printFieldValues());
    DlgBox* accepted = super::accept();
    // A colour or font now in force shows everywhere, not only where the dialog lay.
    erase();
    if (currentDispDriver) currentDispDriver->repaint();
    return accepted;
}

// Written whatever the apply answered: the file then holds what the session holds.
PrefDlg* PrefDlg::savePreferences() {
    accept();
    if (settings_) settings_->writeSysPreferences();
    return this;
}

PrefDlg* PrefDlg::resetFromQelrc() {
    if (settings_) settings_->readSysPreferences();
    // Also renews the opening values, so a later accept() compares with what the file gave and not
    // with what the dialog first showed.
    setFieldValues();
    // The file's settings are in force already: there is nothing left to cancel.
    if (Button* cancel = cancelButtonIndex() >= 0 ? buttonAt(cancelButtonIndex()) : nullptr) cancel->disableEditing();
    // What lies under the dialog was saved in the colours the file may just have replaced.
    forgetBackground();
    if (currentDispDriver) currentDispDriver->repaint();
    return this;
}

}  // namespace qel
