#pragma once

// To String and From String: transactions against a Text value. To String writes
// into its "result" output, one element per line written (a single line gives a
// scalar); From String reads the text on its "AString" input as it is when the list
// first reads in an execution.

#include "kinds/miostream.h"

namespace qel {

class TFString : public MIOStream {
    QEL_CLASS(TFString, MIOStream)
public:
    void transOptions(TransBuffer& record) const override;
    void openForRead() override;
    void openForWrite() override {}
    void execute() override;
    void xferSymbolsToOutputTerm() override;
    NPortDevice* inferTypes() override;
    void saveIoPathsToLevel(Stream* writer, int level) override;

protected:
    IOStream* attachPath(const char* mode, const char* name) override;
    const char* pathTypeWord() const override { return "string"; }
};

}  // namespace qel
