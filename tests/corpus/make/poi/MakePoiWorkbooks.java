// Writes the corpus workbooks made by Apache POI HSSF into the folder named on the command line:
//
//   poi_features.xls  sheets with non-ASCII names, texts in several scripts (rich text among them),
//                     numbers, dates, Booleans, error values, formulas across sheets with their
//                     results, defined names, merged cells, fonts, fills, borders, number formats,
//                     column widths, row heights, hidden rows and columns, frozen panes, notes,
//                     hyperlinks, an autofilter, conditional formats, data validation, two pictures
//                     (one larger than a record) and a sheet of 256 columns
//
// Everything is fixed, so a run writes the same cells every time.

import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.file.Path;
import java.util.Calendar;
import java.util.GregorianCalendar;
import java.util.TimeZone;

import org.apache.poi.common.usermodel.HyperlinkType;
import org.apache.poi.hssf.usermodel.HSSFCell;
import org.apache.poi.hssf.usermodel.HSSFCellStyle;
import org.apache.poi.hssf.usermodel.HSSFClientAnchor;
import org.apache.poi.hssf.usermodel.HSSFComment;
import org.apache.poi.hssf.usermodel.HSSFDataValidation;
import org.apache.poi.hssf.usermodel.HSSFFont;
import org.apache.poi.hssf.usermodel.HSSFFormulaEvaluator;
import org.apache.poi.hssf.usermodel.HSSFHyperlink;
import org.apache.poi.hssf.usermodel.HSSFPatriarch;
import org.apache.poi.hssf.usermodel.HSSFRichTextString;
import org.apache.poi.hssf.usermodel.HSSFRow;
import org.apache.poi.hssf.usermodel.HSSFSheet;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.hssf.usermodel.DVConstraint;
import org.apache.poi.hssf.util.HSSFColor.HSSFColorPredefined;
import org.apache.poi.ss.usermodel.BorderStyle;
import org.apache.poi.ss.usermodel.ComparisonOperator;
import org.apache.poi.ss.usermodel.ConditionalFormattingRule;
import org.apache.poi.ss.usermodel.DataValidationConstraint;
import org.apache.poi.ss.usermodel.FillPatternType;
import org.apache.poi.ss.usermodel.FormulaError;
import org.apache.poi.ss.usermodel.HorizontalAlignment;
import org.apache.poi.ss.usermodel.Name;
import org.apache.poi.ss.usermodel.PatternFormatting;
import org.apache.poi.ss.usermodel.SheetConditionalFormatting;
import org.apache.poi.ss.usermodel.VerticalAlignment;
import org.apache.poi.ss.usermodel.Workbook;
import org.apache.poi.ss.util.CellRangeAddress;
import org.apache.poi.ss.util.CellRangeAddressList;

public class MakePoiWorkbooks {
    // A 16 x 12 PNG of two colours in squares.
    private static final byte[] PNG = java.util.Base64.getDecoder().decode(
        "iVBORw0KGgoAAAANSUhEUgAAABAAAAAMCAIAAADkharWAAAAIklEQVR42mMwSLgARxcMDOAIlzjDINRAjCJk8cGoYRjEAwC60vYB3GAIuQAAAABJRU5ErkJggg==");

    public static void main(String[] args) throws IOException {
        Path out = Path.of(args[0]);
        try (HSSFWorkbook book = features(); FileOutputStream file = new FileOutputStream(out.resolve("poi_features.xls").toFile())) {
            book.write(file);
        }
    }

    // A 24-bit device-independent bitmap (no file header) of fixed pseudo-random pixels, which do not
    // compress: 64 x 48 pixels take more than one record.
    private static byte[] noisyBitmap(int width, int height) {
        java.nio.ByteBuffer bytes = java.nio.ByteBuffer.allocate(40 + width * height * 3).order(java.nio.ByteOrder.LITTLE_ENDIAN);
        bytes.putInt(40).putInt(width).putInt(height).putShort((short) 1).putShort((short) 24);
        bytes.putInt(0).putInt(width * height * 3).putInt(2835).putInt(2835).putInt(0).putInt(0);
        long seed = 12345;
        while (bytes.hasRemaining()) {
            seed = seed * 6364136223846793005L + 1442695040888963407L;
            bytes.put((byte) (seed >>> 56));
        }
        return bytes.array();
    }

