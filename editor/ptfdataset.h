#pragma once

// The open views of To Data Set and From Data Set: the file views' name button and
// clear box under the data sets' own words, without a transaction list. From Data Set
// adds how many records a read gets and the search formula over "Rec"; the formula
// cannot be typed while a Formula input feeds it.

#include "editor/ptffile.h"

namespace qel {

class EnumField;
class FromDataSet;
class SubViewCopies;
class SymExprField;

class PToDataSet : public PToFile {
    QEL_CLASS(PToDataSet, PToFile)
public:
    const char* directionWord(bool reads) const override { return reads ? "From DataSet:" : "To DataSet:"; }
    const char* chooserTitle(bool) const override { return "Write Records into what file?"; }
    const char* clearBoxLabel() const override { return "Clear File At PreRun"; }
    bool showsTransactions() const override { return false; }

protected:
    bool hasDataFormat() const override { return false; }
};

class PFromDataSet : public PFromFile {
    QEL_CLASS(PFromDataSet, PFromFile)
public:
    Object* initialize() override;
    const char* directionWord(bool reads) const override { return reads ? "From DataSet:" : "To DataSet:"; }
    const char* chooserTitle(bool) const override { return "Read Records from what file?"; }
    bool showsTransactions() const override { return false; }
    void adoptCopies(const SubViewCopies& copies) override;

    FromDataSet* dataSet() const;
    EnumField* amountField() const { return amount_; }
    SymExprField* searchField() const { return search_; }
    // The chosen amount and a typed search formula went into the object's own values
    // already: these mark the object modified.
    PFromDataSet* amountChanged();
    PFromDataSet* searchChanged();
    PFromDataSet* setFormulaEditStatus();
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    void bindFields();

    EnumField* amount_ = nullptr;
    SymExprField* search_ = nullptr;
};

}  // namespace qel
