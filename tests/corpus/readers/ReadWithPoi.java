// Prints what Apache POI HSSF reads from the workbook named on the command line: names, sheets and
// their visibility, frozen panes, column widths, row heights, hidden rows and columns, merged ranges,
// every cell (kind, value or cached result, formula text, format index, comment, hyperlink),
// validations, conditional formats and the pictures. scripts/corpus_readers.sh compares the output
// for a workbook and for its copy saved by our engine.

import java.io.File;
import java.io.IOException;

import org.apache.poi.hssf.usermodel.HSSFCell;
import org.apache.poi.hssf.usermodel.HSSFPatriarch;
import org.apache.poi.hssf.usermodel.HSSFPicture;
import org.apache.poi.hssf.usermodel.HSSFRow;
import org.apache.poi.hssf.usermodel.HSSFShape;
import org.apache.poi.hssf.usermodel.HSSFSheet;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.ss.usermodel.CellType;
import org.apache.poi.ss.usermodel.Name;
import org.apache.poi.ss.util.CellRangeAddress;
import org.apache.poi.ss.util.PaneInformation;

public class ReadWithPoi {
    public static void main(String[] args) throws IOException {
        try (HSSFWorkbook book = new HSSFWorkbook(new java.io.FileInputStream(new File(args[0])))) {
            System.out.println("1904 " + book.getInternalWorkbook().isUsing1904DateWindowing());
            System.out.println("styles " + book.getNumCellStyles() + " fonts " + book.getNumberOfFonts());
            for (Name name : book.getAllNames())
                System.out.println("name " + name.getNameName() + " sheet " + name.getSheetIndex() + " = " + name.getRefersToFormula());
            System.out.println("pictures " + book.getAllPictures().size());
            for (int s = 0; s < book.getNumberOfSheets(); ++s) sheet(book, s);
        }
    }

    private static void sheet(HSSFWorkbook book, int index) {
        HSSFSheet sheet = book.getSheetAt(index);
        System.out.println("sheet " + book.getSheetName(index) + " hidden " + book.isSheetHidden(index)
            + " veryHidden " + book.isSheetVeryHidden(index));
        PaneInformation pane = sheet.getPaneInformation();
        if (pane != null)
            System.out.println("  pane frozen " + pane.isFreezePane() + " at " + pane.getVerticalSplitPosition() + ","
                + pane.getHorizontalSplitPosition());
        System.out.println("  default width " + sheet.getDefaultColumnWidth() + " height " + sheet.getDefaultRowHeight()
            + " gridlines " + sheet.isDisplayGridlines());
        for (int c = 0; c < 256; ++c)
            if (sheet.getColumnWidth(c) != sheet.getDefaultColumnWidth() * 256 || sheet.isColumnHidden(c))
                System.out.println("  column " + c + " width " + sheet.getColumnWidth(c) + " hidden " + sheet.isColumnHidden(c)
                    + " style " + (sheet.getColumnStyle(c) == null ? -1 : sheet.getColumnStyle(c).getIndex()));
        for (CellRangeAddress merged : sheet.getMergedRegions()) System.out.println("  merged " + merged.formatAsString());
        System.out.println("  validations " + sheet.getDataValidations().size() + " conditional formats "
            + sheet.getSheetConditionalFormatting().getNumConditionalFormattings());
        System.out.println("  page breaks rows " + java.util.Arrays.toString(sheet.getRowBreaks()) + " columns "
            + java.util.Arrays.toString(sheet.getColumnBreaks()));
        HSSFPatriarch drawing = sheet.getDrawingPatriarch();
        if (drawing != null)
            for (HSSFShape shape : drawing.getChildren())
                System.out.println("  shape " + shape.getClass().getSimpleName() + " " + shape.getShapeName()
                    + (shape instanceof HSSFPicture ? " picture " + ((HSSFPicture) shape).getPictureIndex() : ""));
        for (int r = sheet.getFirstRowNum(); r <= sheet.getLastRowNum(); ++r) {
            HSSFRow row = sheet.getRow(r);
            if (row == null) continue;
            System.out.println("  row " + r + " height " + row.getHeight() + " hidden " + row.getZeroHeight() + " outline "
                + row.getOutlineLevel() + " cells " + row.getFirstCellNum() + ".." + row.getLastCellNum());
            for (int c = Math.max(row.getFirstCellNum(), 0); c < row.getLastCellNum(); ++c) {
                HSSFCell cell = row.getCell(c);
                if (cell != null) System.out.println("    " + cell(cell));
            }
        }
    }

    private static String cell(HSSFCell cell) {
        StringBuilder out = new StringBuilder(cell.getAddress().formatAsString()).append(" xf ").append(cell.getCellStyle().getIndex());
        CellType type = cell.getCellType();
        if (type == CellType.FORMULA) {
            out.append(" formula ").append(cell.getCellFormula());
            type = cell.getCachedFormulaResultType();
        }
        switch (type) {
            case NUMERIC: out.append(" number ").append(cell.getNumericCellValue()); break;
            case STRING: out.append(" text ").append(cell.getRichStringCellValue().getString())
                .append(" runs ").append(cell.getRichStringCellValue().numFormattingRuns()); break;
            case BOOLEAN: out.append(" bool ").append(cell.getBooleanCellValue()); break;
            case ERROR: out.append(" error ").append(cell.getErrorCellValue()); break;
            case BLANK: out.append(" blank"); break;
            default: out.append(" ").append(type);
        }
        if (cell.getCellComment() != null)
            out.append(" comment ").append(cell.getCellComment().getAuthor()).append(": ").append(cell.getCellComment().getString());
        if (cell.getHyperlink() != null) out.append(" link ").append(cell.getHyperlink().getAddress());
        return out.toString();
    }
}
