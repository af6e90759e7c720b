/*
 * Mirrors the log stream of one I/O driver into a text view. `model()` binds an unbound monitor to
 * an interface and hands its driver to `follow()`, which makes the view a dependent of both the
 * driver and its log stream. A change in the stream then reaches `updateBecauseChangedAt()`, and
 * `showLog()` copies the lines anew. `followed_` can outlive its driver, so the driver is reached
 * through `liveDriver()`. For the configuration page, `privateMainVG()` stores pointers to its
 * fields, `setPrivateMain()` reads them back, and `forgetPage()` drops them.
 */
#include "editor/pchanlog.h"

#include <cstring>
#include <string>
#include <vector>

#include "editor/askfile.h"
#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/filedlg.h"
#include "editor/ioconfigpopups.h"
#include "editor/propgroups.h"
#include "instio/interfacechoice.h"
#include "instio/iodriver.h"
#include "kinds/chanlog.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/strfifo.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/menuview.h"
#include "toolkit/stringview.h"
#include "toolkit/textview.h"
#include "toolkit/titledvg.h"
#include "values/longint.h"

namespace qel {

// The object menu and the file button's Block name methods by string, so the strings here have to
// match the ones used there.
QEL_DEFINE_CLASS(PChanLog, nullptr, QEL_METHOD("clear", &PChanLog::clear),
                 QEL_METHOD("clearLogFile", &PChanLog::clearLogFile),
                 QEL_METHOD("fileLoggingEnabled", &PChanLog::fileLoggingEnabled),
                 QEL_METHOD("setFileName", &PChanLog::setFileName));

namespace {

// The last word of each entry is a selector registered in the class record, as is the one after
// `visibleWhen`, which ties the second entry to file logging being on.
const char* const menuItems = R"menu(
("C&lear" [desc "Clears the contents of the Bus I/O Monitor"] clear)
("Clear Log F&ile" [visibleWhen fileLoggingEnabled] [desc "Deletes the contents of the specified log file"] clearLogFile)
)menu";

}  // namespace

Object* PChanLog::initialize() {
    super::initialize();
    makeVertical();
    edge(false);
    buildViews();
    return this;
}

// One font for every monitor's view, allocated by the first.
FontIndex PChanLog::defaultFontIndex() {
    static FontIndex busMonitorText = -1;
    // A negative index means not yet allocated. A call made before there is a display driver gets
    // the base's font and leaves the index at -1, so a later call tries again.
    if (busMonitorText < 0 && currentDispDriver)
        busMonitorText = currentDispDriver->allocFontByPropertyName("Bus Monitor Text");
    return busMonitorText >= 0 ? busMonitorText : super::defaultFontIndex();
}

// A copy has views of its own, its button acting on it, and follows the same driver.
Object* PChanLog::copy() const {
    auto* twin = static_cast<PChanLog*>(super::copy());
    // Has to be null before `follow()` below: with the same driver already in place, `follow()`
    // would return at once and the copy would never become a dependent.
    twin->followed_ = nullptr;
    // `free()` frees the dialog it finds here, so two views must not hold the same one.
    twin->fileDialog_ = nullptr;
    twin->forgetPage();
    twin->buildViews();
    twin->follow(liveDriver());
    twin->setFileNameEditStatus();
    twin->createFieldList();
    return twin;
}

// Makes the two parts of the view. Only the log view is attached here; the file row stays detached
// until `setFileNameEditStatus()` finds file logging on, and until then `free()` has to free it
// separately.
void PChanLog::buildViews() {
    fileRow_ = ViewGroup::horizontal()->canStretchY(false)->edge(false);
    fileLabel_ = StringView::new_();
    fileLabel_->str("Log to File:");
    fileLabel_->setDefaultExtent();
    fileLabel_->attachTo(fileRow_);
    fileButton_ = Button::new_();
    fileButton_->label("myLogFile");
    fileButton_->action(Block::new_()->receiverSelector(this, "setFileName"));
    fileButton_->setDefaultExtent();
    fileButton_->attachTo(fileRow_);
    logView_ = TextView::new_();
    logView_->disableEditing();
    logView_->privateModel(StrArray::new_());
    logView_->enableLogging();
    logView_->attachTo(this);
    if (currentDispDriver) font(defaultFontIndex());
    // A new view shows a screenful of lines, each whole.
    logView_->textSize(24, 10);
}