    private static HSSFCell cell(HSSFSheet sheet, int row, int col) {
        HSSFRow r = sheet.getRow(row);
        if (r == null) r = sheet.createRow(row);
        HSSFCell c = r.getCell(col);
        return c != null ? c : r.createCell(col);
    }

    private static HSSFWorkbook features() {
        HSSFWorkbook book = new HSSFWorkbook();
        HSSFSheet main = book.createSheet("Início ĉ");
        HSSFSheet data = book.createSheet("Dados ŝ");
        HSSFSheet wide = book.createSheet("Largura 256");
        HSSFSheet hidden = book.createSheet("Escondida");
        book.setSheetHidden(3, true);

        HSSFFont bold = book.createFont();
        bold.setBold(true);
        bold.setFontName("Arial");
        bold.setFontHeightInPoints((short) 14);
        bold.setColor(HSSFColorPredefined.WHITE.getIndex());
        HSSFFont red = book.createFont();
        red.setColor(HSSFColorPredefined.RED.getIndex());
        red.setItalic(true);
        red.setUnderline(HSSFFont.U_DOUBLE);

        HSSFCellStyle title = book.createCellStyle();
        title.setFont(bold);
        title.setFillForegroundColor(HSSFColorPredefined.DARK_TEAL.getIndex());
        title.setFillPattern(FillPatternType.SOLID_FOREGROUND);
        title.setAlignment(HorizontalAlignment.CENTER);
        title.setVerticalAlignment(VerticalAlignment.CENTER);
        title.setBorderBottom(BorderStyle.DOUBLE);
        title.setBorderTop(BorderStyle.MEDIUM_DASHED);
        title.setBorderLeft(BorderStyle.THIN);
        title.setBorderRight(BorderStyle.THICK);
        title.setBottomBorderColor(HSSFColorPredefined.ORANGE.getIndex());

        HSSFCellStyle money = book.createCellStyle();
        money.setDataFormat(book.createDataFormat().getFormat("#,##0.00 \"€\";[Red]-#,##0.00 \"€\""));
        money.setFillForegroundColor(HSSFColorPredefined.LIGHT_YELLOW.getIndex());
        money.setFillBackgroundColor(HSSFColorPredefined.GREY_25_PERCENT.getIndex());
        money.setFillPattern(FillPatternType.THIN_BACKWARD_DIAG);
        HSSFCellStyle date = book.createCellStyle();
        date.setDataFormat(book.createDataFormat().getFormat("dd/mm/yyyy hh:mm"));
        HSSFCellStyle percent = book.createCellStyle();
        percent.setDataFormat(book.createDataFormat().getFormat("0.00%"));
        percent.setRotation((short) 30);
        percent.setWrapText(true);
        percent.setIndention((short) 2);

        HSSFCell head = cell(main, 0, 0);
        head.setCellValue("Relatório POI — ação");
        head.setCellStyle(title);
        for (int c = 1; c < 4; ++c) cell(main, 0, c).setCellStyle(title);
        main.addMergedRegion(new CellRangeAddress(0, 0, 0, 3));
        main.getRow(0).setHeightInPoints(28);

        cell(main, 1, 0).setCellValue("Texto");
        cell(main, 1, 1).setCellValue("Ação e coração");
        cell(main, 1, 2).setCellValue("字符串 テスト 테스트");
        cell(main, 1, 3).setCellValue("Dado 🎲 e 🙂");
        HSSFRichTextString rich = new HSSFRichTextString("Negrito, vermelho e normal");
        rich.applyFont(0, 7, bold);
        rich.applyFont(9, 17, red);
        cell(main, 1, 4).setCellValue(rich);

        cell(main, 2, 0).setCellValue("Números");
        cell(main, 2, 1).setCellValue(3.0);
        cell(main, 2, 2).setCellValue(-0.1);
        HSSFCell amount = cell(main, 2, 3);
        amount.setCellValue(-98765.4321);
        amount.setCellStyle(money);
        HSSFCell ratio = cell(main, 2, 4);
        ratio.setCellValue(0.3333);
        ratio.setCellStyle(percent);

        Calendar when = new GregorianCalendar(TimeZone.getTimeZone("UTC"));
        when.clear();
        when.set(2001, Calendar.SEPTEMBER, 9, 1, 46, 40);
        cell(main, 3, 0).setCellValue("Datas");
        HSSFCell stamp = cell(main, 3, 1);
        stamp.setCellValue(when);
        stamp.setCellStyle(date);

        cell(main, 4, 0).setCellValue("Lógicos e erros");
        cell(main, 4, 1).setCellValue(true);
        cell(main, 4, 2).setCellValue(false);
        cell(main, 4, 3).setCellErrorValue(FormulaError.DIV0.getCode());
        cell(main, 4, 4).setCellErrorValue(FormulaError.NAME.getCode());

        for (int r = 0; r < 5; ++r) {
            cell(data, r, 0).setCellValue("Item " + (char) ('α' + r));
            cell(data, r, 1).setCellValue((r + 1) * 2.5);
            cell(data, r, 2).setCellFormula("B" + (r + 1) + "*'Início ĉ'!$B$3");
        }
        cell(data, 5, 1).setCellFormula("SUM(B1:B5)");

        Name total = book.createName();
        total.setNameName("Quantias");
        total.setRefersToFormula("'Dados ŝ'!$B$1:$B$5");
        Name local = book.createName();
        local.setNameName("Limite");
        local.setSheetIndex(0);
        local.setRefersToFormula("'Início ĉ'!$B$3");

        cell(main, 5, 0).setCellValue("Fórmulas");
        cell(main, 5, 1).setCellFormula("SUM(Quantias)");
        cell(main, 5, 2).setCellFormula("'Dados ŝ'!A2&\" / \"&'Dados ŝ'!B2");
        cell(main, 5, 3).setCellFormula("Limite>2");
        cell(main, 5, 4).setCellFormula("1/0");

        cell(main, 6, 0).setCellValue("Ligações");
        HSSFHyperlink url = book.getCreationHelper().createHyperlink(HyperlinkType.URL);
        url.setAddress("https://poi.example.org/página");
        HSSFCell urlCell = cell(main, 6, 1);
        urlCell.setCellValue("Sítio");
        urlCell.setHyperlink(url);
        HSSFHyperlink inside = book.getCreationHelper().createHyperlink(HyperlinkType.DOCUMENT);
        inside.setAddress("'Dados ŝ'!A1");
        HSSFCell insideCell = cell(main, 6, 2);
        insideCell.setCellValue("Dados");
        insideCell.setHyperlink(inside);
        HSSFHyperlink mail = book.getCreationHelper().createHyperlink(HyperlinkType.EMAIL);
        mail.setAddress("mailto:poi@example.org?subject=Olá");
        HSSFCell mailCell = cell(main, 6, 3);
        mailCell.setCellValue("Correio");
        mailCell.setHyperlink(mail);

        cell(main, 7, 0).setCellValue("Linha escondida");
        main.getRow(7).setZeroHeight(true);
        cell(main, 8, 0).setCellValue("Validação");
        cell(main, 8, 1).setCellValue("sim");
        cell(main, 8, 2).setCellValue(5);
        cell(main, 9, 0).setCellValue("Condicional");
        for (int c = 1; c < 5; ++c) cell(main, 9, c).setCellValue(c * 25);

        main.setColumnWidth(0, 20 * 256);
        main.setColumnWidth(1, 14 * 256);
        main.setColumnHidden(5, true);
        cell(main, 0, 5).setCellValue("coluna escondida");
        main.createFreezePane(1, 2);

        HSSFPatriarch drawing = main.createDrawingPatriarch();
        HSSFComment note = drawing.createCellComment(new HSSFClientAnchor(0, 0, 0, 0, (short) 2, 1, (short) 4, 4));
        note.setString(new HSSFRichTextString("Nota em português: ção, ñ, 日本"));
        note.setAuthor("Autor POI");
        cell(main, 1, 1).setCellComment(note);
        HSSFComment second = drawing.createCellComment(new HSSFClientAnchor(0, 0, 0, 0, (short) 5, 8, (short) 7, 11));
        second.setString(new HSSFRichTextString("Outra"));
        second.setAuthor("B");
        cell(main, 9, 1).setCellComment(second);
        int picture = book.addPicture(PNG, Workbook.PICTURE_TYPE_PNG);
        drawing.createPicture(new HSSFClientAnchor(0, 0, 512, 128, (short) 6, 2, (short) 7, 4), picture);
        // A picture larger than one record: the drawing group goes on in CONTINUE records.
        int noise = book.addPicture(noisyBitmap(64, 48), Workbook.PICTURE_TYPE_DIB);
        drawing.createPicture(new HSSFClientAnchor(0, 0, 0, 0, (short) 8, 2, (short) 10, 6), noise);

        DVConstraint list = DVConstraint.createExplicitListConstraint(new String[] {"sim", "não", "talvez"});
        main.addValidationData(new HSSFDataValidation(new CellRangeAddressList(8, 8, 1, 1), list));
        DVConstraint whole = DVConstraint.createNumericConstraint(DataValidationConstraint.ValidationType.INTEGER,
            DataValidationConstraint.OperatorType.BETWEEN, "1", "10");
        HSSFDataValidation range = new HSSFDataValidation(new CellRangeAddressList(8, 8, 2, 2), whole);
        range.createErrorBox("Erro", "De 1 a 10");
        range.createPromptBox("Ajuda", "Um número inteiro");
        main.addValidationData(range);

        SheetConditionalFormatting conditional = main.getSheetConditionalFormatting();
        ConditionalFormattingRule high = conditional.createConditionalFormattingRule(ComparisonOperator.GT, "50");
        PatternFormatting fill = high.createPatternFormatting();
        fill.setFillBackgroundColor(HSSFColorPredefined.ROSE.getIndex());
        fill.setFillPattern(PatternFormatting.SOLID_FOREGROUND);
        high.createFontFormatting().setFontStyle(false, true);
        ConditionalFormattingRule formula = conditional.createConditionalFormattingRule("MOD(B10,2)=0");
        formula.createBorderFormatting().setBorderBottom(BorderStyle.THIN);
        conditional.addConditionalFormatting(new CellRangeAddress[] {CellRangeAddress.valueOf("B10:E10")}, high, formula);

        data.setAutoFilter(CellRangeAddress.valueOf("A1:C5"));
        data.setDefaultColumnWidth(12);

        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 256; ++c) {
                HSSFCell w = cell(wide, r, c);
                if (r == 0)
                    w.setCellValue("C" + c);
                else if (r == 1)
                    w.setCellValue(c * 1.5);
                else if (c > 0)
                    w.setCellFormula("SUM(A2:" + org.apache.poi.ss.util.CellReference.convertNumToColString(c) + "2)");
            }
        wide.setColumnWidth(255, 3 * 256);

        cell(hidden, 0, 0).setCellValue("Folha escondida");
        cell(hidden, 1, 0).setCellFormula("'Início ĉ'!B3+1");

        HSSFFormulaEvaluator.evaluateAllFormulaCells(book);
        return book;
    }
}
