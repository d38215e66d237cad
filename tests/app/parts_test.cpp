// The window's building blocks on their own: the whole-number conversion, the folder picker's
// memory, the grid adapter, the status bar and the numeric edit box.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/folder_picker.h"
#include "app/grid_table_model.h"
#include "app/numeric_edit.h"
#include "app/status_bar.h"
#include "app/whole_number.h"
#include "export/cell_grid.h"

using namespace kalo::app;
namespace gx = kalo::gridexport;

namespace {

// Answers each run with the next scripted result and remembers what it was shown.
class TScriptedFolderDialog : public IFolderDialog {
public:
    // An answer has three forms: a folder, nullopt for a cancelled dialog, and an empty path for
    // something confirmed that is no folder. Once the script is used up, each further run counts
    // as cancelled.
    std::optional<std::filesystem::path> Choose(QWidget*, const QString& caption, const QString& title,
                                                const std::filesystem::path& start) override {
        // One entry is added per run, cancelled or not, while caption and title keep only the last
        // values shown.
        Starts.push_back(start);
        Caption = caption;
        Title = title;
        // auto makes a copy of the front answer, which is needed because the erase on the next
        // line destroys the original.
        auto answer = Answers.empty() ? std::nullopt : Answers.front();
        if (!Answers.empty()) Answers.erase(Answers.begin());
        return answer;
    }

    std::vector<std::optional<std::filesystem::path>> Answers;
    std::vector<std::filesystem::path> Starts;
    QString Caption;
    QString Title;
};

}  // namespace

