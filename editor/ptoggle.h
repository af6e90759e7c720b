#pragma once

// The open view of a Toggle Control: a check box that shows whether the value is 0 and
// sets it to 1 or 0 when clicked. The presentation, scaling, caption and picture files
// of a file are kept and written back as they came; every presentation is drawn as the
// check box.

#include <cstdint>

#include "editor/pvalueview.h"

namespace qel {

class CheckBox;

class PToggle : public PValueView {
    QEL_CLASS(PToggle, PValueView)
public:
    Object* copy() const override;
    Object* free() override;

    CheckBox* switchView() const;
    // The presentation: 0 button, 1 check box, 2 to 7 the picture switches, 8 custom.
    int format() const { return format_; }
    // The switch's actions.
    void controlOn();
    void controlOff();

    void saveToLevel(Stream* writer, int level) override;
    using PValueView::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    void install() override;
    DepObject* watchedPart() override;
    void refresh() override;

private:
    std::uint8_t format_ = 1;
    bool scaled_ = true;
    bool showCaption_ = true;
    char* onFile_ = nullptr;
    char* offFile_ = nullptr;
};

}  // namespace qel
