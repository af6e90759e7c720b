/*
 * Adds three things to a constant: copying a default from an input pin, filling new array
 * elements, and a flag for a fixed schema that is saved with the object. Each of the resizing,
 * saving and reading methods leaves the common part to Constant.
 */
#include "kinds/recconst.h"

#include <cstring>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/stream.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(RecConst, "C");

RecConst* RecConst::isSchemaFixed(int flag) {
    schemaFixed_ = flag == 1;
    return this;
}

Constant* RecConst::setDefaultValue() {
    InputTerm* pin = controlInputNamed("Default Value");
    if (!pin) raiseNamed(this, NamedError::terminalNotFound, "default value");
    Container* arriving = pin->signal();
    Container* value = dataContainer();
    // With nothing on the pin the present value stays.
    if (!arriving || !value) return this;
    value->changed(Change::cleared);
    value->copyFrom(arriving);
    value->changed(Change::value);
    return this;
}

RecConst* RecConst::changeNumDimsToNewSize(std::int16_t n, std::int32_t size) {
    Container* value = dataContainer();
    if (!value) return this;
    // Taken before the base class resizes the value, since afterwards the old length is gone.
    const std::int32_t count = value->isScalar() ? 1 : value->curNumElements();
    Constant::changeNumDimsToNewSize(n, size);
    // Growing from 2 records to 5 copies record 1 into places 2, 3 and 4. A value that was empty
    // has no last record to repeat.
    if (n > 0 && count > 0)
        for (std::int32_t i = count; i < size; ++i) value->scalarValueAtOffset(value->scalarValueAtOffset(count - 1), i);
    return this;
}

void RecConst::saveImplementationToLevel(Stream* writer, int level) {
    Constant::saveImplementationToLevel(writer, level);
    // Written only when set; without the entry a read object keeps its initial false.
    if (schemaFixed_) writer->atPutNameValue(static_cast<std::int16_t>(level), "schemaFixed", "yes");
}

void RecConst::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "schemaFixed") == 0) {
        const char* word = reader->nextString(0);
        schemaFixed_ = word && std::strcmp(word, "yes") == 0;
    } else {
        Constant::getComponentFrom(name, reader);
    }
}

}  // namespace qel
