#pragma once

// The placeholder that stands where the program-file reader met an object block it
// could not read. It keeps the block's pins, so the lines around it survive, names
// itself "Parse Error" and holds a note saying what the block was and where it stood.
// It never runs. It also keeps the block's text as read, from after the kind keyword
// to its closing parenthesis, and writes that text back unchanged: saving a program
// loses nothing of a block this system could not read.

#include <string>

#include "model/nportdev.h"

namespace qel {

class NoteModel;

class NullDevice : public NPortDevice {
    QEL_CLASS(NullDevice, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    // No row of the kind table stands for it; the reader names it "Parse Error".
    const char* defaultName() const override { return "Unknown"; }

    NoteModel* textModel() const { return textModel_; }
    // The placeholder owns the model from then on.
    NullDevice* textModel(NoteModel* model);
    // The kind keyword of the unread block, upper-cased.
    const char* kind() const { return kind_.c_str(); }
    NullDevice* kind(const char* keyword);
    const std::string& unreadText() const { return unreadText_; }
    // From then on the placeholder saves as this text (an empty block writes nothing).
    NullDevice* unreadText(std::string text);

    // Any control input is accepted; pinging it does nothing.
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    NullDevice* ignore() { return this; }
    // 904, in the placeholder's name: a program holding one does not start.
    NPortDevice* preRun() override;
    void execute() override;
    void saveToLevel(Stream* writer, int level) override;
    bool hasImplementation() const override { return true; }

private:
    NoteModel* textModel_ = nullptr;
    std::string kind_;
    std::string unreadText_;
    // The text was kept: a reader that cannot move back keeps none, and the
    // placeholder then saves its pins only.
    bool textKept_ = false;
};

}  // namespace qel
