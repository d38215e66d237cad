// kalo_xls._kalo_xls: the workbook engine for Python, over its public headers alone.
//
// A workbook's engine object is used by one thread at a time: every use holds the book's mutex. The GIL is
// released while a file loads or saves and while a whole sheet is read, so Python code never runs with that
// mutex held (a thread waiting for the mutex may hold the GIL; the holder never needs it).
#include <pybind11/pybind11.h>

#include <datetime.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cell_address.h"
#include "format_request.h"
#include "kalo/xls.h"

namespace py = pybind11;

namespace kalo::python {
namespace {

using namespace kalo::xls;

constexpr int kDefaultCellXF = 15;  // the XF a cell without one is shown with

// What the module itself refuses, raised as kalo_xls.Error as the engine's errors are.
class EModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Errors ----------------------------------------------------------------------------------------------

// Raises kalo_xls.Error with aMessage (UTF-8; a path's other bytes escaped as os.fsdecode escapes them)
// and the ErrorCode of aCode, or None.
void RaiseError(std::string_view aMessage, std::optional<TEngineErrorCode> aCode) {
    const py::module_ errors = py::module_::import("kalo_xls._errors");
    PyObject* text = PyUnicode_DecodeUTF8(aMessage.data(), static_cast<Py_ssize_t>(aMessage.size()), "surrogateescape");
    if (!text) throw py::error_already_set();
    const py::object message = py::reinterpret_steal<py::object>(text);
    const py::object code = aCode ? errors.attr("ErrorCode")(static_cast<int>(*aCode)) : py::none();
    const py::object error = errors.attr("Error")(message, code);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
}

// The engine's errors and the module's own as kalo_xls.Error, the others left to pybind11.
void TranslateError(std::exception_ptr aError) {
    try {
        if (aError) std::rethrow_exception(aError);
    } catch (const EEngineError& e) {
        RaiseError(e.what(), e.Code());
    } catch (const EModuleError& e) {
        RaiseError(e.what(), std::nullopt);
    }
}

// ---- Error cells ---------------------------------------------------------------------------------------

struct TCellError {
    std::string Text;
    int Code = -1;
};

constexpr std::pair<const char*, int> kErrorCodes[] = {{"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F},
                                                        {"#REF!", 0x17},  {"#NAME?", 0x1D},  {"#NUM!", 0x24},
                                                        {"#N/A", 0x2A},   {"#GETTING_DATA", 0x2B}};

int ErrorCode(const std::string& aText) {
    for (const auto& [text, code] : kErrorCodes)
        if (aText == text) return code;
    return -1;
}

// ---- The workbook shared by a Workbook and its Sheet objects --------------------------------------------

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

const char16_t* DateFormatOf(TDateKind aKind) {
    switch (aKind) {
    case TDateKind::Date: return u"yyyy-mm-dd";
    case TDateKind::Time: return u"hh:mm:ss";
    default: return u"yyyy-mm-dd hh:mm:ss";
    }
}

class TBook {
public:
    std::mutex Mutex;

    TXlsWorkbookFile& File() {
        if (!FFile) throw py::value_error("the workbook is closed");
        return *FFile;
    }
    void Open(std::unique_ptr<TXlsWorkbookFile> aFile) {
        FFile = std::move(aFile);
        FIs1904 = FFile->GetOptions1904Dates();
    }
    void Close() { FFile.reset(); }
    bool Is1904() const { return FIs1904; }

    // The sheet's index checked and made active (0-based).
    TXlsWorkbookFile& Sheet(int aIndex) {
        TXlsWorkbookFile& file = File();
        if (file.GetActiveSheet() != aIndex + 1) file.SetActiveSheet(aIndex + 1);
        return file;
    }

    // What the format of aXF shows of a date and time, looked up once per XF.
    TDateTimeKind DateKindOfXF(int aXF) {
        if (aXF < 0) return TDateTimeKind::None;
        const auto index = static_cast<std::size_t>(aXF);
        if (index >= FDateXF.size()) FDateXF.resize(index + 1, -1);
        // An XF past the workbook's list reads as XF 0 does, as in the engine's own reads of cells.
        if (FDateXF[index] < 0) FDateXF[index] = static_cast<signed char>(File().GetFormatListDateTimeKind(aXF));
        return static_cast<TDateTimeKind>(FDateXF[index]);
    }
    bool IsDateXF(int aXF) { return DateKindOfXF(aXF) != TDateTimeKind::None; }
    // The kind a number of aXF reads as.
    TReadKind NumberKind(int aXF) {
        switch (DateKindOfXF(aXF)) {
        case TDateTimeKind::None: return TReadKind::Number;
        case TDateTimeKind::Time: return TReadKind::Time;
        default: return TReadKind::Date;
        }
    }

    // An XF like aXF (the default cell's when negative) but with a date format of aKind.
    int DateXF(int aXF, TDateKind aKind) {
        if (aXF < 0) aXF = kDefaultCellXF;
        const auto key = std::make_pair(aXF, static_cast<int>(aKind));
        if (auto found = FDateFormats.find(key); found != FDateFormats.end()) return found->second;
        TCellFormat format = File().GetFormatList(aXF);
        format.Format = DateFormatOf(aKind);
        const int xf = File().AddFormat(format);
        FDateFormats.emplace(key, xf);
        return xf;
    }

    // The cell of the active sheet as read: its value, with numbers of a date format marked as dates.
    TReadCell Read(TXlsWorkbookFile& aFile, int aRow, int aCol, std::vector<std::u16string>& aTexts) {
        TCellValue value = aFile.GetCellValueX(aRow + 1, aCol + 1);
        TReadCell cell;
        const TVariant& v = value.Value;
        if (value.IsError || v.IsString()) {
            cell.Kind = value.IsError ? TReadKind::Error : TReadKind::Text;
            cell.Text = static_cast<std::uint32_t>(aTexts.size());
            aTexts.push_back(v.AsString());
        } else if (v.IsBoolean()) {
            cell.Kind = TReadKind::Boolean;
            cell.Number = v.AsBoolean() ? 1 : 0;
        } else if (v.IsNumeric()) {
            cell.Kind = NumberKind(value.XF);
            cell.Number = v.AsDouble();
        }
        return cell;
    }

    // The same for a cell the workbook hands over in a pass over its rows.
    TReadCell Read(const TSheetCell& aCell, std::vector<std::u16string>& aTexts) {
        TReadCell cell;
        switch (aCell.Kind) {
        case TSheetCellKind::Blank: break;
        case TSheetCellKind::Number:
            cell.Kind = aCell.IsDate ? NumberKind(aCell.XF) : TReadKind::Number;
            cell.Number = aCell.Number;
            break;
        case TSheetCellKind::Boolean:
            cell.Kind = TReadKind::Boolean;
            cell.Number = aCell.Boolean ? 1 : 0;
            break;
        case TSheetCellKind::Text:
        case TSheetCellKind::Error:
            cell.Kind = aCell.Kind == TSheetCellKind::Error ? TReadKind::Error : TReadKind::Text;
            cell.Text = static_cast<std::uint32_t>(aTexts.size());
            aTexts.emplace_back(aCell.Text);
            break;
        }
        return cell;
    }

private:
    std::unique_ptr<TXlsWorkbookFile> FFile;
    bool FIs1904 = false;
    std::vector<signed char> FDateXF;  // per XF: -1 not looked at yet, else its TDateTimeKind
    std::map<std::pair<int, int>, int> FDateFormats;
};

using TBookPtr = std::shared_ptr<TBook>;

// ---- Python values from cells ---------------------------------------------------------------------------

py::str Str(const std::u16string& aText) {
    PyObject* s = PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(aText.data()),
                                        static_cast<Py_ssize_t>(aText.size() * 2), "replace", nullptr);
    if (!s) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
}

// A datetime, or a time when the format shows only a time and the date part is the date system's day 0
// (as pandas reads such cells through xlrd); a date format shows day 0 as its date, 1899-12-31 or
// 1904-01-01. A number no date can show stays a float.
py::object DateValue(double aSerial, bool aIs1904, bool aTimeOnly) {
    TDateTimeParts p;
    try {
        p = SerialToDateTime(aSerial, aIs1904);
    } catch (const EEngineError&) {
        return py::float_(aSerial);
    }
    const bool dayZero = aTimeOnly && (aIs1904 ? (p.Year == 1904 && p.Month == 1 && p.Day == 1)
                                               : (p.Year == 1899 && p.Month == 12 && p.Day == 31));
    PyObject* o = dayZero ? PyTime_FromTime(p.Hour, p.Minute, p.Second, p.Millisecond * 1000)
                          : PyDateTime_FromDateAndTime(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second,
                                                       p.Millisecond * 1000);
    if (!o) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(o);
}

py::object Value(const TReadCell& aCell, const std::vector<std::u16string>& aTexts, bool aIs1904) {
    switch (aCell.Kind) {
    case TReadKind::Empty: return py::none();
    case TReadKind::Number: return py::reinterpret_steal<py::object>(PyFloat_FromDouble(aCell.Number));
    case TReadKind::Date: return DateValue(aCell.Number, aIs1904, false);
    case TReadKind::Time: return DateValue(aCell.Number, aIs1904, true);
    case TReadKind::Text: return Str(aTexts[aCell.Text]);
    case TReadKind::Boolean: return py::bool_(aCell.Number != 0);
    case TReadKind::Error: {
        std::string text = Utf16ToUtf8(aTexts[aCell.Text]);
        const int code = ErrorCode(text);
        return py::cast(TCellError{std::move(text), code});
    }
    }
    return py::none();
}

// ---- Cells from Python values ---------------------------------------------------------------------------

enum class TWriteKind : std::uint8_t { Skip, Empty, Number, Text, Boolean, Date };

struct TWriteCell {
    TWriteKind Kind = TWriteKind::Empty;
    TDateKind DateKind = TDateKind::DateTime;
    double Number = 0;
    std::u16string Text;
};

double Finite(double aValue) {
    if (!std::isfinite(aValue)) throw py::value_error("a cell cannot hold " + std::to_string(aValue));
    return aValue;
}

// What a Python value is stored as. aNoneSkips: None leaves the cell as it is (blocks of rows).
TWriteCell ToCell(PyObject* aValue, bool aIs1904, bool aNoneSkips) {
    TWriteCell cell;
    if (PyFloat_CheckExact(aValue)) {
        cell.Kind = TWriteKind::Number;
        cell.Number = Finite(PyFloat_AS_DOUBLE(aValue));
    } else if (aValue == Py_None) {
        cell.Kind = aNoneSkips ? TWriteKind::Skip : TWriteKind::Empty;
    } else if (PyBool_Check(aValue)) {
        cell.Kind = TWriteKind::Boolean;
        cell.Number = aValue == Py_True ? 1 : 0;
    } else if (PyLong_Check(aValue) || PyFloat_Check(aValue)) {
        cell.Kind = TWriteKind::Number;
        cell.Number = PyFloat_Check(aValue) ? PyFloat_AS_DOUBLE(aValue) : PyLong_AsDouble(aValue);
        if (cell.Number == -1.0 && PyErr_Occurred()) throw py::error_already_set();
        Finite(cell.Number);
    } else if (PyUnicode_Check(aValue)) {
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_AsUTF8AndSize(aValue, &size);
        if (!utf8) throw py::error_already_set();
        cell.Kind = TWriteKind::Text;
        cell.Text = Utf8ToUtf16(std::string_view(utf8, static_cast<std::size_t>(size)));
    } else if (PyDateTime_Check(aValue) || PyDate_Check(aValue)) {
        TDateTimeParts p;
        p.Year = PyDateTime_GET_YEAR(aValue);
        p.Month = PyDateTime_GET_MONTH(aValue);
        p.Day = PyDateTime_GET_DAY(aValue);
        cell.DateKind = TDateKind::Date;
        if (PyDateTime_Check(aValue)) {
            cell.DateKind = TDateKind::DateTime;
            p.Hour = PyDateTime_DATE_GET_HOUR(aValue);
            p.Minute = PyDateTime_DATE_GET_MINUTE(aValue);
            p.Second = PyDateTime_DATE_GET_SECOND(aValue);
            p.Millisecond = PyDateTime_DATE_GET_MICROSECOND(aValue) / 1000;
        }
        cell.Kind = TWriteKind::Date;
        cell.Number = DateTimeToSerial(p, aIs1904);
    } else if (PyTime_Check(aValue)) {
        cell.Kind = TWriteKind::Date;
        cell.DateKind = TDateKind::Time;
        const double ms = ((PyDateTime_TIME_GET_HOUR(aValue) * 60.0 + PyDateTime_TIME_GET_MINUTE(aValue)) * 60.0 +
                           PyDateTime_TIME_GET_SECOND(aValue)) * 1000.0 +
                          PyDateTime_TIME_GET_MICROSECOND(aValue) / 1000;
        cell.Number = ms / 86400000.0;
    } else if (PyIndex_Check(aValue)) {
        // Integers of other kinds (numpy's among them).
        py::int_ number = py::reinterpret_borrow<py::object>(aValue);
        cell.Kind = TWriteKind::Number;
        cell.Number = Finite(number.cast<double>());
    } else if (PyNumber_Check(aValue) && !PyComplex_Check(aValue) && PyObject_HasAttrString(aValue, "__float__")) {
        PyObject* f = PyNumber_Float(aValue);
        if (!f) throw py::error_already_set();
        cell.Kind = TWriteKind::Number;
        cell.Number = PyFloat_AS_DOUBLE(f);
        Py_DECREF(f);
        Finite(cell.Number);
    } else {
        throw py::type_error(std::string("a cell cannot hold a value of type ") + Py_TYPE(aValue)->tp_name);
    }
    return cell;
}

// Stores a converted value; aXF >= 0 gives the cell that format, else it keeps its own (a date then gets a
// date format unless its format shows dates already).
void Store(TBook& aBook, TXlsWorkbookFile& aFile, int aRow, int aCol, const TWriteCell& aCell, int aXF = -1) {
    TCellValue value;
    value.XF = aXF;
    switch (aCell.Kind) {
    case TWriteKind::Skip: return;
    case TWriteKind::Empty: break;
    case TWriteKind::Number: value.Value = TVariant(aCell.Number); break;
    case TWriteKind::Boolean: value.Value = TVariant(aCell.Number != 0); break;
    case TWriteKind::Text: value.Value = TVariant(aCell.Text); break;
    case TWriteKind::Date:
        value.Value = TVariant(aCell.Number);
        if (aXF < 0) {
            const int current = aFile.GetCellFormat(aRow + 1, aCol + 1);
            if (!aBook.IsDateXF(current)) value.XF = aBook.DateXF(current, aCell.DateKind);
        }
        break;
    }
    aFile.SetCellValueX(aRow + 1, aCol + 1, value);
}

// ---- Sheets -----------------------------------------------------------------------------------------------

const char* KindName(TSheetKind aKind) {
    switch (aKind) {
    case TSheetKind::skWorksheet: return "worksheet";
    case TSheetKind::skChart: return "chart";
    case TSheetKind::skMacro: return "macro";
    case TSheetKind::skDialog: return "dialog";
    default: return "other";
    }
}

const char* VisibilityName(TSheetVisible aVisible) {
    switch (aVisible) {
    case TSheetVisible::sv_Hidden: return "hidden";
    case TSheetVisible::sv_VeryHidden: return "very hidden";
    default: return "visible";
    }
}

class TPySheet {
public:
    TPySheet(TBookPtr aBook, int aIndex) : FBook(std::move(aBook)), FIndex(aIndex) {}

