// The window driven as a user drives it: start-up, the order box and its indicator, Generate, the
// about panel, the status bar link, closing, the layout and errors shown in a message box.

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "app/app_identity.h"
#include "app/app_settings.h"
#include "app/main_form.h"
#include "app/numeric_edit.h"
#include "app/panel.h"
#include "app/rich_label.h"
#include "app/status_bar.h"

using namespace kalo::app;

namespace {

// The two states of Panel2 in these tests: lime while the grid shows the square last generated,
// red once the order text was edited or an order was refused.
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

class TCollectedErrors : public IErrorReport {
public:
    // Keeps the message instead of showing a box, since a modal box would hold up the test until
    // something closed it. The parent widget is ignored.
    void ShowError(QWidget*, const QString& message) override { Messages << message; }
    QStringList Messages;
};

class TRecordedUrls : public IUrlOpener {
public:
    // Records the address without starting a browser. Calls are appended, so last() is the most
    // recent click.
    void Open(const QUrl& url) override { Opened << url; }
    QList<QUrl> Opened;
};

// A shown, active window whose errors and opened addresses the test can read.
struct TWindow {
    TWindow() {
        auto errors = std::make_unique<TCollectedErrors>();
        Errors = errors.get();
        Form.SetErrorReport(std::move(errors));
        auto urls = std::make_unique<TRecordedUrls>();
        Urls = urls.get();
        Form.SetUrlOpener(std::move(urls));
        Form.show();
        // The wait gives up after a timeout and returns false. A failed check in here would leave
        // only the constructor, not the test, so the result is stored and tests that depend on
        // keyboard focus verify Active themselves.
        Active = QTest::qWaitForWindowActive(&Form);
    }

    template <class T>
    T* Control(const char* name) {
        // The search covers nested children and matches both object name and type, giving null if
        // either differs. The helpers below use the result at once, so the names and types they
        // pass must match the form's controls.
        return Form.findChild<T*>(QString::fromUtf8(name));
    }
    TNumericEdit* Lado() { return Control<TNumericEdit>("TLado"); }
    QTableView* Grid() { return Control<QTableView>("SG1"); }
    QColor Indicator() { return Control<TPanel>("Panel2")->GetColor(); }
    // isHidden() reads the panel's own state, whereas isVisible() would also depend on the windows
    // around it being shown.
    bool AboutShown() { return !Control<TPanel>("Panel6")->isHidden(); }
    // Without a position, mouseClick aims at the centre of the button.
    void Click(const char* button) { QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton); }

    // Types into the order box as a user would: focus, replace everything, then leave the box.
    void TypeOrder(const QString& text) {
        Lado()->setFocus();
        Lado()->selectAll();
        // With everything selected, one Backspace empties the box. An empty text then types
        // nothing and leaves the box blank, which is what the "empty" rows of the tables need.
        QTest::keyClick(Lado(), Qt::Key_Backspace);
        QTest::keyClicks(Lado(), text);
    }
    // Taking the focus away is what sets off the check of the typed order. Qt delivers focus
    // changes only within an active window, hence the checks of Active in the tests that use this.
    void LeaveOrderBox() { Grid()->setFocus(); }

    // The grid as the view shows it, row by row from the top.
    QString RowsText() {
        // Reads through the model, so the text reflects what the view gets and not the grid behind
        // it. Cells are parted by a blank and rows by " / ", as in "8 1 6 / 3 5 7 / 4 9 2".
        const QAbstractItemModel* model = Grid()->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < model->columnCount(); ++col) cells << model->index(row, col).data().toString();
            rows << cells.join(' ');
        }
        return rows.join(QStringLiteral(" / "));
    }

    TForm1 Form;
    // Borrowed pointers: ownership went to Form in the constructor, so they are good only as long
    // as the form keeps those objects.
    TCollectedErrors* Errors = nullptr;
    TRecordedUrls* Urls = nullptr;
    bool Active = false;
};

