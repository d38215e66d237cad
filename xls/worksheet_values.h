#pragma once
// A worksheet's values as the delimited-text writers read them.

#include "kalo/delimited_text.h"

namespace kalo::xls {

class TWorkSheet;

class TWorkSheetValues : public TSheetValueSource {
public:
    // aSheet may be null: a sheet without values then.
    explicit TWorkSheetValues(TWorkSheet* aSheet) : FSheet(aSheet) {}

    bool UsedRange(int& firstRow, int& firstCol, int& lastRow, int& lastCol) const override;
    TSheetValue Value(int row, int col) const override;

private:
    TWorkSheet* FSheet;
};

}  // namespace kalo::xls
