// The "Excel" command driven through the window, with the folder dialog replaced: where the file
// goes, what it is called and holds, what happens to an older file, and how an error is shown.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "app/main_form.h"
#include "app/numeric_edit.h"
#include "app/panel.h"
#include "support/run_process.h"

using namespace kalo::app;
namespace fs = std::filesystem;

namespace {

class TScriptedFolderDialog : public IFolderDialog {
public:
    std::optional<fs::path> Choose(QWidget*, const QString& caption, const QString& title,
                                   const fs::path& start) override {
        Caption = caption;
        Title = title;
        Starts.push_back(start);
        auto answer = Answers.empty() ? std::nullopt : Answers.front();
        if (!Answers.empty()) Answers.erase(Answers.begin());
        return answer;
    }

    std::vector<std::optional<fs::path>> Answers;
    std::vector<fs::path> Starts;
    QString Caption;
    QString Title;
};

class TCollectedErrors : public IErrorReport {
public:
    void ShowError(QWidget*, const QString& message) override { Messages << message; }
    QStringList Messages;
};

// Makes a folder the working directory for one test and restores the old one afterwards.
class TWorkingDirectory {
public:
    explicit TWorkingDirectory(const fs::path& folder) : FOld(fs::current_path()) { fs::current_path(folder); }
    ~TWorkingDirectory() { fs::current_path(FOld); }

private:
    fs::path FOld;
};

struct TWindow {
    TWindow() {
        auto dialog = std::make_unique<TScriptedFolderDialog>();
        Dialog = dialog.get();
        Form.FolderPicker1().SetDialog(std::move(dialog));
        auto errors = std::make_unique<TCollectedErrors>();
        Errors = errors.get();
        Form.SetErrorReport(std::move(errors));
        Form.show();
    }
    void SetOrder(const QString& order) { Form.findChild<TNumericEdit*>(QStringLiteral("TLado"))->SetText(order); }
    void Click(const char* button) { Form.findChild<QPushButton*>(QString::fromUtf8(button))->click(); }

    TForm1 Form;
    TScriptedFolderDialog* Dialog = nullptr;
    TCollectedErrors* Errors = nullptr;
};

// The sheet names and the first sheet's rows, as the independent reader prints them.
QStringList ReadSheet(const fs::path& file) {
    const auto result = kalo::testing::RunProcess(
        {kalo::testing::kSystemPython, kalo::testing::SourceDir() + "/tests/support/xlrd_read.py", "grid", file.string()});
    if (result.ExitCode != 0) return {QStringLiteral("reader failed: ") + QString::fromStdString(result.Err)};
    return QString::fromStdString(result.Out).trimmed().split('\n');
}

void WriteFile(const fs::path& file, const char* text) {
    std::ofstream(file, std::ios::binary) << text;
}

const QString kSquare3 = QStringLiteral("8 1 6 / 3 5 7 / 4 9 2");

}  // namespace

