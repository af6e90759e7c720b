#include "editor/buildviews.h"

#include <cstring>

#include "kinds/recordbuild.h"
#include "kinds/signalbuild.h"
#include "runtime/classrecord.h"
#include "values/enum.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(PToSpec, nullptr);
QEL_DEFINE_CLASS(PFromSpec, nullptr);
QEL_DEFINE_CLASS(PToRecord, nullptr);
QEL_DEFINE_CLASS(PSubRecord, nullptr);

namespace {

using Field = LabeledFieldsView::Field;

constexpr const char* modeRow = "Freq mode";
constexpr const char* samplingRow = "Freq. Sampling";
constexpr const char* shapeRow = "Output Shape:";
constexpr const char* fieldsRow = "Fields";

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

std::vector<LabeledFieldsView::Row> PFromSpec::rows() { return {{modeRow, Field::cycle}}; }

Container* PFromSpec::valueOf(const Row&) {
    auto* m = dynamic_cast<FromSpec*>(device());
    return m ? m->freqModeChoice() : nullptr;
}

std::vector<LabeledFieldsView::Row> PToRecord::rows() { return {{shapeRow, Field::cycle, shapeRow}}; }

Container* PToRecord::valueOf(const Row&) {
    auto* m = dynamic_cast<ToRecord*>(device());
    return m ? m->outputType() : nullptr;
}

std::vector<LabeledFieldsView::Row> PSubRecord::rows() { return {{fieldsRow, Field::cycle}}; }

Container* PSubRecord::valueOf(const Row&) {
    auto* m = dynamic_cast<SubRecord*>(device());
    return m ? m->excludeEnum() : nullptr;
}

}  // namespace qel
