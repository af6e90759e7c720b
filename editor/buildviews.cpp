#include "editor/buildviews.h"

#include <cstring>

#include "kinds/recordbuild.h"
#include "kinds/signalbuild.h"
#include "runtime/classrecord.h"
#include "values/enum.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(PToSpec, nullptr);
QEL_DEFINE_CLASS(OneChoiceView, nullptr);
QEL_DEFINE_CLASS(PFromSpec, nullptr);
QEL_DEFINE_CLASS(PToRecord, nullptr);
QEL_DEFINE_CLASS(PSubRecord, nullptr);

namespace {

using Field = LabeledFieldsView::Field;

constexpr const char* modeRow = "Freq mode";
constexpr const char* samplingRow = "Freq. Sampling";

bool is(const LabeledFieldsView::Row& row, const char* name) { return std::strcmp(row.component, name) == 0; }

}  // namespace

std::vector<LabeledFieldsView::Row> PToSpec::rows() {
    auto* m = dynamic_cast<ToSpec*>(device());
    if (!m) return {};
    return {{modeRow, Field::cycle},
            {m->startComponent()->name()},
            {m->stopComponent()->name()},
            {samplingRow, Field::cycle}};
}

DepObject* PToSpec::watchedPart() {
    auto* m = dynamic_cast<ToSpec*>(device());
    return m ? m->freqModeChoice() : nullptr;
}

Container* PToSpec::valueOf(const Row& row) {
    auto* m = dynamic_cast<ToSpec*>(device());
    if (!m) return nullptr;
    if (is(row, modeRow)) return m->freqModeChoice();
    if (is(row, samplingRow)) return m->xMappingChoice();
    return super::valueOf(row);
}

std::vector<LabeledFieldsView::Row> OneChoiceView::rows() {
    Enum* c = device() ? choice() : nullptr;
    if (!c || !c->name()) return {};
    return {{c->name(), Field::cycle, choiceLabel()}};
}

Container* OneChoiceView::valueOf(const Row&) { return device() ? choice() : nullptr; }

Enum* PFromSpec::choice() {
    auto* m = dynamic_cast<FromSpec*>(device());
    return m ? m->freqModeChoice() : nullptr;
}

Enum* PToRecord::choice() {
    auto* m = dynamic_cast<ToRecord*>(device());
    return m ? m->outputType() : nullptr;
}

Enum* PSubRecord::choice() {
    auto* m = dynamic_cast<SubRecord*>(device());
    return m ? m->excludeEnum() : nullptr;
}

}  // namespace qel
