/*
 * Adds the instrument commands to the transaction list of a Direct I/O object: the view picks a
 * menu, answers which entries show, and runs Show Config and Upload State on the model. Both
 * commands start at needDevice, which hands back the object when its instrument is configured and
 * reports the missing one otherwise. config then swaps the instrument through the device dialog,
 * while uploadState sends a query that comes from the instrument or from the user. One static
 * string keeps the last query asked for the whole program.
 */
#include "editor/piodevice.h"

#include "editor/linedialog.h"
#include "instio/busdevice.h"
#include "instio/deviceeditor.h"
#include "instio/ioconfigdialogs.h"
#include "kinds/miodevice.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/sctext.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(PIODevice, nullptr, QEL_METHOD("configAllowed", &PIODevice::configAllowed),
                 QEL_METHOD("uploadStateAllowed", &PIODevice::uploadStateAllowed),
                 QEL_METHOD("config", &PIODevice::config), QEL_METHOD("uploadState", &PIODevice::uploadState));

namespace {

const char* const uploadMenu = R"menu(
("&Show Config..." [visibleWhen configAllowed] [desc "Displays the instrument configuration"] config)
("&Upload State" [visibleWhen uploadStateAllowed] [desc "Uploads the current instrument state to a learn string"] uploadState)
()
("&Add Trans..." [visibleWhen notImported] [desc "Adds a transaction to the end of the list"] addTrans)
("&Insert Trans...\aCtrl+O" [visibleWhen notImported] [desc "Inserts a transaction before the currently highlighted transaction"] insertTrans)
("C&ut Trans\aCtrl+K" [visibleWhen cutAllowed] [desc "Cuts the currently highlighted transaction to a buffer"] deleteTrans)
("C&opy Trans" [visibleWhen cutAllowed] [desc "Copies the currently highlighted transaction to a buffer"] copyTrans)
("&Paste Trans\aCtrl+Y" [visibleWhen pasteAllowed] [desc "Pastes a transaction from the buffer"] pasteTrans)
)menu";

const char* const noUploadMenu = R"menu(
("C&onfig..." [visibleWhen configAllowed] [desc "Displays the instrument configuration"] config)
()
("&Add Trans..." [desc "Adds a transaction to the end of the list"] addTrans)
("&Insert Trans...\aCtrl+O" [desc "Inserts a transaction before the currently highlighted transaction"] insertTrans)
("C&ut Trans\aCtrl+K" [visibleWhen cutAllowed] [desc "Cuts the currently highlighted transaction to a buffer"] deleteTrans)
("C&opy Trans" [visibleWhen cutAllowed] [desc "Copies the currently highlighted transaction to a buffer"] copyTrans)
("&Paste Trans\aCtrl+Y" [visibleWhen pasteAllowed] [desc "Pastes a transaction from the buffer"] pasteTrans)
("Print Trans" [visibleWhen printTransAllowed] [desc "Prints the detailed dialog box for the currently highlighted transaction"] printTrans)
)menu";

}  // namespace

MIODevice* PIODevice::directIO() const { return dynamic_cast<MIODevice*>(model()); }

std::string PIODevice::menuText() const {
    const MIODevice* m = directIO();
    // Support for upload decides the whole menu; uploadStateAllowed then decides whether the entry
    // shows in it. A view without a Direct I/O model gets the menu without upload.
    return m && m->uploadStateSupported() ? uploadMenu : noUploadMenu;
}

bool PIODevice::configAllowed() const { return directIO() && directIO()->ioDevice(); }

bool PIODevice::uploadStateAllowed() const { return directIO() && directIO()->uploadStateAllowed(); }

std::string& PIODevice::askedQuery() {
    // askLine is given this very string to edit, so the query entered once is what the next
    // question starts from.
    static std::string query = "\"*LRN?\"";
    return query;
}

// 801 naming the object's instrument when the configuration lacks it.
MIODevice* PIODevice::needDevice() const {
    MIODevice* m = directIO();
    // Null comes back when the model is no Direct I/O object, and both commands then return
    // without doing anything.
    if (!m || m->ioDevice()) return m;
    m->addErrorInfo("Use the Instrument menu choice to add a device");
    m->errorNumberWithStrWithStrWithStr(801, "Device '", m->ioDeviceName(), "' not configured");
}

PIODevice* PIODevice::config() {
    MIODevice* m = needDevice();
    if (!m || !ioConfigCanAsk()) return this;
    IODevice* was = m->ioDevice();
    DeviceEditor editor(*was, DeviceEditor::Mode::pick);
    if (!ioConfigDialogs().deviceDialog(editor, nullptr)) return this;
    // Read before accept puts the choice into force, so that the title is compared with the name
    // of the instrument being replaced.
    const std::string oldTitle = was->fullName();
    IODevice* now = editor.accept();
    // No device, or the same one again, leaves the title and the modified mark alone.
    if (!now || now == was) return this;
    const bool automaticTitle = sc_strieq(m->name(), oldTitle.c_str());
    m->ioDevice(now);
    if (automaticTitle) {
        m->name(now->fullName().c_str());
        m->changed(Change::title);
    }
    m->setModified();
    return this;
}

PIODevice* PIODevice::uploadState() {
    MIODevice* m = needDevice();
    if (!m) return this;
    auto* device = dynamic_cast<BusDevice*>(m->ioDevice());
    if (const char* query = device ? device->uploadStateCmndStr() : nullptr) {
        m->uploadState(query);
    } else if (askLine("Upload State", "Query:", askedQuery())) {
        // The question keeps the query in its quoted form, at first "*LRN?" with the quotes. It is
        // converted only on its way to the object, so the next question still shows the quoted
        // text.
        m->uploadState(CString::revertFromQStr(askedQuery().c_str()));
    }
    m->setModified();
    return this;
}

}  // namespace qel