    int Index() const { return FIndex; }

    std::string Name() {
        std::lock_guard lock(FBook->Mutex);
        return Utf16ToUtf8(FBook->Sheet(FIndex).GetActiveSheetName());
    }
    void SetName(const std::string& aName) {
        const std::u16string name = Utf8ToUtf16(aName);
        std::lock_guard lock(FBook->Mutex);
        FBook->Sheet(FIndex).SetActiveSheetName(name);
    }
    std::string Kind() {
        std::lock_guard lock(FBook->Mutex);
        return KindName(FBook->Sheet(FIndex).GetActiveSheetKind());
    }
    std::string Visibility() {
        std::lock_guard lock(FBook->Mutex);
        return VisibilityName(FBook->Sheet(FIndex).GetActiveSheetVisible());
    }
    // Rows and columns from A1 to the last used ones.
    std::pair<int, int> Size() {
        std::lock_guard lock(FBook->Mutex);
        return SizeLocked();
    }

    py::object Get(const py::handle& aAddress) {
        const TCellAddress at = ToAddress(aAddress);
        return Cell(at.Row, at.Col);
    }

    py::object Cell(int aRow, int aCol) {
        CheckCell(aRow, aCol);
        std::vector<std::u16string> texts;
        TReadCell cell;
        {
            std::lock_guard lock(FBook->Mutex);
            cell = FBook->Read(FBook->Sheet(FIndex), aRow, aCol, texts);
        }
        return Value(cell, texts, FBook->Is1904());
    }

