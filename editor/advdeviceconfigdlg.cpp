/*
 * Shows the advanced settings of one device in a dialog with tabs and writes them back when the
 * user accepts. The path is run, show, edit, putInto: show builds the pages from the editor's
 * settings, and putInto copies the fields back only after edit succeeds. Pages and rows that do
 * not apply to the device are not built, and their members stay null, which putInto and
 * setDirectIOState test for. The driver name and the ID file are exceptions to the copying at the
 * end, since a change of either is passed to the editor while the dialog is still open.
 */
#include "editor/advdeviceconfigdlg.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "editor/advdeviceparts.h"
#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/enumfield.h"
#include "editor/filedlg.h"
#include "editor/qstringfield.h"
#include "editor/reported.h"
#include "editor/vxispacepage.h"
#include "instio/advancedsettings.h"
#include "runtime/classrecord.h"
#include "runtime/block.h"
#include "runtime/owned.h"
#include "runtime/scpath.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

// The dialog's buttons and fields reach these methods by name, through strings given to
// dependentMessage, receiverSelector and addButtonMessageReceiver. The compiler does not compare
// those strings, so a method renamed here must be renamed there as well.
QEL_DEFINE_CLASS(AdvDeviceConfigDlg, nullptr, QEL_METHOD("setDirectIOState", &AdvDeviceConfigDlg::setDirectIOState),
                 QEL_METHOD("help", &AdvDeviceConfigDlg::help),
                 QEL_METHOD("setIdFileName", &AdvDeviceConfigDlg::setIdFileName),
                 QEL_METHOD("prefixChanged", &AdvDeviceConfigDlg::prefixChanged));

namespace {

// For terminators, separators and learn strings, which go in as quoted text. putInto must read
// such a field with unQuotedStr, or the quoted form itself would be stored.
QStringField* quoted(const std::string& text) {
    QStringField* f = QStringField::new_();
    f->str(CString::convertToQStr(text.c_str()));
    f->fieldWidth(12);
    f->setDefaultExtent();
    return f;
}

// For text that is shown and stored as typed; putInto reads it back with textOf.
GenField* plain(const std::string& text) {
    GenField* f = GenField::new_();
    f->str(text.c_str());
    f->fieldWidth(24);
    f->setDefaultExtent();
    return f;
}

// The class of the value matters later: putInto casts the model back to Real for the time-out and
// to LongInt for the baud rate and the receive buffer. A change of class here needs the same
// change there.
CXField* number(Object* value) {
    CXField* f = CXField::new_();
    f->privateModel(value);
    f->fieldWidth(10);
    f->setDefaultExtent();
    return f;
}

std::string textOf(const GenField* f) { return f->strAt(0); }

}  // namespace

Object* AdvDeviceConfigDlg::initialize() {
    super::initialize();
    title("Advanced Device Configuration");
    // Clears the buttons already present, so that the dialog has just OK, Cancel and Help.
    removeAllButtons();
    addOKButton();
    addCancelButton();
    addButtonMessageReceiver("Help", "help", this);
    // The tabs stay empty until show, because which pages exist depends on the editor.
    tabs_ = RoloDex::new_();
    addField(tabs_);
    return this;
}

AdvDeviceConfigDlg* AdvDeviceConfigDlg::help() {
    Help::help("Adv-Dev-Config");
    return this;
}

void AdvDeviceConfigDlg::addGeneralTab(const AdvancedEditor& editor) {
    const AdvancedSettings& s = editor.settings;
    ViewGroup* page = advColumn();
    tabs_->addTabVg("General", page);
    AdvRows rows(page);
    description_ = rows.add("Description (optional):", plain(s.description), editable_);
    timeout_ = rows.add("Timeout (sec):", number(Real::new_()->realValue(s.timeout)), editable_);
    // Live mode asks the editor for its own permission instead of following editable_ like the
    // other rows of this page.
    live_ = rows.add("Live Mode:", advChoice("Live Mode:", {{"OFF", 0}, {"ON", 1}}, s.live ? 1 : 0), editor.liveEditable());
    // Without this row byteOrder_ stays null, and putInto leaves the stored order as it was.
    if (editor.hasByteOrder())
        byteOrder_ = rows.add("Byte Ordering:", advChoice("Architecture:", {{"MSB", 0}, {"LSB", 1}}, s.lsbFirst ? 1 : 0),
                              editable_);
}