class ExportCommandTest : public QObject {
    Q_OBJECT

private slots:
    void writesTheSquareShownIntoThePickedFolder_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("3") << "3" << "Kalo_003.XLS";
        QTest::newRow("9") << "9" << "Kalo_009.XLS";
        QTest::newRow("10") << "10" << "Kalo_010.XLS";
        QTest::newRow("99") << "99" << "Kalo_099.XLS";
        QTest::newRow("100") << "100" << "Kalo_100.XLS";
        QTest::newRow("250") << "250" << "Kalo_250.XLS";
    }
    void writesTheSquareShownIntoThePickedFolder() {
        QFETCH(QString, typed);
        QFETCH(QString, fileName);
        QTemporaryDir picked;
        TWindow window;
        window.Dialog->Answers = {ToPath(picked.path())};
        // Typed but not generated: the name follows the box, the content the grid on screen.
        window.SetOrder(typed);
        window.Click("Excel");

        QVERIFY2(window.Errors->Messages.isEmpty(), qPrintable(window.Errors->Messages.join('\n')));
        const fs::path file = ToPath(picked.path()) / fileName.toStdString();
        QVERIFY(fs::exists(file));
        QCOMPARE(ReadSheet(file), (QStringList{QStringLiteral("Sheet1"), kSquare3}));
        QCOMPARE(fs::directory_iterator(ToPath(picked.path()))->path(), file);  // and nothing else
    }

    void asksWithTheCaptionAndTitleAndHidesTheAboutPanel() {
        QTemporaryDir picked;
        TWindow window;
        window.Dialog->Answers = {ToPath(picked.path())};
        window.Click("Sobre");
        window.Click("Excel");
        QCOMPARE(window.Dialog->Caption, QStringLiteral("Seleciona a pasta de Gravação"));
        QCOMPARE(window.Dialog->Title, QStringLiteral("Velmora Quadrados Mágicos"));
        QVERIFY(window.Form.findChild<TPanel*>(QStringLiteral("Panel6"))->isHidden());
    }

    void aCancelWritesIntoTheLastFolder() {
        QTemporaryDir working;
        QTemporaryDir picked;
        const TWorkingDirectory cwd(ToPath(working.path()));
        TWindow window;
        const fs::path workingFile = ToPath(working.path()) / "Kalo_003.XLS";
        const fs::path pickedFile = ToPath(picked.path()) / "Kalo_004.XLS";

        // Cancelled at the first export of the run: the working directory.
        window.Dialog->Answers = {std::nullopt};
        window.Click("Excel");
        QVERIFY(fs::exists(workingFile));

        window.SetOrder(QStringLiteral("4"));
        window.Click("Gerar");
        window.Dialog->Answers = {ToPath(picked.path())};
        window.Click("Excel");
        QVERIFY(fs::exists(pickedFile));
        fs::remove(pickedFile);

        // Cancelled after a confirmed folder: that folder again, which the dialog also opens on.
        window.Dialog->Answers = {std::nullopt};
        window.Click("Excel");
        QVERIFY(fs::exists(pickedFile));
        QCOMPARE(ReadSheet(pickedFile).value(1), QStringLiteral("1 15 14 4 / 12 6 7 9 / 8 10 11 5 / 13 3 2 16"));
        QCOMPARE(window.Dialog->Starts,
                 (std::vector<fs::path>{ToPath(working.path()), ToPath(working.path()), ToPath(picked.path())}));
        QVERIFY(window.Errors->Messages.isEmpty());
    }

    void replacesAnOlderFileWithoutAsking() {
        QTemporaryDir picked;
        const fs::path file = ToPath(picked.path()) / "Kalo_003.XLS";
        WriteFile(file, "an older file of the same name");
        TWindow window;
        window.Dialog->Answers = {ToPath(picked.path())};
        window.Click("Excel");
        QVERIFY(window.Errors->Messages.isEmpty());
        QCOMPARE(ReadSheet(file), (QStringList{QStringLiteral("Sheet1"), kSquare3}));
    }

    void anExportErrorIsShownAndTheWindowGoesOn() {
        QTemporaryDir picked;
        // A folder in the way of the file: nothing can be written under that name.
        const fs::path blocked = ToPath(picked.path()) / "Kalo_003.XLS";
        fs::create_directory(blocked);
        WriteFile(blocked / "inside", "keeps the folder from being removed");

        TForm1 form;  // with the real error report
        auto dialog = std::make_unique<TScriptedFolderDialog>();
        dialog->Answers = {ToPath(picked.path()), ToPath(picked.path())};
        form.FolderPicker1().SetDialog(std::move(dialog));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Every message box that opens is read and closed from inside its own loop.
        QStringList shown;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->accept();
            }
        });
        closer.start(20);
        form.findChild<QPushButton*>(QStringLiteral("Excel"))->click();
        QCOMPARE(shown.size(), 1);
        QVERIFY(!shown[0].isEmpty());
        QVERIFY(fs::is_directory(blocked));

        // The window goes on: a new square, exported under a name that is free.
        form.findChild<TNumericEdit*>(QStringLiteral("TLado"))->SetText(QStringLiteral("5"));
        form.findChild<QPushButton*>(QStringLiteral("Gerar"))->click();
        form.findChild<QPushButton*>(QStringLiteral("Excel"))->click();
        QCOMPARE(ReadSheet(ToPath(picked.path()) / "Kalo_005.XLS").value(1),
                 QStringLiteral("17 24 1 8 15 / 23 5 7 14 16 / 4 6 13 20 22 / 10 12 19 21 3 / 11 18 25 2 9"));
        QCOMPARE(shown.size(), 1);
    }
};

QTEST_MAIN(ExportCommandTest)
#include "export_command_test.moc"
