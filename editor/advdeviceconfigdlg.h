#pragma once

// The Advanced Device Configuration window: instio's AdvancedEditor shown on the tabs
// General, the interface's own page (Serial, GPIO or Specific), Direct I/O, Plug&play
// Driver, Panel Driver and, for a VXI instrument, A16 Space and A24/A32 Space. OK
// reads the fields back into the editor's settings; the device dialog decides what
// becomes of them.

#include <string>

#include "toolkit/dlgbox.h"

namespace qel {

class AdvancedEditor;
class Button;
class CheckBox;
class EnumField;
class GenField;
class QStringField;
class RoloDex;
class ViewGroup;
class VxiSpacePage;

class AdvDeviceConfigDlg : public DlgBox {
    QEL_CLASS(AdvDeviceConfigDlg, DlgBox)
public:
    Object* initialize() override;

    // Runs the window on the editor's settings; answers whether OK ended it, the fields
    // then read into them.
    static bool run(AdvancedEditor& editor);

    AdvDeviceConfigDlg* show(AdvancedEditor& editor);
    // The conformance or learn-string state changed: which Direct I/O fields may be edited.
    AdvDeviceConfigDlg* setDirectIOState();
    void putInto(AdvancedEditor& editor) const;
    RoloDex* tabs() const { return tabs_; }
    AdvDeviceConfigDlg* help();
    // "ID Filename:": a driver file chosen in the file dialog, named relative to the driver
    // folder when it lies in it.
    AdvDeviceConfigDlg* setIdFileName();
    AdvDeviceConfigDlg* idFileChosen(const std::string& path);
    // Another plug-and-play driver chosen: refused while an object uses the instrument.
    AdvDeviceConfigDlg* prefixChanged();

private:
    void addGeneralTab(const AdvancedEditor& editor);
    void addInterfaceTab(const AdvancedEditor& editor);
    void addDirectIOTab(const AdvancedEditor& editor);
    void addPnpTab(const AdvancedEditor& editor);
    void addIDTab(const AdvancedEditor& editor);
    void addVXIA16Tab(const AdvancedEditor& editor);
    void addVXIMemTab(const AdvancedEditor& editor);

    RoloDex* tabs_ = nullptr;
    AdvancedEditor* editor_ = nullptr;
    bool editable_ = false;
    bool busInstrument_ = false;
    GenField* description_ = nullptr;
    GenField* timeout_ = nullptr;
    EnumField* live_ = nullptr;
    EnumField* byteOrder_ = nullptr;
    QStringField* readTerm_ = nullptr;
    QStringField* eol_ = nullptr;
    EnumField* multiField_ = nullptr;
    QStringField* arraySep_ = nullptr;
    EnumField* arrayFormat_ = nullptr;
    EnumField* eoi_ = nullptr;
    EnumField* conformance_ = nullptr;
    EnumField* binblock_ = nullptr;
    EnumField* learn_ = nullptr;
    QStringField* upload_ = nullptr;
    QStringField* download_ = nullptr;
    EnumField* dataWidth_ = nullptr;
    GenField* baudRate_ = nullptr;
    EnumField* charSize_ = nullptr;
    EnumField* stopBits_ = nullptr;
    EnumField* parity_ = nullptr;
    EnumField* handshake_ = nullptr;
    GenField* recvBuffer_ = nullptr;
    Button* idFile_ = nullptr;
    GenField* subAddress_ = nullptr;
    EnumField* errorChecking_ = nullptr;
    EnumField* incremental_ = nullptr;
    EnumField* pnpDriver_ = nullptr;
    GenField* pnpAddress_ = nullptr;
    CheckBox* performQuery_ = nullptr;
    CheckBox* performReset_ = nullptr;
    VxiSpacePage* a16_ = nullptr;
    VxiSpacePage* memory_ = nullptr;
};

}  // namespace qel
