#pragma once
// The program's window: the order box and its change indicator, the command buttons, the grid that
// shows the square, the about panel and the status bar with the link to the maker's page.

#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/error_report.h"
#include "app/folder_picker.h"
#include "app/url_opener.h"
#include "export/cell_grid.h"
#include "squares/square_store.h"

class QLabel;
class QPushButton;

namespace kalo::app {

class TGridView;
class TNumericEdit;
class TPanel;
class TRichLabel;
class TStatusBar;

class TForm1 : public QWidget {
public:
    static constexpr int kClientWidth = 611;
    static constexpr int kClientHeight = 429;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The replaceable services; the window starts with the desktop's.
    void SetUrlOpener(std::unique_ptr<IUrlOpener> opener) { FUrlOpener = std::move(opener); }
    void SetErrorReport(std::unique_ptr<IErrorReport> report) { FErrorReport = std::move(report); }
    TFolderPicker& FolderPicker1() { return FFolderPicker1; }

    QUrl GetMakerPage() const { return FMakerPage; }
    void SetMakerPage(const QUrl& page) { FMakerPage = page; }

    const gridexport::TCellGrid& GetGrid() const { return FGrid; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void ConfigureGrid();
    void BindHandlers();
    // Runs one command; an error it raises is shown by the error report and the window goes on.
    void Run(const std::function<void()>& command);

    void FormCreate();
    void GerarClick();
    void ExcelClick();
    void SobreClick();
    void FecharClick();
    void TLadoChange();
    void TLadoClick();
    void TLadoValueValidate();
    void TLadoEnter();
    void RichLabel1Click();
    void StatusBar1Panels2Click();

    // Controls, owned as Qt children of the form.
    TPanel* Panel1 = nullptr;
    TPanel* Panel3 = nullptr;
    TPanel* Panel4 = nullptr;
    QPushButton* Gerar = nullptr;
    QPushButton* Excel = nullptr;
    QPushButton* Sobre = nullptr;
    QPushButton* Fechar = nullptr;
    QLabel* Label1 = nullptr;
    TNumericEdit* TLado = nullptr;
    TPanel* Panel2 = nullptr;
    TGridView* SG1 = nullptr;
    TPanel* Panel6 = nullptr;
    TRichLabel* RichLabel1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    gridexport::TCellGrid FGrid;
    std::unique_ptr<squares::TSquareStore> FStore;
    TFolderPicker FFolderPicker1;
    std::unique_ptr<IUrlOpener> FUrlOpener;
    std::unique_ptr<IErrorReport> FErrorReport;
    QUrl FMakerPage;
};

}  // namespace kalo::app
