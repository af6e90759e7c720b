#pragma once

// The viewer of one help topic: its lines in the help text font, with Next and Prev
// paging through the list that shows it, and Done.

#include "toolkit/okbox.h"

namespace qel {

class HelpList;

class HelpNdVw : public OKBox {
    QEL_CLASS(HelpNdVw, OKBox)
public:
    Object* initialize() override;

    using OKBox::model;
    View* model(Object* node) override;
    HelpNdVw* updatePrevNextButtons();
    HelpNdVw* nextPage();
    HelpNdVw* prevPage();
    HelpNdVw* done();
    HelpNdVw* endNode() { return this; }
    HelpNdVw* endHelp();
    HelpList* parent() const { return parent_; }
    HelpNdVw* parent(HelpList* p) { return parent_ = p, this; }

private:
    HelpList* parent_ = nullptr;
};

}  // namespace qel
