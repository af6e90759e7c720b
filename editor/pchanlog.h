#pragma once

// The open view of the Bus I/O Monitor: the watched interface's traffic log as a
// scrolling list of lines, with a "Log to File:" row naming the log file while file
// logging is on, and a configuration page for clearing, logging and the lines kept. The
// view follows the driver, so a run's traffic shows as it happens.

#include "editor/ptabvg.h"

namespace qel {

class Button;
class ChanLog;
class CheckBox;
class CXField;
class FileDlg;
class IODriver;
class InitClearVG;
class StringView;
class TextView;

class PChanLog : public PTabVG {
    QEL_CLASS(PChanLog, PTabVG)
public:
    Object* initialize() override;
    Object* free() override;
    Object* copy() const override;
    // "Bus Monitor Text".
    FontIndex defaultFontIndex() override;
    using PTabVG::model;
    // A monitor that watches nothing is bound to the one interface there is, or to the
    // one the user picks in "Select I/O channel"; with none, or a name no interface has,
    // to the interface of an instrument the user configures.
    View* model(Object* m) override;
    ChanLog* monitor() const;
    TextView* logView() const { return logView_; }
    bool fileRowShown() const;
    Button* fileButton() const { return fileButton_; }

    // The lines the log keeps.
    int bufferLines() const;
    PChanLog* bufferLines(int n);

    bool clearAtPrerun() const;
    bool clearAtActivate() const;
    bool loggingEnabled() const;
    bool fileLoggingEnabled() const;
    PChanLog* toggleClearAtPrerun();
    PChanLog* toggleClearAtActivate();
    PChanLog* toggleLogging();
    PChanLog* toggleFileLogging();
    PChanLog* clear();
    PChanLog* clearLogFile();
    PChanLog* setFileName();
    PChanLog* setFileNameEditStatus();

    MenuView* defaultMenu() override;
    ViewGroup* privateMainVG() override;
    // 404 for a line count below 1, after the check boxes were applied.
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    void saveToLevel(Stream* writer, int level) override;
    using PTabVG::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    void buildViews();
    IODriver* liveDriver() const;
    void follow(IODriver* driver);
    void showLog();
    void bindToAnInterface(ChanLog* m);
    void forgetPage();

    Button* fileButton_ = nullptr;
    StringView* fileLabel_ = nullptr;
    TextView* logView_ = nullptr;
    ViewGroup* fileRow_ = nullptr;
    IODriver* followed_ = nullptr;
    FileDlg* fileDialog_ = nullptr;
    InitClearVG* clearGroup_ = nullptr;
    CheckBox* enabledBox_ = nullptr;
    CheckBox* toFileBox_ = nullptr;
    CXField* linesField_ = nullptr;
};

}  // namespace qel
