#include "app/main_form.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "app/app_settings.h"
#include "app/grid_view.h"
#include "app/numeric_edit.h"
#include "app/panel.h"
#include "app/rich_label.h"
#include "app/status_bar.h"
#include "app/whole_number.h"
#include "export/square_file_export.h"

namespace kalo::app {

namespace {

// The box and the panel are placed in the window's coordinates over the top bar's left panel.
constexpr QPoint kPanel4Origin(1, 1);
constexpr QRect kTLadoPlace(183, 8, 53, 21);
constexpr QRect kPanel6Place(48, 72, 513, 297);

const QColor kIndicatorUpToDate(0x00, 0xFF, 0x00);  // lime: the grid shows the order typed
const QColor kIndicatorChanged(0xFF, 0x00, 0x00);   // red: it does not (yet)
const QColor kAboutColor(0x00, 0x80, 0x80);         // teal

// The window is laid out for two narrow desktop faces; where they are missing, a condensed face
// keeps the texts inside their boxes.
void InstallFontSubstitutes() {
    const QStringList narrow{QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow"),
                             QStringLiteral("Arial Narrow")};
    for (const QString& family : {QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma")})
        if (QFont::substitutes(family).isEmpty()) QFont::insertSubstitutions(family, narrow);
}

QFont WindowFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

QFont StatusBarFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

QString AboutText() {
    return QStringLiteral(
        "<div style='color:#FFFFFF; margin:12px'>"
        "<p style='font-size:16px'><b>Velmora Quadrados Mágicos</b></p>"
        "<p>Constrói o quadrado mágico de qualquer ordem de 3 a 250:<br>"
        "cada linha, cada coluna e as duas diagonais somam o mesmo valor.</p>"
        "<p>Escreva a ordem e carregue em <b>Gerar</b> para ver o quadrado na grelha;<br>"
        "<b>Excel</b> grava-o como livro do Excel 97-2003 (Kalo_003.XLS para a ordem 3)<br>"
        "na pasta que escolher.</p>"
        "<p>O quadrado ao lado da ordem fica <span style='color:#80FF80'><b>verde</b></span> "
        "quando a grelha mostra a ordem escrita<br>"
        "e <span style='color:#FFB0B0'><b>vermelho</b></span> enquanto não a mostra.</p>"
        "<p><i>Clique neste texto para o fechar.</i></p>"
        "</div>");
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      FStore(std::make_unique<squares::TSquareStore>()),
      FUrlOpener(std::make_unique<TDesktopUrlOpener>()),
      FErrorReport(std::make_unique<TMessageBoxErrorReport>()),
      FMakerPage(DefaultMakerPage()) {
    InstallFontSubstitutes();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(AppTitle());
    setFont(WindowFont());
    setBackgroundRole(QPalette::Window);
    ConfigureGrid();
    CreateControls();
    BindHandlers();

    FFolderPicker1.SetCaption(QStringLiteral("Seleciona a pasta de Gravação"));
    FFolderPicker1.SetTitle(AppTitle());
    FFolderPicker1.SetOwner(this);
    FFolderPicker1.SetDirectory(std::filesystem::current_path());

    resize(kClientWidth, kClientHeight);
    // The window never gets smaller than the layout it opens with (627 x 467 with a 16 x 38 frame).
    setMinimumSize(kClientWidth, kClientHeight);
    if (const QScreen* desktop = screen()) {
        QRect place(QPoint(0, 0), size());
        place.moveCenter(desktop->availableGeometry().center());
        move(place.topLeft());
    }

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::ConfigureGrid() {
    gridexport::TGridFont cellFont;
    cellFont.Name = u"Tahoma";
    cellFont.Height = -11;
    cellFont.Color = gridexport::clNavy;
    FGrid.SetFont(cellFont);
    FGrid.SetFixedCols(0);
    FGrid.SetFixedRows(0);
    FGrid.SetColCount(12);
    FGrid.SetRowCount(12);
    FGrid.SetDefaultColWidth(50);
    FGrid.SetDefaultRowHeight(30);
    FGrid.SetDefaultAlignment(gridexport::TAlignment::taCenter);
    FGrid.SetVAlignment(gridexport::TVerticalAlignment::vaCenter);
    FGrid.SetWordWrap(false);
    FGrid.SetShowSelection(false);
    FGrid.SetColor(gridexport::clWindow);
    FGrid.SetGridLineColor(gridexport::RGBColor(0xF0, 0xEC, 0xEC));
}

void TForm1::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new TPanel(this, TPanel::TBevel::Raised);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(35);
    // Inside the bar's 1-pixel bevel, which the frame keeps out of the layout's area.
    auto* topBar = new QHBoxLayout(Panel1);
    topBar->setContentsMargins(0, 0, 0, 0);
    topBar->setSpacing(0);

    Panel4 = new TPanel(Panel1, TPanel::TBevel::Lowered);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    topBar->addWidget(Panel4, 1);
    Panel3 = new TPanel(Panel1, TPanel::TBevel::Lowered);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(327);
    topBar->addWidget(Panel3, 0);

    const auto makeButton = [this](const char* name, int left) {
        auto* button = new QPushButton(QString::fromUtf8(name), Panel3);
        button->setObjectName(QString::fromUtf8(name));
        button->setGeometry(left, 4, 75, 25);
        return button;
    };
    Gerar = makeButton("Gerar", 4);
    Excel = makeButton("Excel", 84);
    Sobre = makeButton("Sobre", 164);
    Fechar = makeButton("Fechar", 245);

    Label1 = new QLabel(QStringLiteral("Número de linhas / colunas (3..250):"), Panel4);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 10);
    // The order box covers what goes beyond its left edge; a face wider than the one the window was
    // laid out for is narrowed just enough to show the whole caption.
    QFont labelFont = WindowFont();
    const int room = kTLadoPlace.left() - kPanel4Origin.x() - Label1->x() - 2;
    const int needed = QFontMetrics(labelFont).horizontalAdvance(Label1->text());
    if (needed > room)
        labelFont.setLetterSpacing(QFont::AbsoluteSpacing, -qreal(needed - room) / Label1->text().size());
    Label1->setFont(labelFont);
    Label1->adjustSize();

    TLado = new TNumericEdit(Panel4);
    TLado->setObjectName(QStringLiteral("TLado"));
    TLado->setGeometry(kTLadoPlace.translated(-kPanel4Origin));
    TLado->setAlignment(Qt::AlignCenter);
    TLado->setMaxLength(100);
    TLado->SetText(QStringLiteral("3"));

    Panel2 = new TPanel(Panel4, TPanel::TBevel::None);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(QRect(QPoint(242, 11) - kPanel4Origin, QSize(15, 15)));
    Panel2->SetColor(kIndicatorUpToDate);

    SG1 = new TGridView(FGrid, this);
    SG1->setObjectName(QStringLiteral("SG1"));

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(20);
    StatusBar1->setFont(StatusBarFont());
    StatusBar1->AddPanel(160, AppTitle());
    StatusBar1->AddPanel(TStatusBar::kStretch, QStringLiteral("Quadrados mágicos de ordem 3 a 250"));
    const int link = StatusBar1->AddPanel(100, DefaultMakerLinkText());
    StatusBar1->SetPanelLink(link, true);

    layout->addWidget(Panel1);
    layout->addWidget(SG1, 1);
    layout->addWidget(StatusBar1);

    // Outside the layout: it floats over the grid and keeps its place relative to the centre.
    Panel6 = new TPanel(this, TPanel::TBevel::Raised);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->SetColor(kAboutColor);
    Panel6->setGeometry(kPanel6Place);
    RichLabel1 = new TRichLabel(Panel6);
    RichLabel1->setObjectName(QStringLiteral("RichLabel1"));
    RichLabel1->setGeometry(1, 1, kPanel6Place.width() - 2, kPanel6Place.height() - 2);
    RichLabel1->setText(AboutText());
    Panel6->hide();
    Panel6->raise();
}

void TForm1::BindHandlers() {
    connect(Gerar, &QPushButton::clicked, this, [this] { Run([this] { GerarClick(); }); });
    connect(Excel, &QPushButton::clicked, this, [this] { Run([this] { ExcelClick(); }); });
    connect(Sobre, &QPushButton::clicked, this, [this] { Run([this] { SobreClick(); }); });
    connect(Fechar, &QPushButton::clicked, this, [this] { Run([this] { FecharClick(); }); });
    TLado->OnChange = [this] { Run([this] { TLadoChange(); }); };
    TLado->OnClick = [this] { Run([this] { TLadoClick(); }); };
    TLado->OnValueValidate = [this] { Run([this] { TLadoValueValidate(); }); };
    TLado->OnEnter = [this] { Run([this] { TLadoEnter(); }); };
    RichLabel1->OnClick = [this] { Run([this] { RichLabel1Click(); }); };
    StatusBar1->OnPanelClick = [this](int index) {
        if (index == 2) Run([this] { StatusBar1Panels2Click(); });
    };
}

void TForm1::Run(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        FErrorReport->ShowError(this, QString::fromUtf8(error.what()));
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Panel6->move(kPanel6Place.left() + (width() - kClientWidth) / 2, kPanel6Place.top() + (height() - kClientHeight) / 2);
}

void TForm1::FormCreate() {
    GerarClick();
}

void TForm1::GerarClick() {
    const int order = StrToInt(TLado->GetText());
    // The box's validation keeps the order within range before the button can be pressed; an order
    // that gets here otherwise is refused before the grid is touched.
    if (order < squares::kMinOrder || order > squares::kMaxOrder)
        throw EConvertError("A ordem " + std::to_string(order) + " está fora de 3..250");
    {
        TGridUpdate update(*SG1);
        Panel6->hide();
        gridexport::GenerateIntoGrid(*FStore, FGrid, order);
    }
    Panel2->SetColor(kIndicatorUpToDate);
}

void TForm1::ExcelClick() {
    Panel6->hide();
    // Named after the order in the box, which may differ from the square on screen.
    const int order = StrToInt(TLado->GetText());
    // A cancel does not stop the export: it goes to the folder confirmed last, at first the working
    // directory.
    FFolderPicker1.Execute();
    // An older file of the same name is replaced without a question, once the new one-sheet workbook
    // is complete.
    gridexport::ExportSquareFile(FGrid, order, FFolderPicker1.GetDirectory());
}

void TForm1::SobreClick() {
    Panel6->setHidden(!Panel6->isHidden());
}

void TForm1::FecharClick() {
    close();
}

void TForm1::TLadoChange() {
    Panel2->SetColor(kIndicatorChanged);
}

void TForm1::TLadoClick() {
    Panel6->hide();
}

void TForm1::TLadoValueValidate() {
    if (StrToInt(TLado->GetText()) < squares::kMinOrder) TLado->SetText(QString::number(squares::kMinOrder));
    if (StrToInt(TLado->GetText()) > squares::kMaxOrder) TLado->SetText(QString::number(squares::kMaxOrder));
}

// One command, so that a text the validation cannot convert is reported once and generates nothing.
void TForm1::TLadoEnter() {
    TLadoValueValidate();
    GerarClick();
}

void TForm1::RichLabel1Click() {
    Panel6->hide();
}

void TForm1::StatusBar1Panels2Click() {
    FUrlOpener->Open(FMakerPage);
}

}  // namespace kalo::app