Object* PChanLog::free() {
    // Comes before the base's `free()`, because `follow()` ends in `showLog()`, which still writes
    // to the log view, and because the driver must not keep a dependent that is gone.
    follow(nullptr);
    // The row is in the view only while file logging is on: the group frees it then.
    if (fileRow_ && !fileRowShown()) fileRow_->free();
    fileRow_ = nullptr;
    if (fileDialog_) fileDialog_->free();
    fileDialog_ = nullptr;
    return super::free();
}

ChanLog* PChanLog::monitor() const { return dynamic_cast<ChanLog*>(device()); }

// The row's superview is the only record of whether it is shown; there is no separate flag to keep
// in step.
bool PChanLog::fileRowShown() const { return fileRow_ && fileRow_->superView() == this; }

// The driver followed while it is registered. The I/O configuration may be released
// (its drivers freed) before the program's views go: the view then touches nothing of it.
IODriver* PChanLog::liveDriver() const {
    // Compares addresses only and never dereferences `followed_`, which may point to a driver
    // already freed. A null `followed_` ends the loop before its first pass.
    for (int i = 0; followed_ && i < IODriver::driverCount(); ++i)
        if (IODriver::getDriverAt(i) == followed_) return followed_;
    return nullptr;
}

// Moves the view from one driver to another; null means follow none. Following the current driver
// again does nothing, not even a redraw of the log.
void PChanLog::follow(IODriver* driver) {
    if (driver == followed_) return;
    // A driver that is no longer registered is not asked to remove its dependents, as it may no
    // longer exist.
    if (IODriver* old = liveDriver()) {
        old->removeDependent(this);
        old->logStream()->removeDependent(this);
    }
    // Set before `showLog()`, which finds its lines through `liveDriver()` and so through this
    // field.
    followed_ = driver;
    if (followed_) {
        followed_->addDependent(this);
        followed_->logStream()->addDependent(this);
    }
    showLog();
}

// The log's lines are copied, so that the text view never holds the driver's own.
void PChanLog::showLog() {
    StrArray* lines = logView_->lines();
    lines->clear();
    if (IODriver* d = liveDriver()) {
        StrFifo* log = d->logStream();
        for (int i = 0; i < log->size(); ++i) lines->addStr(log->strAt(i));
    }
    // Announced once, after the last line is in, and also when there is no driver, so that the
    // emptied list is shown.
    lines->changed();
}

// Chooses a driver by how many are registered: with none the user configures an instrument, with
// one it is taken unasked, with more the user picks by name. The monitor then stores the driver's
// channel and gateway name, and logging is turned on.
void PChanLog::bindToAnInterface(ChanLog* m) {
    // Giving up the new instrument's edit gives up the whole choice.
    static const InterfaceNeed anyInterface{{}, "", "", true};
    IODriver* chosen = nullptr;
    const int count = IODriver::driverCount();
    if (count == 0) {
        m->addCautionInfo("An instrument must be configured to enable an interface");
        m->addCautionInfo("Press 'Abort' to quit");
        m->addCautionInfo("Press 'OK' to add an instrument");
        m->caution("No instruments configured");
        chosen = addInterfaceByDevice(m, anyInterface);
    } else if (count == 1) {
        chosen = IODriver::getDriverAt(0);
    } else {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.emplace_back(IODriver::getDriverAt(i)->name());
        const ListChoice choice = chooseFromListBox("Select I/O channel", names);
        // Cancelled: nothing is bound, and nothing needs saying.
        if (choice.cancelled) return;
        // Looked up by name, not by position in the list, so a name that matches no driver comes
        // back null and leads to configuring an instrument.
        chosen = IODriver::atName(choice.typed.c_str());
        if (!chosen) {
            m->addCautionInfo("Add an instrument to enable the interface");
            m->addCautionInfo("Press 'Abort' to quit");
            m->addCautionInfo("Press 'OK' to add an instrument");
            m->caution("Interface selected not currently enabled");
            chosen = addInterfaceByDevice(m, anyInterface);
        }
    }
    m->channelAtGateway(chosen->channel(), chosen->gatewayName());
    m->enableLogging();
    // With two or more log devices on the driver, the monitor's clear settings stay as they were.
    if (chosen->numLogDevices() <= 1) {
        m->clearAtPrerun(true);
        m->clearAtActivate(false);
    }
}