// Where a control sits in the window's own coordinates.
QRect PlaceOnForm(QWidget* form, QWidget* control) {
    // The form must be an ancestor of the control. mapTo adds up the offsets of the parents in
    // between: a control at (4, 4) inside a panel at (283, 1) is reported at (287, 5).
    return QRect(control->mapTo(form, QPoint(0, 0)), control->size());
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the test of the same name, which then runs once per row. A failing QVERIFY or QCOMPARE returns
// from the function, so later lines of that run are skipped. Each test builds its own window, so
// no grid or order text carries over.
class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithTheSquareOfOrderThree() {
        TWindow window;
        QVERIFY(window.Active);
        QCOMPARE(window.Form.windowTitle(), QStringLiteral("Velmora Quadrados Mágicos"));
        QCOMPARE(window.Control<TStatusBar>("StatusBar1")->GetPanelText(0), QStringLiteral("Velmora Quadrados Mágicos"));
        QCOMPARE(window.Lado()->GetText(), QStringLiteral("3"));
        // The square is there before any input. Each row sums to 15, the magic sum of order 3.
        QCOMPARE(window.RowsText(), QStringLiteral("8 1 6 / 3 5 7 / 4 9 2"));
        QCOMPARE(window.Indicator(), kLime);
        QVERIFY(!window.AboutShown());
        QCOMPARE(window.Form.size(), QSize(611, 429));
        QVERIFY(window.Errors->Messages.isEmpty());
    }

    // The desktop matches the running window to its menu entry by the entry's name and shows its icon.
    void showsItselfToTheDesktopAsItsMenuEntry() {
        // These names belong to the application object and not to a window, so they stay set for
        // the tests that run later in the same process.
        SetUpApplication();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.velmora.QuadradosMagicos"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Velmora Quadrados Mágicos"));

        TWindow window;
        const QIcon icon = window.Form.windowIcon();
        QList<QSize> sizes = icon.availableSizes();
        // The order of availableSizes() is not something to rely on, so the list is sorted first.
        // Width alone decides, as the expected sizes are squares of different widths.
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes, (QList<QSize>{{48, 48}, {128, 128}, {256, 256}}));
        // The native window exists only once the form has been shown, which TWindow has done;
        // before that windowHandle() would be null.
        QVERIFY(window.Form.windowHandle());
        QVERIFY(!window.Form.windowHandle()->icon().isNull());

        // A rendering, not an empty canvas: see-through corners around an opaque drawing.
        const QImage small = icon.pixmap(QSize(48, 48)).toImage();
        QCOMPARE(small.size(), QSize(48, 48));
        // Alpha 0 is fully transparent and 255 fully opaque; (24, 24) is the middle of the 48 by
        // 48 image.
        QCOMPARE(qAlpha(small.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(small.pixel(24, 24)), 255);
    }

    void controlsSitWhereTheLayoutPutsThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        // The places fit together, so changing one usually means changing others: top bar 35, grid
        // 374 and status bar 20 add up to the height of 429, and Panel4 ends at 1 + 282 = 283,
        // where Panel3 begins.
        QTest::newRow("top bar") << "Panel1" << QRect(0, 0, 611, 35);
        QTest::newRow("button panel") << "Panel3" << QRect(283, 1, 327, 33);
        QTest::newRow("label panel") << "Panel4" << QRect(1, 1, 282, 33);
        QTest::newRow("Gerar") << "Gerar" << QRect(287, 5, 75, 25);
        QTest::newRow("Excel") << "Excel" << QRect(367, 5, 75, 25);
        QTest::newRow("Sobre") << "Sobre" << QRect(447, 5, 75, 25);
        QTest::newRow("Fechar") << "Fechar" << QRect(528, 5, 75, 25);
        QTest::newRow("order box") << "TLado" << QRect(183, 8, 53, 21);
        QTest::newRow("indicator") << "Panel2" << QRect(242, 11, 15, 15);
        QTest::newRow("grid") << "SG1" << QRect(0, 35, 611, 374);
        QTest::newRow("about panel") << "Panel6" << QRect(48, 72, 513, 297);
        QTest::newRow("status bar") << "StatusBar1" << QRect(0, 409, 611, 20);
    }
    void controlsSitWhereTheLayoutPutsThem() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        TWindow window;
        // Looked up as a plain QWidget because the rows name controls of different classes. The
        // check that follows stops the run before a null pointer reaches PlaceOnForm.
        QWidget* control = window.Form.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(PlaceOnForm(&window.Form, control), place);
    }

    void gridShowsCellsAsSet() {
        TWindow window;
        QTableView* grid = window.Grid();
        QVERIFY(grid->horizontalHeader()->isHidden());
        QVERIFY(grid->verticalHeader()->isHidden());
        QCOMPARE(grid->columnWidth(0), 50);
        QCOMPARE(grid->rowHeight(0), 30);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionMode(), QAbstractItemView::NoSelection);
        QVERIFY(grid->showGrid());
        QStyleOption option;
        option.initFrom(grid);
        // The table view takes its line colour from this style hint, so the test asks the style
        // the same question with an option set up from the grid. The hint is returned as an int,
        // and the cast turns its bits back into an ARGB value.
        QCOMPARE(QColor::fromRgba(static_cast<QRgb>(grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid))),
                 QColor(0xF0, 0xEC, 0xEC));

        const QModelIndex cell = grid->model()->index(1, 1);
        const QFont font = cell.data(Qt::FontRole).value<QFont>();
        QCOMPARE(font.family(), QStringLiteral("Tahoma"));
        QCOMPARE(font.pixelSize(), 11);
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(0x00, 0x00, 0x80));
        QCOMPARE(cell.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    }

    void leavingTheBoxKeepsTheOrderWithinRange_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Numbers outside 3 to 250 move to the nearer end: 300 becomes 250 and 1 becomes 3. An
        // empty box ends like zero, because TNumericEdit turns an empty text into "0" before its
        // validation callback, and 0 is below 3.
        QTest::newRow("above") << "300" << "250";
        QTest::newRow("far above") << "99999999999" << "250";
        QTest::newRow("largest") << "250" << "250";
        QTest::newRow("inside") << "17" << "17";
        QTest::newRow("smallest") << "3" << "3";
        QTest::newRow("below") << "1" << "3";
        QTest::newRow("zero") << "0" << "3";
        QTest::newRow("empty") << "" << "3";
    }
    void leavingTheBoxKeepsTheOrderWithinRange() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TWindow window;
        QVERIFY(window.Active);
        window.TypeOrder(typed);
        window.LeaveOrderBox();
        // 99999999999 is beyond 2147483647, so the conversion fails before any range can be
        // applied. This row returns early and its kept value is not compared.
        if (typed == QStringLiteral("99999999999")) {
            // Too large for a whole number: the conversion error is shown and the text stays.
            QCOMPARE(window.Errors->Messages, QStringList{"'99999999999' is not a valid integer value"});
            QCOMPARE(window.Lado()->GetText(), typed);
            return;
        }
        QCOMPARE(window.Lado()->GetText(), kept);
        // Leaving the box corrects the text but does not generate. Even the row "3" stays red,
        // although the grid already shows order 3, because the editing itself counts as a change.
        QCOMPARE(window.Indicator(), kRed);
        QVERIFY(window.Errors->Messages.isEmpty());
    }

    void enterInTheBoxKeepsTheOrderWithinRangeAndGenerates_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("generated");
        // Return and the keypad's Enter are different key codes in Qt, so each needs a row of its
        // own.
        QTest::newRow("inside") << "7" << int(Qt::Key_Return) << "7";
        QTest::newRow("keypad Enter") << "4" << int(Qt::Key_Enter) << "4";
        QTest::newRow("above") << "300" << int(Qt::Key_Return) << "250";
        QTest::newRow("below") << "1" << int(Qt::Key_Return) << "3";
        QTest::newRow("empty") << "" << int(Qt::Key_Return) << "3";
    }
    void enterInTheBoxKeepsTheOrderWithinRangeAndGenerates() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, generated);
        TWindow window;
        QVERIFY(window.Active);
        window.TypeOrder(QStringLiteral("12"));
        window.Click("Gerar");  // away from order 3, so that generating 3 shows
        window.TypeOrder(typed);
        // Red at this point proves that the lime seen later comes from the Enter key and not from
        // the earlier click on Gerar.
        QCOMPARE(window.Indicator(), kRed);
        QTest::keyClick(window.Lado(), Qt::Key(key));
        QCOMPARE(window.Lado()->GetText(), generated);
        const int order = generated.toInt();
        QCOMPARE(window.Grid()->model()->rowCount(), order);
        QCOMPARE(window.Grid()->model()->columnCount(), order);
        // the square of that order: its first row sums to the magic sum
        int firstRow = 0;
        for (int col = 0; col < order; ++col) firstRow += window.Grid()->model()->index(0, col).data().toInt();
        // A square of order n holds 1 to n², which sum to n²(n² + 1) / 2; shared among n rows that
        // gives n(n² + 1) / 2. Order 4 gives 4 * 17 / 2 = 34, and order 250 gives 7812625, whose
        // product before halving still fits an int.
        QCOMPARE(firstRow, order * (order * order + 1) / 2);
        QCOMPARE(window.Indicator(), kLime);
        QVERIFY(window.Lado()->hasFocus());  // nothing else of the window moved
        QVERIFY(window.Errors->Messages.isEmpty());
    }

    void enterWithATextThatIsNoWholeNumberReportsOnceAndGeneratesNothing() {
        TWindow window;
        QVERIFY(window.Active);
        window.TypeOrder(QStringLiteral("99999999999"));
        QTest::keyClick(window.Lado(), Qt::Key_Return);
        // Enter both checks the range and generates, and both need the number. A list of exactly
        // one message shows that the failed conversion ends the sequence instead of being reported
        // again by the second step.
        QCOMPARE(window.Errors->Messages, QStringList{"'99999999999' is not a valid integer value"});
        QCOMPARE(window.RowsText(), QStringLiteral("8 1 6 / 3 5 7 / 4 9 2"));
        QCOMPARE(window.Indicator(), kRed);
    }

    void indicatorTellsWhetherTheGridShowsTheOrderTyped() {
        TWindow window;
        QVERIFY(window.Active);
        window.TypeOrder(QStringLiteral("5"));
        QCOMPARE(window.Indicator(), kRed);
        window.Click("Gerar");
        QCOMPARE(window.Indicator(), kLime);
        // Comparing the whole square pins the arrangement and not just the sums; each row adds up
        // to 65.
        QCOMPARE(window.RowsText(),
                 QStringLiteral("17 24 1 8 15 / 23 5 7 14 16 / 4 6 13 20 22 / 10 12 19 21 3 / 11 18 25 2 9"));
        // The same order typed again still counts as a change, and Gerar still makes it lime.
        window.TypeOrder(QStringLiteral("5"));
        QCOMPARE(window.Indicator(), kRed);
        window.Click("Gerar");
        QCOMPARE(window.Indicator(), kLime);
    }

    void sobreTogglesTheAboutPanel() {
        TWindow window;
        window.Click("Sobre");
        QVERIFY(window.AboutShown());
        // Stronger than AboutShown(): isVisible() also requires the window around the panel to be
        // shown.
        QVERIFY(window.Control<TPanel>("Panel6")->isVisible());
        window.Click("Sobre");
        QVERIFY(!window.AboutShown());
    }

    void aboutPanelHides_data() {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("stillShown");
        // The last column is the expected state after the click: the first three rows hide the
        // panel, while a click received by the panel itself leaves it open.
        QTest::newRow("order box") << "TLado" << false;
        QTest::newRow("about text") << "RichLabel1" << false;
        QTest::newRow("Gerar") << "Gerar" << false;
        QTest::newRow("about panel border") << "Panel6" << true;
    }
    void aboutPanelHides() {
        QFETCH(QString, clicked);
        QFETCH(bool, stillShown);
        TWindow window;
        window.Click("Sobre");
        QVERIFY(window.AboutShown());
        QWidget* target = window.Form.findChild<QWidget*>(clicked);
        // The border of the about panel is its outermost pixel; everything inside is the text.
        const QPoint at = clicked == QStringLiteral("Panel6") ? QPoint(0, 0) : target->rect().center();
        // The event goes straight to the widget passed in, so the Panel6 row exercises the panel's
        // own handling and not that of the label lying on it.
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QCOMPARE(window.AboutShown(), stillShown);
    }

    void aboutPanelShowsRichText() {
        TWindow window;
        auto* text = window.Control<TRichLabel>("RichLabel1");
        QCOMPARE(text->textFormat(), Qt::RichText);
        QVERIFY(!text->wordWrap());
        QVERIFY(text->text().contains(QStringLiteral("Velmora Quadrados Mágicos")));
        QCOMPARE(window.Control<TPanel>("Panel6")->GetColor(), QColor(0x00, 0x80, 0x80));
    }

    void generatingASmallerOrderLeavesNoOldCell() {
        TWindow window;
        window.TypeOrder(QStringLiteral("250"));
        window.Click("Gerar");
        QCOMPARE(window.Grid()->model()->rowCount(), 250);
        QCOMPARE(window.Grid()->model()->columnCount(), 250);
        // 250 * 250 = 62500, the largest number of the square, sits in the last cell, so the grid
        // was filled to its far corner.
        QCOMPARE(window.Grid()->model()->index(249, 249).data().toString(), QStringLiteral("62500"));

        window.TypeOrder(QStringLiteral("10"));
        window.Click("Gerar");
        QCOMPARE(window.Grid()->model()->rowCount(), 10);
        QCOMPARE(window.Grid()->model()->columnCount(), 10);
        // Splitting at blanks also yields the 9 slashes between the 10 rows. The pattern drops
        // them and any empty piece, so 100 is left only if each cell holds a number.
        QCOMPARE(window.RowsText().split(' ').filter(QRegularExpression("^[0-9]+$")).size(), 100);
        const auto& grid = window.Form.GetGrid();
        // Looks at the grid behind the model, because the model now offers only 10 by 10 cells and
        // would hide texts left over from order 250. GetCellText takes the column first, while a
        // model index takes the row first.
        for (int col = 0; col < 250; ++col)
            for (int row = 0; row < 250; ++row)
                if (col >= 10 || row >= 10) QVERIFY2(grid.GetCellText(col, row).empty(), qPrintable(QStringLiteral("cell %1,%2").arg(col).arg(row)));
        QCOMPARE(grid.GetCellTextUtf8(0, 0), std::string("1"));
        QCOMPARE(grid.GetCellTextUtf8(9, 9), std::string("100"));
    }

    void theMinimumSizeHolds() {
        TWindow window;
        window.Form.resize(300, 200);
        // Qt limits resize() to the minimum size at once, so no waiting is needed here.
        QCOMPARE(window.Form.size(), QSize(611, 429));
        QCOMPARE(window.Form.minimumSize(), QSize(611, 429));
    }

    void theAboutPanelStaysCentredWhenTheWindowGrows() {
        TWindow window;
        window.Form.resize(811, 529);
        // The window system may apply the new size a little later, so the comparison is repeated
        // until it holds or times out.
        QTRY_COMPARE(window.Form.size(), QSize(811, 529));
        // The window grew by 200 by 100, and the panel moves by half of that at an unchanged size:
        // 48 + 100 = 148 and 72 + 50 = 122. Panel3 keeps to the right edge and moves by the full
        // 200, from 283 to 483.
        QCOMPARE(PlaceOnForm(&window.Form, window.Control<QWidget>("Panel6")), QRect(148, 122, 513, 297));
        QCOMPARE(PlaceOnForm(&window.Form, window.Control<QWidget>("Panel3")), QRect(483, 1, 327, 33));
    }

    void theStatusBarLinkOpensTheMakersPage() {
        TWindow window;
        auto* bar = window.Control<TStatusBar>("StatusBar1");
        QCOMPARE(bar->GetPanelText(2), DefaultMakerLinkText());
        // The two panels without the link are clicked first, so that an empty list shows they open
        // nothing.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->GetPanelRect(0).center());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->GetPanelRect(1).center());
        QVERIFY(window.Urls->Opened.isEmpty());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->GetPanelRect(2).center());
        QCOMPARE(window.Urls->Opened, QList<QUrl>{DefaultMakerPage()});

        const QUrl other(QStringLiteral("https://example.org/quadrados"));
        // Setting another page on a running window must affect the next click, so the address may
        // not be fixed when the window is built.
        window.Form.SetMakerPage(other);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->GetPanelRect(2).center());
        QCOMPARE(window.Urls->Opened.last(), other);
    }

    void closingEndsTheProgram_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Fechar") << true;
        QTest::newRow("close box") << false;
    }
    void closingEndsTheProgram() {
        QFETCH(bool, byButton);
        TWindow window;
        // The loop is not running yet, so the close is queued and happens as soon as exec()
        // starts. The form is the context object, which drops the call if the form is destroyed
        // first.
        QTimer::singleShot(0, &window.Form, [&window, byButton] {
            // The button goes through the form's own handler, whereas closing the native window
            // takes the route of the title bar's close box. Both must end the loop.
            if (byButton)
                window.Click("Fechar");
            else
                window.Form.windowHandle()->close();
        });
        // If the window stayed open, the program's loop would run on; end it with a failure code.
        QTimer guard;
        guard.setSingleShot(true);
        // Ending with 1 after ten seconds turns a hang into a failed comparison, since a normal
        // end makes exec() return 0.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window.Form.isVisible());
    }

    void aCommandErrorIsShownInAMessageBoxAndTheWindowGoesOn() {
        TForm1 form;  // with the real error report
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The box is modal: read and close it from inside its own event loop.
        QTimer::singleShot(0, [&] {
            // If no message box is open at this moment nothing is recorded, and the comparisons
            // below fail on the empty title and text.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
                box->accept();
            }
        });
        auto* lado = form.findChild<TNumericEdit*>(QStringLiteral("TLado"));
        lado->SetText(QStringLiteral("12x"));  // only a program can put letters there
        // click() runs the handler directly and comes back only after the box has been closed, so
        // the three captured values are ready to compare.
        form.findChild<QPushButton*>(QStringLiteral("Gerar"))->click();
        QCOMPARE(text, QStringLiteral("'12x' is not a valid integer value"));
        QCOMPARE(title, AppTitle());
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(form.GetGrid().GetColCount(), 3);  // nothing changed

        // A valid order after the error shows that the failure left the form usable.
        lado->SetText(QStringLiteral("4"));
        form.findChild<QPushButton*>(QStringLiteral("Gerar"))->click();
        QCOMPARE(form.GetGrid().GetColCount(), 4);
        QCOMPARE(form.GetGrid().GetCellTextUtf8(0, 0), std::string("1"));
    }

    void anOrderOutsideTheRangeIsRefusedBeforeTheGridChanges_data() {
        QTest::addColumn<QString>("order");
        // 2 and 251 lie just outside the range of 3 to 250. All three texts are valid whole
        // numbers, so it is the range that refuses them and not the conversion.
        QTest::newRow("below") << "2";
        QTest::newRow("above") << "251";
        QTest::newRow("negative") << "-7";
    }
    void anOrderOutsideTheRangeIsRefusedBeforeTheGridChanges() {
        QFETCH(QString, order);
        TWindow window;
        // SetText() and click() do not move the focus, so the correction made on leaving the box
        // does not step in. Typing 251 and leaving would have turned it into 250 before Gerar saw
        // it.
        window.Lado()->SetText(order);
        window.Control<QPushButton>("Gerar")->click();
        QCOMPARE(window.Errors->Messages.size(), 1);
        QCOMPARE(window.RowsText(), QStringLiteral("8 1 6 / 3 5 7 / 4 9 2"));
        QCOMPARE(window.Indicator(), kRed);
    }
};

// Supplies main(), which creates the QApplication before the tests run. The .moc include after it
// is needed because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
