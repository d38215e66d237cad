#pragma once
// The workbook a Workbook and its Sheet objects share, with its lock, and its cells as they are read
// before they become Python objects.
//
// A workbook's engine object is used by one thread at a time: every use holds the book's mutex. The GIL is
// released while a file loads or saves and while a whole sheet is read, so Python code never runs with that
// mutex held (a thread waiting for the mutex may hold the GIL; the holder never needs it).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kalo/xls.h"

namespace kalo::python {

inline constexpr int kDefaultCellXF = 15;  // the XF a cell without one is shown with

// What a read gives before it becomes a Python object: the copy made without the GIL.
// Date: a number whose format shows a date (and maybe a time); Time: one whose format shows only a time.
enum class TReadKind : std::uint8_t { Empty, Number, Date, Time, Text, Boolean, Error };

struct TReadCell {
    TReadKind Kind = TReadKind::Empty;
    double Number = 0;       // Number, Date, Time; Boolean as 0 or 1
    std::uint32_t Text = 0;  // Text, Error: index into the texts read along
};

// A date written into a cell asks for a format of this kind unless the cell has a date format already.
enum class TDateKind : int { DateTime, Date, Time };

const char16_t* DateFormatOf(TDateKind aKind);

class TBook {
public:
    std::mutex Mutex;

    // The workbook; ValueError once it is closed.
    xls::TXlsWorkbookFile& File();
    void Open(std::unique_ptr<xls::TXlsWorkbookFile> aFile);
    void Close() { FFile.reset(); }
    bool Is1904() const { return FIs1904; }

    // The sheet's index checked and made active (0-based).
    xls::TXlsWorkbookFile& Sheet(int aIndex);

    // An XF like aXF (the default cell's when negative) but with a date format of aKind.
    int DateXF(int aXF, TDateKind aKind);

private:
    std::unique_ptr<xls::TXlsWorkbookFile> FFile;
    bool FIs1904 = false;
    std::map<std::pair<int, int>, int> FDateFormats;
};

using TBookPtr = std::shared_ptr<TBook>;

// What the formats of XFs show of a date and time, looked up (GetFormatListDateTimeKind) once per XF for
// as long as it lives: one call of the module, whose blocks of rows all share it. Kept by the book
// instead, it would be right only as long as nothing changed the format of an XF.
class TDateKinds {
public:
    xls::TDateTimeKind Of(xls::TXlsWorkbookFile& aFile, int aXF);
    bool IsDate(xls::TXlsWorkbookFile& aFile, int aXF) { return Of(aFile, aXF) != xls::TDateTimeKind::None; }
    // The kind a number of aXF reads as.
    TReadKind NumberKind(xls::TXlsWorkbookFile& aFile, int aXF);

private:
    std::vector<signed char> FKinds;  // per XF: -1 not looked at yet, else its TDateTimeKind
};

// The cell of the active sheet of aFile as read: its value, with numbers of a date format marked as dates;
// a text's goes to aTexts.
TReadCell ReadCell(xls::TXlsWorkbookFile& aFile, int aRow, int aCol, TDateKinds& aDates,
                   std::vector<std::u16string>& aTexts);
// The same for a cell aFile hands over in a pass over its rows.
TReadCell ReadCell(xls::TXlsWorkbookFile& aFile, const xls::TSheetCell& aCell, TDateKinds& aDates,
                   std::vector<std::u16string>& aTexts);

}  // namespace kalo::python