    void SetItem(const py::handle& aAddress, const py::handle& aValue) {
        const TCellAddress at = ToAddress(aAddress);
        const TWriteCell cell = ToCell(aValue.ptr(), FBook->Is1904(), false);
        std::lock_guard lock(FBook->Mutex);
        Store(*FBook, Worksheet(), at.Row, at.Col, cell);
    }

    void Set(const py::handle& aAddress, const py::handle& aValue, const py::object& aFormat) {
        const TCellAddress at = ToAddress(aAddress);
        const TWriteCell cell = ToCell(aValue.ptr(), FBook->Is1904(), false);
        if (aFormat.is_none()) {
            std::lock_guard lock(FBook->Mutex);
            Store(*FBook, Worksheet(), at.Row, at.Col, cell);
            return;
        }
        const TFormatRequest request = ParseFormatRequest(aFormat);
        std::lock_guard lock(FBook->Mutex);
        TXlsWorkbookFile& file = Worksheet();
        int xf = file.GetCellFormat(at.Row + 1, at.Col + 1);
        if (xf < 0) xf = kDefaultCellXF;
        TCellFormat format = file.GetFormatList(xf);
        if (cell.Kind == TWriteKind::Date && !request.NumberFormat && !FBook->IsDateXF(xf))
            format.Format = DateFormatOf(cell.DateKind);
        ApplyFormatRequest(request, format);
        Store(*FBook, file, at.Row, at.Col, cell, file.AddFormat(format));
    }

