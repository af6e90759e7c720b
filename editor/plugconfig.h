#pragma once

// The "VXIplug&play Instrument Configuration" dialog: the configured plug-and-play
// instruments, added, deleted and edited (PlugEdit) in the configuration in memory. OK
// writes the configuration file when something changed; Cancel reads it again, dropping
// the changes. One dialog serves the whole session.

#include <string>
#include <vector>

#include "instio/plugconfigedit.h"
#include "toolkit/dlgbox.h"

namespace qel {

class Button;
class ListView;

class PlugConfig : public DlgBox {
    QEL_CLASS(PlugConfig, DlgBox)
public:
    // Runs the shared dialog.
    static void config();
    // The text that places a To/From VXIplug&play object for the instrument chosen from
    // a list; empty after Cancel.
    static std::string create();
    static PlugConfig* shared();

    Object* initialize() override;
    PlugConfig* updateContents();
    PlugConfig* addDev();
    PlugConfig* deleteDev();
    PlugConfig* editDev();
    DlgBox* accept() override;
    bool cancel() override;
    PlugConfig* help();

    ListView* listView() const { return list_; }
    const std::vector<std::string>& names() const { return names_; }
    bool modified() const { return modified_; }

protected:
    void startEdit() override;

private:
    ListView* list_ = nullptr;
    Button* add_ = nullptr;
    Button* delete_ = nullptr;
    Button* edit_ = nullptr;
    std::vector<std::string> names_;
    std::size_t longest_ = 0;
    bool modified_ = false;
};

}  // namespace qel
