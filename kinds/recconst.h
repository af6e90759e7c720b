#pragma once

// Record Constant: a Constant whose value is a record, or an array of records, with a
// schema the user defines in the object. Its "Default Value" input takes any record of
// any shape, and growing it into an array repeats the last record.

#include "kinds/constant.h"

namespace qel {

class RecConst : public Constant {
    QEL_CLASS(RecConst, Constant)
public:
    bool isSchemaFixed() const { return schemaFixed_; }
    // Only 1 fixes the schema.
    RecConst* isSchemaFixed(int flag);

    Constant* setDefaultValue() override;
    RecConst* changeNumDimsToNewSize(std::int16_t n, std::int32_t size) override;

    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

private:
    bool schemaFixed_ = false;
};

}  // namespace qel
