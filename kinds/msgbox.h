#pragma once

// Message Box: shows the operator a message with a symbol and one to three buttons,
// and goes on along the output named after the button pressed. The buttons are a
// preset set or up to three labels of the user's; the outputs follow them.

#include <array>
#include <cstdint>
#include <string>

#include "kinds/dialog.h"

namespace qel {

class MsgBox : public Dialog {
    QEL_CLASS(MsgBox, Dialog)
public:
    static constexpr std::int32_t customSet = 6;

    Object* initialize() override;
    PropertyList* createPropertyList() override;

    const char* messageStr() const { return message_.c_str(); }
    MsgBox* messageStr(const char* text);
    static constexpr std::int32_t customSymbol = 5;
    std::int32_t iconVal() const { return symbol_; }
    // A custom symbol cannot be chosen during a run (313): the symbol stays.
    MsgBox* iconVal(std::int32_t symbol);
    // The picture file of a custom symbol.
    const std::string& customFilename() const { return customFilename_; }
    MsgBox* customFilename(const char* path);
    // Where the custom symbol's file lies: a bare name in the install folder's bitmaps.
    std::string customFilePath() const;
    // How a custom symbol is drawn (a picture mode).
    std::int32_t displayMode() const { return displayMode_; }
    MsgBox* displayMode(std::int32_t mode);
    // The preset set (0 "OK" to 5 "Retry  Cancel", 6 the custom labels); outputs and the
    // default-button choices follow. Changing the number of buttons during a run is
    // refused (313).
    std::int32_t buttons() const { return buttons_; }
    MsgBox* buttons(std::int32_t set);
    const char* buttonsText() const;
    // The sets' texts, 0 to customSet; nil past them.
    static const char* buttonsTextOf(std::int32_t set);
    // The built-in picture of a symbol; nil for Blank and a custom symbol.
    static const char* symbolBitmap(std::int32_t symbol);
    bool customButtons() const { return customButtons_; }
    MsgBox* customButtons(bool flag);
    // With custom buttons on, the non-empty labels in order; else the preset's.
    MsgBox* setButtonLabels(const char* s1, const char* s2, const char* s3);
    const std::string& buttonLabel(int i) const { return labels_[static_cast<std::size_t>(i)]; }
    std::int32_t bdefault() const { return bdefault_; }
    MsgBox* bdefault(std::int32_t button);
    bool centerDialog() const { return centerDialog_; }
    MsgBox* centerDialog(bool flag);

    StrArray* dataInputNames() const override;
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;
    bool hasImplementation() const override { return true; }
    // Asks the operator; 914 when no pop-up can be shown.
    void execute() override;
    NPortDevice* inferTypes() override;

private:
    std::int16_t numButtonOutputs() const;
    void createOutputTerms(const std::array<std::string, 3>& labels, std::int16_t n);
    // The message: the "Message" input's texts, one a line, or the property's text.
    std::string messageText() const;

    std::string message_ = "User Message";
    std::int32_t symbol_ = 2;
    std::int32_t prevSymbol_ = 2;
    std::string customFilename_;
    std::int32_t buttons_ = 1;
    std::int32_t prevButtons_ = 1;
    std::int32_t bdefault_ = 0;
    std::int32_t displayMode_ = 0;
    bool customButtons_ = false;
    bool centerDialog_ = false;
    std::array<std::string, 3> labels_{"OK", "Cancel", ""};
    // The labels of a file, gathered until the third is read.
    std::array<std::string, 3> readLabels_;
};

}  // namespace qel