View* PChanLog::model(Object* m) {
    // Lets go of the old driver first. If the new model is not a ChanLog, the method returns below
    // with nothing followed and an empty log.
    follow(nullptr);
    super::model(m);
    ChanLog* log = monitor();
    if (!log) return this;
    // A negative channel marks a monitor not yet bound. If the user cancels the choice it remains
    // unbound, and the steps below still run.
    if (log->channel() < 0) bindToAnInterface(log);
    follow(log->ioDriver());
    logView_->homeVertically();
    setFileNameEditStatus();
    log->changed(Change::value);
    return this;
}

// The size belongs to the driver's log stream, not to this view, so views following the same
// driver report the same number. Without a driver the default is reported.
int PChanLog::bufferLines() const {
    IODriver* d = liveDriver();
    return d ? d->logStream()->maxElements() : IODriver::defaultLogLines;
}

PChanLog* PChanLog::bufferLines(int n) {
    if (IODriver* d = liveDriver()) {
        d->logStream()->maxElements(n);
        // Copies the lines again, so the view matches what the log holds at its new size.
        showLog();
    }
    return this;
}

// The monitor's settings.

bool PChanLog::clearAtPrerun() const { return monitor() && monitor()->clearAtPrerun(); }
bool PChanLog::clearAtActivate() const { return monitor() && monitor()->clearAtActivate(); }
bool PChanLog::loggingEnabled() const { return monitor() && monitor()->loggingEnabled(); }
bool PChanLog::fileLoggingEnabled() const { return monitor() && monitor()->fileLoggingEnabled(); }

// This toggle and the three after it flip the monitor's current state and mark it modified;
// without a monitor they do nothing.
PChanLog* PChanLog::toggleClearAtPrerun() {
    if (ChanLog* m = monitor()) m->clearAtPrerun(!m->clearAtPrerun())->setModified();
    return this;
}

PChanLog* PChanLog::toggleClearAtActivate() {
    if (ChanLog* m = monitor()) m->clearAtActivate(!m->clearAtActivate())->setModified();
    return this;
}

PChanLog* PChanLog::toggleLogging() {
    if (ChanLog* m = monitor()) (m->loggingEnabled() ? m->disableLogging() : m->enableLogging())->setModified();
    return this;
}

PChanLog* PChanLog::toggleFileLogging() {
    if (ChanLog* m = monitor())
        (m->fileLoggingEnabled() ? m->disableFileLogging() : m->enableFileLogging())->setModified();
    return this;
}

PChanLog* PChanLog::clear() {
    if (ChanLog* m = monitor()) m->clear();
    return this;
}

PChanLog* PChanLog::clearLogFile() {
    if (ChanLog* m = monitor()) m->clearLogFile();
    return this;
}

// The file row.

PChanLog* PChanLog::setFileName() {
    ChanLog* m = monitor();
    if (!m) return this;
    const std::string name = askFileToWrite(fileDialog_, "Write log to what file?", m->logFilename());
    // An empty answer leaves the file name as it was and announces nothing.
    if (!name.empty()) {
        m->logFilename(name.c_str());
        m->changed(Change::value);
    }
    return this;
}

// Brings the file row in line with the monitor: attached while file logging is on, detached
// otherwise. Safe to call repeatedly, since the layout is redone only when the row's presence
// changed.
PChanLog* PChanLog::setFileNameEditStatus() {
    ChanLog* m = monitor();
    const bool shown = fileRowShown();
    if (m && m->fileLoggingEnabled()) {
        if (!shown) {
            // The log view is taken out and attached again after the row, so that the row comes
            // first in the vertical order.
            logView_->removeFromSuperView();
            // A detached row misses colour and font changes made to this view, so it takes the
            // current ones each time it goes in.
            fileRow_->backgroundColorIndex(backgroundColorIndex());
            fileRow_->foregroundColorIndex(foregroundColorIndex());
            fileRow_->font(font());
            fileRow_->attachTo(this);
            logView_->attachTo(this);
        }
        fileButton_->label(m->logFilename());
        // The name can be edited by hand only while no input supplies it.
        fileButton_->editable(m->logFilenameInput() == nullptr);
    } else if (shown) {
        fileRow_->removeFromSuperView();
    }
    // `shown` holds the state from before the steps above, so this is true just when the row was
    // added or removed.
    if (shown != fileRowShown()) {
        reLayout();
        display();
    }
    return this;
}