    // The cells of rows [aFirst, aLast) and columns [0, aCols) of the active sheet of aFile, row by row,
    // empty where none is stored, in one pass over the sheet's cells (with the book's lock held).
    void ReadBlock(TXlsWorkbookFile& aFile, int aFirst, int aLast, int aCols, std::vector<TReadCell>& aCells,
                          std::vector<std::u16string>& aTexts) {
        aCells.assign(aFirst < aLast ? static_cast<std::size_t>(aLast - aFirst) * static_cast<std::size_t>(aCols) : 0,
                      TReadCell{});
        if (aCells.empty()) return;
        aFile.ReadActiveSheetCellRuns(
            [&](int, TSheetCellRun aRow) {
                TReadCell* const row = aCells.data() + static_cast<std::size_t>(aRow.front().Row - aFirst) *
                                                           static_cast<std::size_t>(aCols);
                for (const TSheetCell& cell : aRow)
                    if (cell.Col < aCols) row[cell.Col] = FBook->Read(cell, aTexts);
            },
            aFirst + 1, aLast);
    }

    // Rows [aFirst, aLast) of the used columns (aLast < 0: to the last used row) as lists. The cells are
    // copied a block of rows at a time without the GIL, then made Python objects with it.
    py::list Rows(int aFirst, int aLast) {
        // A block small enough to stay in the processor's cache.
        static constexpr int kBlockRows = 512;
        const bool is1904 = FBook->Is1904();
        std::vector<std::u16string> texts;
        std::vector<TReadCell> cells;
        py::list result;
        int cols = 0;
        for (int first = aFirst;; first += kBlockRows) {
            int last = 0;
            texts.clear();
            cells.clear();
            {
                py::gil_scoped_release release;
                std::lock_guard lock(FBook->Mutex);
                TXlsWorkbookFile& file = FBook->Sheet(FIndex);
                if (first == aFirst) {
                    const auto [rows, used] = SizeLocked();
                    cols = used;
                    if (aLast < 0 || aLast > rows) aLast = rows;
                }
                last = std::min(first + kBlockRows, aLast);
                ReadBlock(file, first, last, cols, cells, texts);
            }
            if (first >= last) break;
            std::size_t i = 0;
            for (int r = first; r < last; ++r) {
                PyObject* row = PyList_New(cols);
                if (!row) throw py::error_already_set();
                py::list owned = py::reinterpret_steal<py::list>(row);
                for (int c = 0; c < cols; ++c, ++i) {
                    const TReadCell& cell = cells[i];
                    PyObject* item = cell.Kind == TReadKind::Number ? PyFloat_FromDouble(cell.Number)
                                                                     : Value(cell, texts, is1904).release().ptr();
                    if (!item) throw py::error_already_set();
                    PyList_SET_ITEM(row, c, item);
                }
                if (PyList_Append(result.ptr(), row) != 0) throw py::error_already_set();
            }
        }
        return result;
    }

