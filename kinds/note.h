#pragma once

// Note Pad: a block of text lines for comments on a work area or a panel. It has no
// data pins and never runs; its lines are the property "text2". It keeps the sequence
// pins every object has, which the pin walks expect.

#include "model/nportdev.h"

namespace qel {

class NoteModel;
class StrArray;

class Note : public NPortDevice {
    QEL_CLASS(Note, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;

    NoteModel* textModel() const { return textModel_; }
    // Takes the text, which starts as one empty line.
    Note* textModel(NoteModel* text);
    // The lines as the property gives them; the note keeps the list.
    StrArray* noteContents();
    // Replaces the lines with those of the list, which it frees.
    Note* noteContents(StrArray* lines);
    Note* addContentsOf(const StrArray* lines);

    PropertyList* createPropertyList() override;
    // The older form of the note: "text" in the implementation block.
    void getComponentFrom(const char* name, Stream* reader) override;
    bool exceptionHandlerAllowed() const override { return false; }
    bool isReady() override { return false; }
    bool hasImplementation() const override { return false; }

private:
    void getOlderTextFrom(Stream* reader);

    NoteModel* textModel_ = nullptr;
    StrArray* contents_ = nullptr;
};

}  // namespace qel
