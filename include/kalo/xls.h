#pragma once
// The workbook engine in one include: open, read, change and write Excel 97-2003 workbooks (.xls).
// Start with TXlsWorkbookFile (kalo/xls_workbook_file.h).

#include "kalo/cell_format.h"
#include "kalo/cell_range.h"
#include "kalo/cell_value.h"
#include "kalo/container_entries.h"
#include "kalo/date_time.h"
#include "kalo/delimited_text.h"
#include "kalo/engine_error.h"
#include "kalo/file_stream.h"
#include "kalo/memory_stream.h"
#include "kalo/sheet_cell.h"
#include "kalo/sheet_kind.h"
#include "kalo/stream.h"
#include "kalo/utf_text.h"
#include "kalo/variant.h"
#include "kalo/version.h"
#include "kalo/workbook_file.h"
#include "kalo/workbook_records.h"
#include "kalo/xls_workbook_file.h"