    // The columns of rows aFirst.. for a data frame, rows and columns without a value after the last that
    // has one left out: a column of numbers and empty cells as the bytes of its doubles (NaN where empty),
    // any other as a list of values. Each is (True, bytes) or (False, list).
    py::list FrameColumns(int aFirst) {
        std::vector<std::u16string> texts;
        std::vector<TReadCell> cells;
        int rows = 0, cols = 0;
        {
            py::gil_scoped_release release;
            std::lock_guard lock(FBook->Mutex);
            TXlsWorkbookFile& file = FBook->Sheet(FIndex);
            const auto [used, usedCols] = SizeLocked();
            cols = usedCols;
            if (aFirst < used) {
                ReadBlock(file, aFirst, used, cols, cells, texts);
                rows = used - aFirst;
            }
        }
        auto at = [&](int r, int c) -> const TReadCell& {
            return cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
        };
        int lastRow = -1, lastCol = -1;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (at(r, c).Kind != TReadKind::Empty) {
                    lastRow = r;
                    lastCol = std::max(lastCol, c);
                }
        const bool is1904 = FBook->Is1904();
        py::list columns;
        for (int c = 0; c <= lastCol; ++c) {
            bool numeric = true;
            for (int r = 0; r <= lastRow && numeric; ++r)
                numeric = at(r, c).Kind == TReadKind::Number || at(r, c).Kind == TReadKind::Empty;
            if (numeric) {
                std::vector<double> values(static_cast<std::size_t>(lastRow + 1));
                for (int r = 0; r <= lastRow; ++r)
                    values[static_cast<std::size_t>(r)] =
                        at(r, c).Kind == TReadKind::Number ? at(r, c).Number : std::numeric_limits<double>::quiet_NaN();
                columns.append(py::make_tuple(true, py::bytes(reinterpret_cast<const char*>(values.data()),
                                                              values.size() * sizeof(double))));
            } else {
                py::list values(lastRow + 1);
                for (int r = 0; r <= lastRow; ++r) values[static_cast<std::size_t>(r)] = Value(at(r, c), texts, is1904);
                columns.append(py::make_tuple(false, values));
            }
        }
        return columns;
    }

    void WriteRows(const py::handle& aOrigin, const py::handle& aRows) {
        const TCellAddress origin = ToAddress(aOrigin);
        const bool is1904 = FBook->Is1904();
        {
            std::lock_guard lock(FBook->Mutex);
            Worksheet();
        }
        std::vector<TWriteCell> cells;
        int row = origin.Row;
        py::iterator rows = py::iter(aRows);
        for (; rows != py::iterator::sentinel(); ++rows, ++row) {
            if (row >= kMaxRows) throw py::index_error("rows past row " + std::to_string(kMaxRows) + " of the sheet");
            PyObject* items = PySequence_Fast((*rows).ptr(), "each row must be a sequence of values");
            if (!items) throw py::error_already_set();
            py::object keep = py::reinterpret_steal<py::object>(items);
            const Py_ssize_t count = PySequence_Fast_GET_SIZE(items);
            if (origin.Col + count > kMaxCols)
                throw py::index_error("a row of " + std::to_string(count) + " values from column " +
                                      std::to_string(origin.Col) + " goes past the sheet's " +
                                      std::to_string(kMaxCols) + " columns");
            PyObject** item = PySequence_Fast_ITEMS(items);
            cells.resize(static_cast<std::size_t>(count));
            for (Py_ssize_t i = 0; i < count; ++i) cells[static_cast<std::size_t>(i)] = ToCell(item[i], is1904, true);
            std::lock_guard lock(FBook->Mutex);
            TXlsWorkbookFile& file = FBook->Sheet(FIndex);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const TWriteCell& cell = cells[i];
                if (cell.Kind == TWriteKind::Number)  // the common case, without the switch
                    file.SetCellValueX(row + 1, origin.Col + static_cast<int>(i) + 1, TCellValue{TVariant(cell.Number)});
                else
                    Store(*FBook, file, row, origin.Col + static_cast<int>(i), cell);
            }
        }
    }

    std::string Repr() { return "<kalo_xls.Sheet " + std::to_string(FIndex) + " '" + Name() + "'>"; }

private:
    // The sheet made active, for a write: the engine ignores writes to a sheet without cells (a chart, a
    // macro or dialog sheet), which the module refuses instead, as kalo-xls does. With the lock held.
    TXlsWorkbookFile& Worksheet() {
        TXlsWorkbookFile& file = FBook->Sheet(FIndex);
        if (file.GetActiveSheetKind() != TSheetKind::skWorksheet)
            throw EModuleError("sheet '" + Utf16ToUtf8(file.GetActiveSheetName()) +
                               "' is not a worksheet: only worksheets hold cells");
        return file;
    }

    std::pair<int, int> SizeLocked() {
        const std::optional<TCellRange> used = FBook->Sheet(FIndex).GetUsedRange();
        if (!used) return {0, 0};
        return {used->LastRow, used->LastCol};
    }

