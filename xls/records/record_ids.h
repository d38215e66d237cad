#pragma once
// BIFF8 record type numbers (the 16-bit id of every record header).

#include <cstddef>
#include <cstdint>

namespace kalo::xls {

inline constexpr std::uint16_t kIdFormula = 0x0006;              // FORMULA: a formula cell (carried)
inline constexpr std::uint16_t kIdEOF = 0x000A;                  // EOF: ends a substream
inline constexpr std::uint16_t kIdCalcCount = 0x000C;            // CALCCOUNT: iteration count
inline constexpr std::uint16_t kIdCalcMode = 0x000D;             // CALCMODE: automatic or manual recalculation
inline constexpr std::uint16_t kIdPrecision = 0x000E;            // PRECISION: full precision or as displayed
inline constexpr std::uint16_t kIdRefMode = 0x000F;              // REFMODE: A1 or R1C1 references
inline constexpr std::uint16_t kIdDelta = 0x0010;                // DELTA: iteration tolerance
inline constexpr std::uint16_t kIdIteration = 0x0011;            // ITERATION: iterative calculation on/off
inline constexpr std::uint16_t kIdProtect = 0x0012;              // PROTECT: sheet or workbook protection flag
inline constexpr std::uint16_t kIdPassword = 0x0013;             // PASSWORD: protection password hash
inline constexpr std::uint16_t kIdHeader = 0x0014;               // HEADER: page header text
inline constexpr std::uint16_t kIdFooter = 0x0015;               // FOOTER: page footer text
inline constexpr std::uint16_t kIdExternSheet = 0x0017;          // EXTERNSHEET: sheet references of formulas
inline constexpr std::uint16_t kIdName = 0x0018;                 // NAME: a defined name (carried)
inline constexpr std::uint16_t kIdWindowProtect = 0x0019;        // WINDOWPROTECT: window protection flag
inline constexpr std::uint16_t kIdVerticalPageBreaks = 0x001A;   // VERTICALPAGEBREAKS (carried)
inline constexpr std::uint16_t kIdHorizontalPageBreaks = 0x001B; // HORIZONTALPAGEBREAKS (carried)
inline constexpr std::uint16_t kIdNote = 0x001C;                 // NOTE: a cell comment (carried)
inline constexpr std::uint16_t kIdSelection = 0x001D;            // SELECTION: selected cells of a pane
inline constexpr std::uint16_t kIdDateMode = 0x0022;             // DATEMODE: 1900 or 1904 date system
inline constexpr std::uint16_t kIdExternName = 0x0023;           // EXTERNNAME: a name of an external book
inline constexpr std::uint16_t kIdExternName2 = 0x0223;          // EXTERNNAME, the older id
inline constexpr std::uint16_t kIdLeftMargin = 0x0026;           // LEFTMARGIN: inches, a double
inline constexpr std::uint16_t kIdRightMargin = 0x0027;          // RIGHTMARGIN: inches, a double
inline constexpr std::uint16_t kIdTopMargin = 0x0028;            // TOPMARGIN: inches, a double
inline constexpr std::uint16_t kIdBottomMargin = 0x0029;         // BOTTOMMARGIN: inches, a double
inline constexpr std::uint16_t kIdPrintHeaders = 0x002A;         // PRINTHEADERS: print row and column headers
inline constexpr std::uint16_t kIdPrintGridLines = 0x002B;       // PRINTGRIDLINES: print the grid
inline constexpr std::uint16_t kIdFilePass = 0x002F;             // FILEPASS: the workbook is encrypted
inline constexpr std::uint16_t kIdFont = 0x0031;                 // FONT
inline constexpr std::uint16_t kIdContinue = 0x003C;             // CONTINUE: more data of the record before
inline constexpr std::uint16_t kIdWindow1 = 0x003D;              // WINDOW1: workbook window
inline constexpr std::uint16_t kIdBackup = 0x0040;               // BACKUP: save a backup copy
inline constexpr std::uint16_t kIdPane = 0x0041;                 // PANE: split or frozen panes
inline constexpr std::uint16_t kIdCodePage = 0x0042;             // CODEPAGE: code page of 8-bit texts
inline constexpr std::uint16_t kIdPls = 0x004D;                  // PLS: printer driver settings
inline constexpr std::uint16_t kIdDefColWidth = 0x0055;          // DEFCOLWIDTH: default width in characters
inline constexpr std::uint16_t kIdXct = 0x0059;                  // XCT: external cell table (dropped)
inline constexpr std::uint16_t kIdCrn = 0x005A;                  // CRN: external cell values (dropped)
inline constexpr std::uint16_t kIdWriteAccess = 0x005C;          // WRITEACCESS: user name of the last writer
inline constexpr std::uint16_t kIdObj = 0x005D;                  // OBJ: a drawing object (carried)
inline constexpr std::uint16_t kIdSaveRecalc = 0x005F;           // SAVERECALC: recalculate before saving
inline constexpr std::uint16_t kIdTemplate = 0x0060;             // TEMPLATE: the workbook is a template
inline constexpr std::uint16_t kIdColInfo = 0x007D;              // COLINFO: width and format of columns
inline constexpr std::uint16_t kIdGuts = 0x0080;                 // GUTS: outline gutter sizes and levels
inline constexpr std::uint16_t kIdWsBool = 0x0081;               // WSBOOL: sheet option flags
inline constexpr std::uint16_t kIdGridSet = 0x0082;              // GRIDSET: grid printing was changed
inline constexpr std::uint16_t kIdHCenter = 0x0083;              // HCENTER: centre horizontally on the page
inline constexpr std::uint16_t kIdVCenter = 0x0084;              // VCENTER: centre vertically on the page
inline constexpr std::uint16_t kIdBoundSheet = 0x0085;           // BOUNDSHEET: a sheet's name, kind and position
inline constexpr std::uint16_t kIdCountry = 0x008C;              // COUNTRY: country codes
inline constexpr std::uint16_t kIdHideObj = 0x008D;              // HIDEOBJ: how objects are shown
inline constexpr std::uint16_t kIdPalette = 0x0092;              // PALETTE: the 56 custom colours
inline constexpr std::uint16_t kIdStandardWidth = 0x0099;        // STANDARDWIDTH: default width, 1/256 character
inline constexpr std::uint16_t kIdFnGroupCount = 0x009C;         // FNGROUPCOUNT: built-in function groups
inline constexpr std::uint16_t kIdAutoFilterInfo = 0x009D;       // AUTOFILTERINFO (carried)
inline constexpr std::uint16_t kIdScl = 0x00A0;                  // SCL: zoom as a fraction
inline constexpr std::uint16_t kIdSetup = 0x00A1;                // SETUP: page setup
inline constexpr std::uint16_t kIdMulRK = 0x00BD;                // MULRK: neighbouring RK cells of a row
inline constexpr std::uint16_t kIdMulBlank = 0x00BE;             // MULBLANK: neighbouring blank cells of a row
inline constexpr std::uint16_t kIdMms = 0x00C1;                  // MMS: menu additions (none)
inline constexpr std::uint16_t kIdObProj = 0x00D3;               // OBPROJ: the workbook has a macro project
inline constexpr std::uint16_t kIdRString = 0x00D6;              // RSTRING: a text cell with rich-text runs
inline constexpr std::uint16_t kIdDBCell = 0x00D7;               // DBCELL: row block index (dropped, never written)
inline constexpr std::uint16_t kIdBookBool = 0x00DA;             // BOOKBOOL: save external link values
inline constexpr std::uint16_t kIdXF = 0x00E0;                   // XF: a cell or style format
inline constexpr std::uint16_t kIdInterfaceHdr = 0x00E1;         // INTERFACEHDR: start of the interface records
inline constexpr std::uint16_t kIdInterfaceEnd = 0x00E2;         // INTERFACEEND: end of the interface records
inline constexpr std::uint16_t kIdMergedCells = 0x00E5;          // MERGEDCELLS: merged ranges of a sheet
inline constexpr std::uint16_t kIdMsoDrawingGroup = 0x00EB;      // MSODRAWINGGROUP (carried)
inline constexpr std::uint16_t kIdMsoDrawing = 0x00EC;           // MSODRAWING (carried)
inline constexpr std::uint16_t kIdMsoDrawingSelection = 0x00ED;  // MSODRAWINGSELECTION (dropped)
inline constexpr std::uint16_t kIdPhoneticInfo = 0x00EF;         // PHONETICINFO: phonetic settings of a sheet
inline constexpr std::uint16_t kIdSST = 0x00FC;                  // SST: the shared string table
inline constexpr std::uint16_t kIdLabelSST = 0x00FD;             // LABELSST: a text cell that refers to the SST
inline constexpr std::uint16_t kIdExtSST = 0x00FF;               // EXTSST: index of the SST (rebuilt on save)
inline constexpr std::uint16_t kIdTabId = 0x013D;                // TABID: sheet ids (dropped)
inline constexpr std::uint16_t kIdUsesElfs = 0x0160;             // USESELFS: natural-language formulas flag
inline constexpr std::uint16_t kIdDsf = 0x0161;                  // DSF: double stream file flag
inline constexpr std::uint16_t kIdSupBook = 0x01AE;              // SUPBOOK: a workbook referred to by formulas
inline constexpr std::uint16_t kIdProt4Rev = 0x01AF;             // PROT4REV: shared workbook protection
inline constexpr std::uint16_t kIdCondFmt = 0x01B0;              // CONDFMT: conditional format range (carried)
inline constexpr std::uint16_t kIdCF = 0x01B1;                   // CF: one conditional format (carried)
inline constexpr std::uint16_t kIdDVal = 0x01B2;                 // DVAL: data validation header (carried)
inline constexpr std::uint16_t kIdTxo = 0x01B6;                  // TXO: text of a text box (carried)
inline constexpr std::uint16_t kIdRefreshAll = 0x01B7;           // REFRESHALL: refresh external data on open
inline constexpr std::uint16_t kIdHLink = 0x01B8;                // HLINK: a hyperlink (carried)
inline constexpr std::uint16_t kIdCodeName = 0x01BA;             // CODENAME: code name of a book or sheet
inline constexpr std::uint16_t kIdProt4RevPass = 0x01BC;         // PROT4REVPASS: shared workbook password
inline constexpr std::uint16_t kIdDv = 0x01BE;                   // DV: one data validation (carried)
inline constexpr std::uint16_t kIdExcel9File = 0x01C0;           // EXCEL9FILE: written by a 2000-or-later version
inline constexpr std::uint16_t kIdRecalcId = 0x01C1;             // RECALCID: build of the last recalculation (dropped)
inline constexpr std::uint16_t kIdDimensions = 0x0200;           // DIMENSIONS: used range of a sheet
inline constexpr std::uint16_t kIdBlank = 0x0201;                // BLANK: a formatted empty cell
inline constexpr std::uint16_t kIdNumber = 0x0203;               // NUMBER: a double cell
inline constexpr std::uint16_t kIdLabel = 0x0204;                // LABEL: a text cell holding its text
inline constexpr std::uint16_t kIdBoolErr = 0x0205;              // BOOLERR: a boolean or error cell
inline constexpr std::uint16_t kIdString = 0x0207;               // STRING: text result of the formula before
inline constexpr std::uint16_t kIdRow = 0x0208;                  // ROW: a row's span, height and format
inline constexpr std::uint16_t kIdIndex = 0x020B;                // INDEX: row block offsets (dropped, never written)
inline constexpr std::uint16_t kIdArray = 0x0221;                // ARRAY: array formula of the formula before
inline constexpr std::uint16_t kIdDefaultRowHeight = 0x0225;     // DEFAULTROWHEIGHT: twips
inline constexpr std::uint16_t kIdTable = 0x0236;                // TABLE: data table of the formula before
inline constexpr std::uint16_t kIdWindow2 = 0x023E;              // WINDOW2: sheet window options
inline constexpr std::uint16_t kIdRK = 0x027E;                   // RK: a compressed number cell
inline constexpr std::uint16_t kIdStyle = 0x0293;                // STYLE: a named cell style
inline constexpr std::uint16_t kIdFormat = 0x041E;               // FORMAT: a number format string and its id
inline constexpr std::uint16_t kIdShrFmla = 0x04BC;              // SHRFMLA: a shared formula (carried)
inline constexpr std::uint16_t kIdHLinkTooltip = 0x0800;         // HLINKTOOLTIP: screen tip of the hyperlink before
inline constexpr std::uint16_t kIdBOF = 0x0809;                  // BOF: starts a substream
inline constexpr std::uint16_t kIdBookExt = 0x0863;              // BOOKEXT: workbook extension flags
inline constexpr std::uint16_t kIdChartBegin = 0x1033;           // chart BEGIN (carried)
inline constexpr std::uint16_t kIdChartEnd = 0x1034;             // chart END (carried)
inline constexpr std::uint16_t kIdChartAI = 0x1051;              // chart AI: linked data of a series (carried)
inline constexpr std::uint16_t kIdChartFontX = 0x1060;           // chart FONTX (dropped)

// The largest data part a BIFF8 record may have; longer data goes on in CONTINUE records.
inline constexpr std::size_t kMaxRecordDataSize = 8224;

}  // namespace kalo::xls
