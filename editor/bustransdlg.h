#pragma once

// The "I/O Bus Transaction" dialog: one line of an Interface Operations object edited
// field by field on one row, the row following the choices (a trigger of a VXI
// interface shows its lines and mode, DATA its EOI, MESSAGE its bus message). One dialog
// serves every view; each edit switches its lists to the interface of the line's object.

#include <cstdint>
#include <string>

#include "editor/linedlg.h"
#include "kinds/intftransdialogvalues.h"

namespace qel {

class EnumCycField;
class EnumField;
class SymExprField;
class MIntfTrans;
class PrintLayout;

class BusTransDlg : public LineDlg {
    QEL_CLASS(BusTransDlg, LineDlg)
public:
    Object* initialize() override;
    Object* free() override;

    // Made at the first edit, kept until the environment ends.
    static BusTransDlg* shared();
    static void freeShared();

    // Runs the edit of line index of the object, on an interface of that bus type (999
    // for a bus type without lists); non-nil when accepted.
    Object* editAt(MIntfTrans* object, int busType, int index);
    // The line laid out as an edit shows it, onto the print-out under its caption.
    void printAt(MIntfTrans* object, int busType, int index, PrintLayout* layout);

    int myLeftEdge() override;
    // The row for the current choices, then the argument's check.
    void updateDialog() override;
    // Cautions when the argument, while shown, names reserved words.
    void checkFields();
    std::string invalidNames() const;

    const IntfTransDialogValues& record() const { return record_; }
    EnumField* actionField() const { return action_; }
    EnumField* sendOperationField() const { return sendOperation_; }
    EnumField* messageField() const { return message_; }
    EnumField* commandField() const { return command_; }
    EnumCycField* triggerLineField() const { return triggerLine_; }
    EnumCycField* triggerModeField() const { return triggerMode_; }
    SymExprField* argumentField() const { return argument_; }
    EnumCycField* eoiField() const { return eoi_; }

private:
    void build();
    void prepare(MIntfTrans* object, int busType, int index);
    // The fields take the record's lists and argument.
    void push();
    // The edit's object no longer owns the argument.
    void release();

    IntfTransDialogValues record_;
    MIntfTrans* owner_ = nullptr;
    EnumField* action_ = nullptr;
    EnumField* sendOperation_ = nullptr;
    EnumField* message_ = nullptr;
    EnumField* command_ = nullptr;
    EnumCycField* triggerLine_ = nullptr;
    EnumCycField* triggerMode_ = nullptr;
    SymExprField* argument_ = nullptr;
    EnumCycField* eoi_ = nullptr;
};

}  // namespace qel