    static void CheckCell(int aRow, int aCol) {
        if (aRow < 0 || aRow >= kMaxRows || aCol < 0 || aCol >= kMaxCols)
            throw py::index_error("cell (" + std::to_string(aRow) + ", " + std::to_string(aCol) +
                                  ") is outside the sheet: rows 0.." + std::to_string(kMaxRows - 1) + ", columns 0.." +
                                  std::to_string(kMaxCols - 1));
    }

    static TCellAddress ToAddress(const py::handle& aAddress) {
        TCellAddress at;
        if (py::isinstance<py::str>(aAddress)) {
            at = ParseCellAddress(aAddress.cast<std::string>());
        } else if (py::isinstance<py::tuple>(aAddress) && py::len(aAddress) == 2) {
            at.Row = aAddress[py::int_(0)].cast<int>();
            at.Col = aAddress[py::int_(1)].cast<int>();
        } else {
            throw py::type_error("a cell is named as \"B2\" or given as (row, col), 0-based");
        }
        CheckCell(at.Row, at.Col);
        return at;
    }

    TBookPtr FBook;
    int FIndex;
};

// Iterates a sheet's rows, reading a block of them at a time.
class TRowIterator {
public:
    explicit TRowIterator(TPySheet aSheet) : FSheet(std::move(aSheet)) {}

    py::object Next() {
        if (FPos >= FBlock.size()) {
            FBlock = FSheet.Rows(FNextRow, FNextRow + kBlockRows);
            FPos = 0;
            FNextRow += kBlockRows;
            if (FBlock.size() == 0) throw py::stop_iteration();
        }
        return FBlock[FPos++];
    }

private:
    static constexpr int kBlockRows = 1024;
    TPySheet FSheet;
    py::list FBlock;
    std::size_t FPos = 0;
    int FNextRow = 0;
};

// ---- Workbooks --------------------------------------------------------------------------------------------

std::filesystem::path FileName(const py::handle& aPath) {
    const py::bytes encoded = py::module_::import("os").attr("fsencode")(aPath);
    return std::filesystem::path(std::string(encoded));
}

class TPyWorkbook {
public:
    explicit TPyWorkbook(std::unique_ptr<TXlsWorkbookFile> aFile) : FBook(std::make_shared<TBook>()) {
        aFile->SetAllowOverwritingFiles(true);
        FBook->Open(std::move(aFile));
    }

    int Count() {
        std::lock_guard lock(FBook->Mutex);
        return FBook->File().SheetCount();
    }

    py::list Sheets() {
        py::list sheets;
        for (int i = 0, n = Count(); i < n; ++i) sheets.append(TPySheet(FBook, i));
        return sheets;
    }

    TPySheet Item(const py::handle& aKey) {
        if (py::isinstance<py::str>(aKey)) {
            const std::u16string name = Utf8ToUtf16(aKey.cast<std::string>());
            std::lock_guard lock(FBook->Mutex);
            for (int i = 0, n = FBook->File().SheetCount(); i < n; ++i)
                if (FBook->Sheet(i).GetActiveSheetName() == name) return TPySheet(FBook, i);
            throw py::key_error(aKey.cast<std::string>());
        }
        if (!PyIndex_Check(aKey.ptr())) throw py::type_error("a sheet is named by its name or its 0-based index");
        const int count = Count();
        long long index = aKey.cast<long long>();
        if (index < 0) index += count;
        if (index < 0 || index >= count)
            throw py::index_error("sheet index " + py::str(aKey).cast<std::string>() + " out of range: the workbook has " +
                                  std::to_string(count) + " sheets");
        return TPySheet(FBook, static_cast<int>(index));
    }

    TPySheet AddSheet(const py::object& aName) {
        std::optional<std::u16string> name;
        if (!aName.is_none()) name = Utf8ToUtf16(aName.cast<std::string>());
        std::lock_guard lock(FBook->Mutex);
        TXlsWorkbookFile& file = FBook->File();
        const int index = file.SheetCount();
        if (!name) {
            // SheetN after the last sheet, N the first number no sheet's name has.
            // The engine takes names differing only in case for one, as Excel does; SheetN is ASCII, so
            // comparing ASCII letters ignoring case finds every name it would take for it.
            const auto folded = [](std::u16string text) {
                for (char16_t& c : text)
                    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
                return text;
            };
            std::vector<std::u16string> names;
            for (int i = 0; i < index; ++i) names.push_back(folded(FBook->Sheet(i).GetActiveSheetName()));
            for (int n = index + 1; !name; ++n) {
                std::u16string candidate = u"Sheet" + Utf8ToUtf16(std::to_string(n));
                if (std::find(names.begin(), names.end(), folded(candidate)) == names.end()) name = std::move(candidate);
            }
        }
        file.InsertAndCopySheets(-1, index + 1, 1);
        {
            try {
                FBook->Sheet(index).SetActiveSheetName(*name);
            } catch (...) {
                file.SetActiveSheet(index + 1);
                file.DeleteSheet(1);
                throw;
            }
        }
        return TPySheet(FBook, index);
    }

    bool Is1904() {
        std::lock_guard lock(FBook->Mutex);
        FBook->File();
        return FBook->Is1904();
    }