void AdvDeviceConfigDlg::addInterfaceTab(const AdvancedEditor& editor) {
    const char* title = editor.interfacePage();
    // No title means that this kind of device has no interface page. A title with a bus type other
    // than 2 or 3 gives a page without rows.
    if (!title) return;
    const AdvancedSettings& s = editor.settings;
    ViewGroup* page = advColumn();
    tabs_->addTabVg(title, page);
    AdvRows rows(page);
    if (editor.busType() == 2) {
        dataWidth_ = rows.add("Data Width:", advChoice("GPIO Data Width", {{"8", 8}, {"16", 16}}, s.dataWidth), editable_);
    } else if (editor.busType() == 3) {
        baudRate_ = rows.add("Baud Rate:", number(LongInt::new_()->longValue(s.baudRate)), editable_);
        charSize_ = rows.add("Character Size:", advChoice("Character Size", {{"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}}, s.charSize),
                             editable_);
        stopBits_ = rows.add("Stop Bits:", advChoice("Stop Bits", {{"1", 1}, {"2", 2}}, s.stopBits), editable_);
        parity_ = rows.add("Parity:",
                           advChoice("Parity", {{"None", 0}, {"Odd", 1}, {"Even", 2}, {"Mark", 3}, {"Space", 4}}, s.parity),
                           editable_);
        // The numbers beside the names are the stored values themselves, with no 2 among them.
        // putInto copies enumValue directly, so they must not be renumbered to close the gap.
        handshake_ = rows.add(
            "Handshake", advChoice("Handshake", {{"None", 0}, {"Xon/Xoff", 1}, {"RTS/CTS", 3}, {"DTR/DSR", 4}}, s.handshake),
            editable_);
        recvBuffer_ = rows.add("Receive Buffer Size", number(LongInt::new_()->longValue(s.recvBufferSize)), editable_);
    }
}

// The left column is for every device, while the EOI row and the whole right column are for bus
// instruments only.
void AdvDeviceConfigDlg::addDirectIOTab(const AdvancedEditor& editor) {
    const AdvancedSettings& s = editor.settings;
    ViewGroup* page = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    page->topJustify();
    tabs_->addTabVg("Direct I/O", page);
    ViewGroup* left = advColumn();
    left->attachTo(page);
    {
        AdvRows rows(left);
        readTerm_ = rows.add("Read Terminator:", quoted(s.readTerm), editable_);
        // An empty field that is never editable, whose row serves as a heading for the indented
        // ones below. The field is not kept, since there is nothing to read back.
        rows.add("Write", plain(""), false);
        eol_ = rows.add("   EOL Sequence:", quoted(s.eolSequence), editable_);
        multiField_ = rows.add("   Multi-Field as:",
                               advChoice("Multi-Field Syntax", {{"Data Only", 0}, {"(...) Syntax", 1}}, s.multiFieldSyntax),
                               editable_);
        arraySep_ = rows.add("   Array Separator:", quoted(s.arraySep), editable_);
        arrayFormat_ =
            rows.add("   Array Format:", advChoice("Array Format", {{"Linear", 0}, {"Block", 1}}, s.blockFormat), editable_);
        if (busInstrument_)
            eoi_ = rows.add("   END (EOI) on EOL:", advChoice("END (EOI) on EOL:", {{"NO", 0}, {"YES", 1}}, s.eoi), editable_);
    }
    // Returning here leaves conformance_ and the rest of the right column null.
    if (!busInstrument_) return;
    ViewGroup* right = advColumn();
    right->attachTo(page);
    AdvRows rows(right);
    conformance_ = rows.add("Conformance:", advChoice("Conformance:", {{"IEEE 488", 0}, {"IEEE 488.2", 1}}, s.standard),
                            editable_);
    binblock_ = rows.add("Binblock:", advChoice("Binblock:", {{"None", 0}, {"#A", 1}, {"#I", 2}, {"#T", 3}}, s.binblock),
                         editable_);
    learn_ = rows.add("State (Learn String):",
                      advChoice("State (Learn String):", {{"Not Config'd", 0}, {"Configured", 1}}, s.learnConfigured),
                      editable_);
    upload_ = rows.add("   Upload String:", quoted(s.upload), editable_);
    download_ = rows.add("   Download String:", quoted(s.download), editable_);
    // Connected only now that all the fields setDirectIOState touches exist; a message sent
    // earlier would find null members.
    conformance_->dependentMessage(this, "setDirectIOState");
    learn_->dependentMessage(this, "setDirectIOState");
}

void AdvDeviceConfigDlg::addPnpTab(const AdvancedEditor& editor) {
    if (!editor.hasPnpPage()) return;
    const AdvancedSettings& s = editor.settings;
    ViewGroup* page = advColumn();
    page->topJustify();
    tabs_->addTabVg("Plug&play Driver", page);
    pnpDriver_ = EnumField::new_();
    pnpDriver_->name("Plug&play Driver Name:");
    const std::vector<std::string>& drivers = editor.pnpDrivers();
    // Each driver's place in the list is its value, but only its name is stored. If the stored
    // prefix is not in the list, no entry is chosen here.
    for (std::size_t i = 0; i < drivers.size(); ++i) {
        pnpDriver_->addEnumStrValue(drivers[i].c_str(), static_cast<int>(i));
        if (drivers[i] == s.pnpPrefix) pnpDriver_->enumValue(static_cast<int>(i));
    }
    pnpDriver_->setDefaultExtent();
    {
        AdvRows rows(page);
        rows.add("Plug&play Driver Name:", pnpDriver_, editor.pnpDriverEditable());
    }
    // Connected after the stored driver has been chosen above, so filling the field is not
    // reported to the editor as a change by the user.
    pnpDriver_->dependentMessage(this, "prefixChanged");
    TitledVG* init = addTitledGroup("Parameters to init() call", page);
    {
        AdvRows rows(init);
        pnpAddress_ = rows.add("Address (eg GPIB-VXI0::12::INSTR):", plain(s.pnpAddress), editable_);
    }
    performQuery_ = addBox<CheckBox>("Perform Identification Query", s.performQuery, init);
    performReset_ = addBox<CheckBox>("Perform Reset", s.performReset, init);
    // The boxes are not added through rows, which takes the editable state as an argument, so they
    // are given it separately.
    advEditable(performQuery_, editable_);
    advEditable(performReset_, editable_);
}

AdvDeviceConfigDlg* AdvDeviceConfigDlg::prefixChanged() {
    // The editor learns of the new name at once, not when the dialog closes. A field without text
    // counts as an empty name.
    reported([&] { editor_->prefixChanged(std::string(pnpDriver_->str() ? pnpDriver_->str() : "")); });
    return this;
}

void AdvDeviceConfigDlg::addIDTab(const AdvancedEditor& editor) {
    const AdvancedSettings& s = editor.settings;
    ViewGroup* page = advColumn();
    tabs_->addTabVg("Panel Driver", page);
    AdvRows rows(page);
    // The file name is the label of a button that opens the file dialog. putInto does not read it,
    // because idFileChosen has by then handed the choice to the editor.
    idFile_ = Button::new_();
    idFile_->label(s.idFile.c_str());
    idFile_->action(Block::new_()->receiverSelector(this, "setIdFileName"));
    idFile_->canStretchX(true);
    idFile_->setDefaultExtent();
    rows.add("ID Filename:", idFile_, editable_, true);
    subAddress_ = rows.add("Sub Address:", plain(s.subAddress), editable_);
    subAddress_->centerJustify();
    errorChecking_ =
        rows.add("Error Checking:", advChoice("Error Checking:", {{"OFF", 0}, {"ON", 1}}, s.errorChecking), editable_);
    incremental_ =
        rows.add("Incremental Mode:", advChoice("Incremental Mode:", {{"OFF", 0}, {"ON", 1}}, s.incremental), editable_);
}

void AdvDeviceConfigDlg::addVXIA16Tab(const AdvancedEditor& editor) {
    a16_ = VxiSpacePage::on(editor.settings.a16, editable_);
    tabs_->addTabVg(editor.settings.a16.title(), a16_);
}

void AdvDeviceConfigDlg::addVXIMemTab(const AdvancedEditor& editor) {
    memory_ = VxiSpacePage::on(editor.settings.memory, editable_);
    tabs_->addTabVg(editor.settings.memory.title(), memory_);
}

// A file that does not exist only brings up a caution and is taken all the same. The error code
// passed to exists keeps a failed look-up from throwing.
AdvDeviceConfigDlg* AdvDeviceConfigDlg::idFileChosen(const std::string& path) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) cautionWithStr("File '%s' was not found.", path.c_str());
    editor_->idFileChosen(path);
    // The label shows the name as the editor stored it, which need not be the path that was
    // chosen.
    idFile_->label(editor_->settings.idFile.c_str());
    idFile_->repaint();
    return this;
}

AdvDeviceConfigDlg* AdvDeviceConfigDlg::setIdFileName() {
    // The path comes as a block that the caller must free, which OwnedBlock does; a null one is
    // treated as an empty folder name.
    const OwnedBlock<char> folder(sc_installpath("", installDrivers));
    const std::string drivers = folder ? folder.get() : "";
    const std::string current = editor_->settings.idFile;
    std::error_code ignored;
    // Picks where the file dialog opens. With no current file it is the drivers folder. A current
    // name that exists as it stands is used unchanged. Otherwise a.cid becomes the folder's a.cid
    // whether or not that exists, while /old/a.cid, found in neither place, stays as it is because
    // it has a slash. Folder and name are joined without adding a separator.
    std::string start = drivers;
    if (!current.empty()) {
        const std::string inside = drivers + current;
        if (std::filesystem::exists(current, ignored)) start = current;
        else if (!std::filesystem::exists(inside, ignored) && current.find('/') != std::string::npos) start = current;
        else start = inside;
    }
    Owned<FileDlg> dialog(FileDlg::new_());
    dialog->title("Read from what Instrument Driver?");
    dialog->prepareForOpen();
    dialog->extensionDescription("Instr. Drivers");
    dialog->extensionFilter("*.CID;*.ID");
    dialog->str(start.c_str());
    dialog->fileMustExist(true);
    dialog->setDefaultExtent();
    dialog->centerWithin(currentDispDriver);
    if (dialog->edit()) idFileChosen(dialog->str() ? dialog->str() : "");
    return this;
}

// The editor is kept by pointer and must outlive the dialog. Call this once for each dialog,
// before edit or putInto, since another call would add the pages a second time.
AdvDeviceConfigDlg* AdvDeviceConfigDlg::show(AdvancedEditor& editor) {
    editor_ = &editor;
    // Both flags are set before any page is built, because the page methods read them to decide
    // which rows exist and which can be edited.
    editable_ = editor.editable();
    busInstrument_ = editor.busInstrument();
    addGeneralTab(editor);
    addInterfaceTab(editor);
    addDirectIOTab(editor);
    addPnpTab(editor);
    addIDTab(editor);
    if (editor.hasVxiTables()) {
        addVXIA16Tab(editor);
        addVXIMemTab(editor);
    }
    // Brings the Direct I/O rows in line with the stored values, as no change has been reported
    // yet. The size is then taken with all the pages in place, and centring comes last because it
    // depends on the size.
    setDirectIOState();
    setDefaultExtent();
    if (currentDispDriver) centerWithin(currentDispDriver);
    return this;
}

AdvDeviceConfigDlg* AdvDeviceConfigDlg::setDirectIOState() {
    if (!conformance_) return this;
    // Binblock and the learn string can be edited only under IEEE 488, value 0; choosing IEEE
    // 488.2, value 1, locks them.
    const bool block = editable_ && conformance_->enumValue() <= 0;
    advEditable(binblock_, block);
    advEditable(learn_, block);
    // The two strings also need Configured, value 1. With conformance 0 and learn 0, for example,
    // binblock and learn are open but upload and download stay locked.
    const bool strings = block && learn_->enumValue() == 1;
    advEditable(upload_, strings);
    advEditable(download_, strings);
    return this;
}

// Relies on show having built the pages, as the fields present for every device are read without a
// null test. Locked fields are copied too, and give back the values they were filled with unless
// they were changed before being locked.
void AdvDeviceConfigDlg::putInto(AdvancedEditor& editor) const {
    AdvancedSettings& s = editor.settings;
    s.description = textOf(description_);
    s.timeout = static_cast<Real*>(timeout_->model())->realValue();
    s.live = live_->enumValue() == 1;
    if (byteOrder_) s.lsbFirst = byteOrder_->enumValue() == 1;
    s.readTerm = readTerm_->unQuotedStr();
    s.eolSequence = eol_->unQuotedStr();
    s.multiFieldSyntax = multiField_->enumValue() == 1;
    s.arraySep = arraySep_->unQuotedStr();
    s.blockFormat = arrayFormat_->enumValue() == 1;
    // The same flag decided whether these fields were built, so it stands in for a null test on
    // each.
    if (busInstrument_) {
        s.eoi = eoi_->enumValue() == 1;
        s.standard = conformance_->enumValue();
        s.binblock = binblock_->enumValue();
        s.learnConfigured = learn_->enumValue() == 1;
        s.upload = upload_->unQuotedStr();
        s.download = download_->unQuotedStr();
    }
    s.subAddress = textOf(subAddress_);
    s.errorChecking = errorChecking_->enumValue() == 1;
    s.incremental = incremental_->enumValue() == 1;
    if (dataWidth_) s.dataWidth = dataWidth_->enumValue();
    // The serial fields are created together, so testing this one covers them all; pnpDriver_ does
    // the same for its page below.
    if (baudRate_) {
        s.baudRate = static_cast<LongInt*>(baudRate_->model())->longValue();
        s.charSize = charSize_->enumValue();
        s.stopBits = stopBits_->enumValue();
        s.parity = parity_->enumValue();
        s.handshake = handshake_->enumValue();
        s.recvBufferSize = static_cast<LongInt*>(recvBuffer_->model())->longValue();
    }
    if (pnpDriver_) {
        s.pnpPrefix = std::string(pnpDriver_->str() ? pnpDriver_->str() : "");
        s.pnpAddress = textOf(pnpAddress_);
        s.performQuery = performQuery_->isActive();
        s.performReset = performReset_->isActive();
    }
    if (a16_) a16_->putInto(s.a16);
    if (memory_) memory_->putInto(s.memory);
}

// True when the user accepted. On false the fields are dropped with the dialog, but a driver name
// or ID file already passed to the editor is not taken back here.
bool AdvDeviceConfigDlg::run(AdvancedEditor& editor) {
    Owned<AdvDeviceConfigDlg> dialog(AdvDeviceConfigDlg::new_());
    dialog->show(editor);
    if (!dialog->edit()) return false;
    dialog->putInto(editor);
    return true;
}

}  // namespace qel