void PChanLog::updateBecauseChangedAt(Object* sender, Change change, int index) {
    IODriver* d = liveDriver();
    if (d && sender == d->logStream()) showLog();
    ChanLog* m = monitor();
    // The test on `d` keeps a null sender from matching a missing driver.
    if (m && (sender == m || (d && sender == d)) &&
        (change == Change::value || change == Change::title || change == Change::lineChanged)) {
        const char* file = m->logFilename();
        // An unchanged name is not set again, so traffic-related notices from the driver do not
        // relabel the button.
        if (file && std::strcmp(fileButton_->label(), file) != 0) fileButton_->label(file);
        setFileNameEditStatus();
    }
    super::updateBecauseChangedAt(sender, change, index);
}

// The object menu and the configuration page.

MenuView* PChanLog::defaultMenu() {
    return MenuView::newOn(this, menuItems);
}

ViewGroup* PChanLog::privateMainVG() {
    ViewGroup* page = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);
    clearGroup_ = InitClearVG::new_();
    // The boxes start from the monitor's present state, which `setPrivateMain()` later compares
    // them with.
    clearGroup_->setStateClearPrerunCB(clearAtPrerun())->setStateClearActivateCB(clearAtActivate());
    clearGroup_->attachTo(page);
    TitledVG* logging = addTitledGroup("Logging", page);
    enabledBox_ = addBox<CheckBox>("Enabled", loggingEnabled(), logging);
    toFileBox_ = addBox<CheckBox>("To File", fileLoggingEnabled(), logging);
    TitledVG* size = addTitledGroup("Buffer Size", page);
    ViewGroup* row = ViewGroup::horizontal()->edge(false);
    addLabel("Lines:", row);
    linesField_ = CXField::new_();
    linesField_->privateModel(static_cast<LongInt*>(LongInt::new_())->longValue(bufferLines()));
    linesField_->setDefaultExtent();
    linesField_->attachTo(row);
    row->attachTo(size);
    return page;
}

void PChanLog::setPrivateMain(ViewGroup*) {
    // Null when no page was built, or when it has already been applied or cancelled.
    if (!clearGroup_) return;
    const bool prerun = clearGroup_->isClearPrerunCBActive(), activate = clearGroup_->isClearActivateCBActive();
    const bool logging = enabledBox_->isActive(), toFile = toFileBox_->isActive();
    const int lines = static_cast<LongInt*>(linesField_->model())->longValue();
    // All five values are read by now. The pointers go before anything is applied, so none is left
    // over if a later step fails.
    forgetPage();
    // Each toggle runs only where box and monitor differ; an unconditional call would invert a
    // setting the user left alone.
    if (prerun != clearAtPrerun()) toggleClearAtPrerun();
    if (activate != clearAtActivate()) toggleClearAtActivate();
    if (logging != loggingEnabled()) toggleLogging();
    if (toFile != fileLoggingEnabled()) toggleFileLogging();
    if (lines <= 0) errorNumber(404);
    bufferLines(lines);
    if (NPortDevice* m = device()) m->setModified();
}

PTabVG* PChanLog::cancelledPropertiesFrom(PropDlg* dialog) {
    forgetPage();
    return super::cancelledPropertiesFrom(dialog);
}

// The page's views belong to the dialog, which frees them.
void PChanLog::forgetPage() {
    clearGroup_ = nullptr;
    enabledBox_ = toFileBox_ = nullptr;
    linesField_ = nullptr;
}

// Saved form.

void PChanLog::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    // Written after the base's entries under a keyword of its own, which `getFrom()` recognises.
    writer->atPutName(static_cast<std::int16_t>(level), "bufferSize")->putLong(bufferLines())->closeBlock();
}

void PChanLog::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "bufferSize") == 0) {
        const std::int32_t lines = reader->nextInt32();
        // A stored size of zero or less is ignored, and the log keeps the size it has.
        if (lines > 0) bufferLines(lines);
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