    void Save(const py::handle& aPath) {
        const std::filesystem::path path = FileName(aPath);
        py::gil_scoped_release release;
        std::lock_guard lock(FBook->Mutex);
        FBook->File().Save(false, path);
    }

    py::bytes ToBytes() {
        TMemoryStream stream;
        {
            py::gil_scoped_release release;
            std::lock_guard lock(FBook->Mutex);
            FBook->File().Save(false, {}, {}, {}, &stream);
        }
        const std::vector<std::uint8_t>& data = stream.Data();
        return py::bytes(reinterpret_cast<const char*>(data.data()), data.size());
    }

    void Close() {
        std::lock_guard lock(FBook->Mutex);
        FBook->Close();
    }

private:
    TBookPtr FBook;
};

std::unique_ptr<TXlsWorkbookFile> Connected() {
    auto file = std::make_unique<TXlsWorkbookFile>();
    file->Connect();
    return file;
}

TPyWorkbook OpenWorkbook(const py::object& aSource) {
    auto file = Connected();
    if (PyObject_CheckBuffer(aSource.ptr()) && !py::isinstance<py::str>(aSource)) {
        const py::buffer_info info = py::buffer(aSource).request();
        if (info.ndim != 1 || info.itemsize != 1)
            throw py::type_error("open() takes a path or the bytes of a workbook");
        TMemoryStream stream(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(info.ptr),
                                                           static_cast<std::size_t>(info.size)));
        py::gil_scoped_release release;
        file->LoadFromStream(stream);
    } else {
        const std::filesystem::path path = FileName(aSource);
        py::gil_scoped_release release;
        file->OpenFile(path);
    }
    return TPyWorkbook(std::move(file));
}

TPyWorkbook NewWorkbook(int aSheets) {
    if (aSheets < 1) throw py::value_error("a workbook has at least one sheet");
    auto file = Connected();
    file->NewFile(aSheets);
    // The engine names added sheets Sheet, Sheet2, ... after the template's Sheet1; Python users expect
    // Sheet1, Sheet2, Sheet3 (renamed through names no sheet has, so that no two sheets share one).
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 2; i <= aSheets; ++i) {
            file->SetActiveSheet(i);
            file->SetActiveSheetName((pass == 0 ? u"~kalo~" : u"Sheet") + Utf8ToUtf16(std::to_string(i)));
        }
    file->SetActiveSheet(1);
    return TPyWorkbook(std::move(file));
}

}  // namespace
}  // namespace kalo::python

