#pragma once

// Lines of a line model drawn left, right or centre justified, optionally as
// asterisks (echo mode), optionally keeping the last line in sight (log mode), with
// partial redraws for one-line changes and print: to append lines.

#include <cstdint>

#include "toolkit/simpletext.h"

namespace qel {

class TextView : public SimpleText {
    QEL_CLASS(TextView, SimpleText)
public:
    Object* initialize() override;

    TextView* enableLogging();
    TextView* disableLogging();
    TextView* leftJustify();
    TextView* rightJustify();
    TextView* centerJustify();
    TextView* justification(int j);
    int justification() const { return justification_; }
    TextView* echoMode(bool flag);

    // Where line i starts, measured on d.
    virtual PackedPoint positionOf(DispDriver& d, int i);
    void displayView(DispDriver& d, Region* region) override;
    virtual void displayLineByIndexClipBy(DispDriver& d, int i, Region* clip);
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // Appends a line, making the model when there is none.
    TextView* print(const char* text);
    TextView* printLength(const char* text, int n);

protected:
    bool logging_ = false;
    std::uint8_t justification_ = 1;
    bool echoMode_ = false;
};

}  // namespace qel
