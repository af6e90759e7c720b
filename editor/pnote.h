#pragma once

// The open view of the Note Pad: the note's lines in a multi-line note field, an object
// menu to insert a text file or clear the text, and a page that allows or forbids
// editing. Typing marks the program modified.

#include "editor/ptabvg.h"

namespace qel {

class CheckBox;
class NoteField;
class NoteModel;

class PNote : public PTabVG {
    QEL_CLASS(PNote, PTabVG)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    NoteField* noteField() const { return noteField_; }
    NoteModel* textModel() const { return textModel_; }
    // Room for 30 characters on 6 lines.
    PackedPoint defaultExtent() override;
    FontIndex defaultFontIndex() override { return notepadTextFont; }

    MenuView* defaultMenu() override;
    bool allowEdit();
    PNote* insertFile();
    // Asks first; whatever the answer, the program counts as modified.
    PNote* clearAllText();
    bool editEnabled() const;
    PNote* toggleEditEnabled();
    bool haveForegroundColor() override { return !editEnabled(); }

    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    void saveToLevel(Stream* writer, int level) override;
    using PTabVG::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    void follow(NoteModel* text);
    void showChangedText();

    static inline FontIndex notepadTextFont = -1;
    NoteModel* textModel_ = nullptr;
    NoteField* noteField_ = nullptr;
    CheckBox* enabledBox_ = nullptr;
};

}  // namespace qel