PYBIND11_MODULE(_kalo_xls, m) {
    using namespace kalo::python;
    PyDateTime_IMPORT;
    if (!PyDateTimeAPI) throw py::error_already_set();

    m.doc() = "Read, edit and write Excel 97-2003 workbooks (.xls) through the kalo workbook engine.";

    py::register_exception_translator(&TranslateError);

    py::class_<TCellError>(m, "CellError", "The value of an error cell (or a formula whose result is an error).")
        .def(py::init([](std::string text) {
                 const int code = ErrorCode(text);
                 return TCellError{std::move(text), code};
             }),
             py::arg("text"))
        .def_readonly("text", &TCellError::Text, "The error as shown in the cell: \"#DIV/0!\", \"#N/A\", ...")
        .def_readonly("code", &TCellError::Code, "The error's BIFF code (0x07 for #DIV/0!), -1 for another text.")
        .def("__eq__", [](const TCellError& a, const py::object& b) -> py::object {
            if (!py::isinstance<TCellError>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(a.Text == b.cast<const TCellError&>().Text);
        })
        .def("__hash__", [](const TCellError& a) { return py::hash(py::str(a.Text)); })
        .def("__str__", [](const TCellError& a) { return a.Text; })
        .def("__repr__", [](const TCellError& a) { return "CellError(" + py::repr(py::str(a.Text)).cast<std::string>() + ")"; });

    py::class_<TPySheet>(m, "Sheet",
                         "One sheet of a workbook. Rows and columns are numbered from 0, as xlrd numbers them; a "
                         "cell is named \"B2\" or given as (row, col).")
        .def_property("name", &TPySheet::Name, &TPySheet::SetName,
                      "The sheet's name; setting it renames the sheet. A new name keeps its first 31 characters, "
                      "with / \\ ? * [ ] made _ and : made .; an empty name, one that begins or ends with an "
                      "apostrophe or one another sheet has (ignoring case) raises kalo_xls.Error.")
        .def_property_readonly("index", &TPySheet::Index, "The sheet's 0-based position in the workbook.")
        .def_property_readonly("kind", &TPySheet::Kind,
                               "\"worksheet\", \"chart\", \"macro\", \"dialog\" or \"other\"; only worksheets "
                               "hold cells.")
        .def_property_readonly("visible", [](TPySheet& s) { return s.Visibility() == "visible"; },
                               "Whether the sheet's tab is shown.")
        .def_property_readonly("visibility", &TPySheet::Visibility, "\"visible\", \"hidden\" or \"very hidden\".")
        .def_property_readonly("nrows", [](TPySheet& s) { return s.Size().first; },
                               "Rows from the first (0) to the last used one, as xlrd counts them.")
        .def_property_readonly("ncols", [](TPySheet& s) { return s.Size().second; },
                               "Columns from the first (0) to the last used one, as xlrd counts them.")
        .def("__getitem__", &TPySheet::Get, py::arg("cell"),
             "The value of a cell named \"B2\" or given as (row, col), 0-based: see cell().")
        .def("__setitem__", &TPySheet::SetItem, py::arg("cell"), py::arg("value"),
             "Stores a value in a cell named \"B2\" or given as (row, col), 0-based; the cell keeps its format "
             "(a date gets a date format unless the cell's shows dates). See set(). A sheet that is not a "
             "worksheet (a chart sheet, ...) holds no cells: writing one raises kalo_xls.Error.")
        .def("cell", &TPySheet::Cell, py::arg("row"), py::arg("col"),
             "The value of the cell at row, col (0-based, as xlrd): float for a number, str, bool, None for an "
             "empty cell, datetime.datetime for a number whose format shows a date or time (datetime.time when "
             "the format shows only a time and the number has no date part, as pandas reads it through "
             "xlrd; a date format shows 0 as 1899-12-31), CellError for an error. A formula gives its "
             "stored result. IndexError outside rows 0..65535 and columns 0..255.")
        .def("set", &TPySheet::Set, py::arg("cell"), py::arg("value"), py::arg("format") = py::none(),
             "Stores a value in a cell (\"B2\" or (row, col), 0-based). value: float, int, str, bool, "
             "datetime.datetime, datetime.date, datetime.time, or None to empty the cell; another type raises "
             "TypeError. format: None keeps the cell's format; a str is a number format (\"0.00\", "
             "\"yyyy-mm-dd\"); a dict changes the cell's format by its keys (see kalo_xls.FORMAT_KEYS). "
             "kalo_xls.Error on a sheet that is not a worksheet.")
        .def("values", [](TPySheet& s) { return s.Rows(0, -1); },
             "Every row from row 0 to nrows - 1 as a list of ncols values (see cell()), read in one pass.")
        .def("rows", [](TPySheet& s) { return TRowIterator(s); },
             "Iterates the rows from row 0 to nrows - 1, each a list of ncols values (see cell()).")
        .def("row", [](TPySheet& s, int r) {
                 if (r < 0 || r >= kMaxRows) throw py::index_error("row " + std::to_string(r) + " is outside the sheet");
                 py::list rows = s.Rows(r, r + 1);
                 return rows.size() ? py::list(rows[0]) : py::list();
             },
             py::arg("row"), "The values of one row (0-based) across the used columns.")
        .def("_frame_columns", &TPySheet::FrameColumns, py::arg("first_row"))
        .def("write_rows", &TPySheet::WriteRows, py::arg("origin"), py::arg("rows"),
             "Writes a block: rows is an iterable of sequences of values, the first at origin (\"A1\" or (row, "
             "col), 0-based). None leaves a cell as it is. Each cell keeps its format, as with sheet[cell] = "
             "value. Rows before one that fails are written. kalo_xls.Error, writing nothing, on a sheet that "
             "is not a worksheet.")
        .def("__repr__", &TPySheet::Repr);

    py::class_<TRowIterator>(m, "RowIterator")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &TRowIterator::Next);

    py::class_<TPyWorkbook>(m, "Workbook",
                            "An .xls workbook in memory: kalo_xls.open() or kalo_xls.new() make one. Usable as a "
                            "context manager, which closes it.")
        .def_property_readonly("sheets", &TPyWorkbook::Sheets, "The sheets in their order.")
        .def_property_readonly("sheet_names", [](TPyWorkbook& wb) {
            py::list names;
            for (auto sheet : wb.Sheets()) names.append(sheet.attr("name"));
            return names;
        }, "The sheets' names in their order.")
        .def_property_readonly("date_1904", &TPyWorkbook::Is1904, "Whether dates count from 1904-01-01.")
        .def("__len__", &TPyWorkbook::Count)
        .def("__getitem__", &TPyWorkbook::Item, py::arg("key"),
             "A sheet by its name (KeyError when none has it) or its 0-based index (IndexError out of range).")
        .def("__iter__", [](TPyWorkbook& wb) { return py::iter(wb.Sheets()); })
        .def("add_sheet", &TPyWorkbook::AddSheet, py::arg("name") = py::none(),
             "Adds an empty worksheet after the last sheet and returns it, named name (see Sheet.name; a "
             "name refused raises kalo_xls.Error and adds nothing), or SheetN when none is given.")
        .def("save", &TPyWorkbook::Save, py::arg("path"),
             "Writes the workbook to path, replacing any file there. The file is written whole or not at all.")
        .def("to_bytes", &TPyWorkbook::ToBytes, "The workbook as the bytes of an .xls file.")
        .def("close", &TPyWorkbook::Close, "Frees the workbook; using it afterwards raises ValueError.")
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](TPyWorkbook& wb, const py::args&) { wb.Close(); });

    m.def("open", &OpenWorkbook, py::arg("source"),
          "Loads a workbook from a path (str or os.PathLike) or from the bytes of an .xls file. A file the "
          "engine cannot read raises kalo_xls.Error with its message, which names the file and says what it "
          "is when it is no Excel 97-2003 workbook (a folder, an empty or cut file, an .xlsx or .ods, HTML, "
          "text, an encrypted or older workbook).");
    m.def("new", &NewWorkbook, py::arg("sheets") = 1, "A new workbook of empty worksheets Sheet1, Sheet2, ...");
    m.attr("FORMAT_KEYS") = kalo::python::FormatKeys();
}