// Private slots are the tests, and those ending in _data supply the rows for the test of the same
// name. Each part is built alone, without the main window.
class PartsTest : public QObject {
    Q_OBJECT

private slots:
    void strToIntAcceptsSignedDecimals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "250" << 250;
        QTest::newRow("zero") << "0" << 0;
        // Leading zeros do not switch to octal: "007" is read as decimal 7.
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("minus") << "-12" << -12;
        QTest::newRow("plus") << "+12" << 12;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        // Written as a subtraction because 2147483648 does not fit an int, and the minus sign
        // would be applied only after that literal had been given a wider type.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
    }
    void strToIntAcceptsSignedDecimals() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(StrToInt(text), value);
    }

    void strToIntRefusesEverythingElse_data() {
        QTest::addColumn<QString>("text");
        // Many of these are inputs that laxer conversions let through: blanks around the number, a
        // numeric start such as "12a", or a 0x prefix. The last two rows are one step beyond the
        // limits accepted above.
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abc";
        QTest::newRow("trailing letters") << "12a";
        QTest::newRow("blank before") << " 12";
        QTest::newRow("blank after") << "12 ";
        QTest::newRow("sign only") << "-";
        QTest::newRow("two signs") << "+-1";
        QTest::newRow("fraction") << "1.5";
        QTest::newRow("hexadecimal") << "0x10";
        QTest::newRow("too large") << "2147483648";
        QTest::newRow("too small") << "-2147483649";
    }
    void strToIntRefusesEverythingElse() {
        QFETCH(QString, text);
        try {
            StrToInt(text);
            // QFAIL returns from the test, so it is reached only when StrToInt gives back a value
            // instead of throwing.
            QFAIL("no error raised");
        } catch (const EConvertError& error) {
            // The message quotes the input unchanged, blanks included: " 12" gives "' 12' is not a
            // valid integer value".
            QCOMPARE(QString::fromUtf8(error.what()), "'" + text + "' is not a valid integer value");
        }
    }

    void folderPickerRemembersTheLastConfirmedFolder() {
        QTemporaryDir first;
        QTemporaryDir second;
        auto dialogOwner = std::make_unique<TScriptedFolderDialog>();
        // The reference is taken before the move, after which dialogOwner is empty. The picker
        // owns the dialog, so the reference is good while the picker lives.
        TScriptedFolderDialog& dialog = *dialogOwner;
        TFolderPicker picker(std::move(dialogOwner));
        picker.SetCaption(QStringLiteral("Caption"));
        picker.SetTitle(QStringLiteral("Title"));
        picker.SetDirectory(ToPath(first.path()));

        // One answer for each of the three Execute() calls below: a real folder, a cancelled
        // dialog and an empty path.
        dialog.Answers = {ToPath(second.path()), std::nullopt, std::filesystem::path()};
        QVERIFY(picker.Execute());
        QCOMPARE(picker.GetDirectory(), ToPath(second.path()));
        QVERIFY(!picker.Execute());  // cancelled
        QVERIFY(!picker.Execute());  // confirmed something that is no folder of the file system
        // Still the folder of the first run: neither the cancelled run nor the unusable answer
        // replaced it.
        QCOMPARE(picker.GetDirectory(), ToPath(second.path()));

        QCOMPARE(dialog.Starts.size(), std::size_t(3));
        QCOMPARE(dialog.Starts[0], ToPath(first.path()));
        // The second run opens at the folder confirmed in the first, so the remembered folder is
        // also the next starting point.
        QCOMPARE(dialog.Starts[1], ToPath(second.path()));
        QCOMPARE(dialog.Caption, QStringLiteral("Caption"));
        QCOMPARE(dialog.Title, QStringLiteral("Title"));
    }

    void folderPickerStartsFromTheWorkingDirectoryWhenItsFolderIsGone() {
        auto dialogOwner = std::make_unique<TScriptedFolderDialog>();
        TScriptedFolderDialog& dialog = *dialogOwner;
        TFolderPicker picker(std::move(dialogOwner));
        std::filesystem::path gone;
        {
            // QTemporaryDir deletes its folder when it goes out of scope, so after this block the
            // saved path names a folder that no longer exists.
            QTemporaryDir removed;
            gone = ToPath(removed.path());
        }
        picker.SetDirectory(gone);
        // No answers were scripted, so this run counts as cancelled; the test is about where the
        // dialog was told to start.
        QVERIFY(!picker.Execute());
        QCOMPARE(dialog.Starts.at(0), std::filesystem::current_path());
        // The fallback is also stored: after the cancelled run the picker holds the working
        // directory and no longer the missing folder.
        QCOMPARE(picker.GetDirectory(), std::filesystem::current_path());
    }

    void folderDialogShowsCaptionAndTitleAndReturnsTheConfirmedFolder_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void folderDialogShowsCaptionAndTitleAndReturnsTheConfirmedFolder() {
        QFETCH(bool, confirm);
        QTemporaryDir start;
        QString caption;
        QString title;
        // Choose() blocks in the dialog's own event loop, so the code that reads and closes the
        // dialog has to be queued beforehand. It writes to the locals by reference, which is fine
        // because they outlive the call.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            caption = dialog->windowTitle();
            // The label is found by its object name, so that name is something this test depends
            // on.
            title = dialog->findChild<QLabel*>(QStringLiteral("FolderDialogTitle"))->text();
            confirm ? dialog->accept() : dialog->reject();
        });
        TFolderDialog dialog;
        const auto chosen = dialog.Choose(nullptr, QStringLiteral("Seleciona a pasta de Gravação"),
                                          QStringLiteral("Velmora Quadrados Mágicos"), ToPath(start.path()));
        QCOMPARE(caption, QStringLiteral("Seleciona a pasta de Gravação"));
        QCOMPARE(title, QStringLiteral("Velmora Quadrados Mágicos"));
        if (confirm) {
            QVERIFY(chosen.has_value());
            // The dialog was accepted without touching the selection, so the folder it started in
            // must be the one it returns.
            QCOMPARE(*chosen, ToPath(start.path()));
        } else {
            QVERIFY(!chosen.has_value());
        }
    }

    void gridModelShowsTextsAndLooksOfTheGrid() {
        // The grid is declared before the model so that it is destroyed after it, as the model
        // reads from the grid it was given.
        gx::TCellGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(2);
        grid.SetCellText(0, 0, "8");
        // The grid takes column, then row, and the model row, then column, so this text is found
        // again at index(1, 2). The accented letters take several bytes in UTF-8 and show that the
        // text is decoded properly.
        grid.SetCellText(2, 1, "Açúcar");
        // Each look is a flag and a value. The test sets both each time; cells left without the
        // flags show the defaults checked below, navy Tahoma of 11 pixels, centred on white.
        grid.CellProperties(1, 1).HasAlignment = true;
        grid.CellProperties(1, 1).HAlignment = gx::TAlignment::taRightJustify;
        grid.CellProperties(1, 1).HasColor = true;
        grid.CellProperties(1, 1).Color = gx::clYellow;
        grid.CellProperties(1, 1).HasFont = true;
        grid.CellProperties(1, 1).Font.Color = gx::clRed;
        grid.CellProperties(1, 1).Font.Bold = true;
        TGridTableModel model(grid);

        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("8"));
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("Açúcar"));
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString());

        const QModelIndex plain = model.index(0, 1);
        QCOMPARE(model.data(plain, Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignVCenter));
        QCOMPARE(model.data(plain, Qt::ForegroundRole).value<QColor>(), QColor(0x00, 0x00, 0x80));
        QCOMPARE(model.data(plain, Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0xFF));
        const QFont plainFont = model.data(plain, Qt::FontRole).value<QFont>();
        QCOMPARE(plainFont.family(), QStringLiteral("Tahoma"));
        QCOMPARE(plainFont.pixelSize(), 11);
        QVERIFY(!plainFont.bold());

        const QModelIndex special = model.index(1, 1);
        QCOMPARE(model.data(special, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(model.data(special, Qt::ForegroundRole).value<QColor>(), QColor(0xFF, 0x00, 0x00));
        QCOMPARE(model.data(special, Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0x00));
        QVERIFY(model.data(special, Qt::FontRole).value<QFont>().bold());
        // The cache of the last font must not hand the special font to the next plain cell.
        QVERIFY(!model.data(plain, Qt::FontRole).value<QFont>().bold());

        QVERIFY(!(model.flags(plain) & Qt::ItemIsEditable));
        QVERIFY(!(model.flags(plain) & Qt::ItemIsSelectable));
    }

    void gridModelSkipsHiddenColumnsAndRows() {
        gx::TCellGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(3);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) grid.SetCellText(col, row, std::to_string(col * 10 + row));
        grid.HideColumn(1);
        grid.HideRow(0);
        TGridTableModel model(grid);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.rowCount(), 2);
        // With column 1 and row 0 hidden, the model's columns 0 and 1 stand for grid columns 0 and
        // 2, and its rows 0 and 1 for grid rows 1 and 2. Index (0, 0) is thus 0 * 10 + 1 = 1, and
        // index (1, 1) is 2 * 10 + 2 = 22.
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("22"));
    }

    void gridModelResetsOnceForANestedChange() {
        gx::TCellGrid grid;
        TGridTableModel model(grid);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // The grid is changed only between BeginChange and EndChange, so that views are told once,
        // after the new size is complete.
        model.BeginChange();
        model.BeginChange();
        grid.SetColCount(250);
        grid.SetRowCount(250);
        model.EndChange();
        // The inner EndChange only closes its own level; the reset is signalled when the outermost
        // one ends.
        QCOMPARE(resets.count(), 0);
        model.EndChange();
        QCOMPARE(resets.count(), 1);
        // The new column count shows up without handing the grid over again, so the model reads
        // the live grid and not a copy.
        QCOMPARE(model.columnCount(), 250);
    }

    void statusBarReportsTheClickedPanel() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new TStatusBar(&window);
        layout->addWidget(bar);
        bar->AddPanel(160, QStringLiteral("one"));
        // The stretching panel takes whatever width the two fixed ones leave, so the test checks
        // exact widths only for panels 0 and 2.
        bar->AddPanel(TStatusBar::kStretch, QStringLiteral("two"));
        bar->AddPanel(100, QStringLiteral("three"));
        bar->SetPanelLink(2, true);
        window.resize(611, 40);
        window.show();
        // The panel places depend on the layout having sized the bar, so the test waits until the
        // window is on screen before asking for them.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        std::vector<int> clicked;
        bar->OnPanelClick = [&clicked](int index) { clicked.push_back(index); };
        // Clicking out of order shows that the index comes from the position of the click. Only
        // panel 2 is marked as a link, yet each of the three clicks is reported.
        for (int index : {2, 0, 1}) QTest::mouseClick(bar, Qt::LeftButton, {}, bar->GetPanelRect(index).center());
        QCOMPARE(clicked, (std::vector<int>{2, 0, 1}));
        QCOMPARE(bar->GetPanelRect(0).width(), 160);
        QCOMPARE(bar->GetPanelRect(2).width(), 100);
        QCOMPARE(bar->GetPanelText(2), QStringLiteral("three"));
    }

    void numericEditTypesDigitsOnlyAndValidatesOnLeaving() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new TNumericEdit(&window);
        auto* other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        // The validation below depends on the box losing the focus, which Qt signals only in an
        // active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        int changes = 0;
        QStringList validated;
        edit->OnChange = [&changes] { ++changes; };
        edit->OnValueValidate = [&validated, edit] { validated << edit->GetText(); };

        edit->setFocus();
        // Of the five keys only 1 and 2 are taken, so there are two changes. The minus sign is
        // refused here although StrToInt accepts one, so a negative number can reach the box only
        // through code.
        QTest::keyClicks(edit, QStringLiteral("1a2-b"));
        QCOMPARE(edit->GetText(), QStringLiteral("12"));
        QCOMPARE(changes, 2);
        // Moving the focus to the other box fires OnValueValidate, which reads the text at that
        // moment.
        other->setFocus();
        QCOMPARE(validated, QStringList{QStringLiteral("12")});

        edit->setFocus();
        edit->clear();
        other->setFocus();
        // The callback itself reads the text, so "0" here means that the empty box was filled in
        // before the callback ran.
        QCOMPARE(validated.last(), QStringLiteral("0"));
    }
};

QTEST_MAIN(PartsTest)
#include "parts_test.moc"
