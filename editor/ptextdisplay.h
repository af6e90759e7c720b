#pragma once

// The open views of the kinds that show text: one text view filling the view, refilled
// with the lines the object shows whenever it or its value object announces a change.
// The displays draw it sunken, the label plain on the panel's colour.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/pvalueview.h"
#include "toolkit/drawingtypes.h"

namespace qel {

class DisplayFormat;
class TextView;

class PTextDisplay : public PValueView {
    QEL_CLASS(PTextDisplay, PValueView)
public:
    TextView* textView() const;
    // The lines drawn now.
    std::vector<std::string> shownLines() const;

    bool hasNumberFormat() override { return device() && numberFormat(); }
    Formatter* ownNumberFormat() override;
    // The object shows its value in the new format at once.
    void ownNumberFormat(Formatter* f) override;

    // "formatter" gives the object its own number format.
    using PValueView::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    void install() override;
    // Attaches the text view, not editable, with an empty line list.
    TextView* installText();
    void refresh() override;
    virtual std::vector<std::string> modelLines() { return {}; }
    // The object's number format, for the kinds that have one.
    virtual DisplayFormat* numberFormat() { return nullptr; }
    // "formatter" with the block of the object's own number format, else "noformatter"
    // when `always`.
    void saveFormat(Stream* writer, int level, bool always);
};

// AlphaNumeric: the value's text, one element a line.
class PAlphaNumeric : public PTextDisplay {
    QEL_CLASS(PAlphaNumeric, PTextDisplay)
public:
    void saveToLevel(Stream* writer, int level) override;
    using PTextDisplay::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    DepObject* watchedPart() override;
    std::vector<std::string> modelLines() override;
    DisplayFormat* numberFormat() override;

private:
    // Fonts read from a file, written back as they came; negative for none.
    FontIndex scalarFont_ = -1;
    FontIndex arrayFont_ = -1;
};

// Logging AlphaNumeric: the logged lines, the last in sight.
class PLogAlpha : public PTextDisplay {
    QEL_CLASS(PLogAlpha, PTextDisplay)
public:
    void saveToLevel(Stream* writer, int level) override;
    using PTextDisplay::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;
    MenuView* defaultMenu() override;
    // Empties the lines shown; the model keeps its values and lines.
    PLogAlpha* clear();

protected:
    void install() override;
    std::vector<std::string> modelLines() override;
    DisplayFormat* numberFormat() override;

private:
    std::uint64_t clearedAt_ = 0;  // the model's line count when the view was last emptied
};

// Label: its text, left, right or centre justified.
class PLabel : public PTextDisplay {
    QEL_CLASS(PLabel, PTextDisplay)
public:
    void saveToLevel(Stream* writer, int level) override;
    using PTextDisplay::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    void install() override;
    DepObject* watchedPart() override;
    std::vector<std::string> modelLines() override;
};

}  // namespace qel
