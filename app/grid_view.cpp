/*
 * Makes a Qt table view look like the grid it shows. The model supplies the cells, a proxy style
 * the line colour, and a delegate removes the selection marks when the grid hides them.
 * ApplyGridSettings copies colours, selection mode and section sizes from the grid, at
 * construction and again after each update. Model, delegate and view refer to the same grid, which
 * must outlive them.
 */
#include "app/grid_view.h"

#include <QHeaderView>
#include <QProxyStyle>
#include <QStyledItemDelegate>

namespace kalo::app {

namespace {

// Qt's table view takes the colour of its lines from the style; this style answers with the grid's.
class TGridLineStyle : public QProxyStyle {
public:
    void SetLineColor(QColor color) { FLineColor = color; }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // A style hint is an int, so the colour travels as its 0xAARRGGBB bits: (0xF0, 0xEC, 0xEC)
        // becomes 0xFFF0ECEC, which the table view turns back into a colour.
        if (hint == QStyle::SH_Table_GridLineColor) return static_cast<int>(FLineColor.rgba());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QColor FLineColor;
};

// Draws cells without the focus frame and highlight when the grid does not show its selection.
class TCellDelegate : public QStyledItemDelegate {
public:
    TCellDelegate(const gridexport::TCellGrid& grid, QObject* parent) : QStyledItemDelegate(parent), FGrid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Even in NoSelection mode a clicked cell becomes the current one and would get a focus
        // frame.
        if (!FGrid.GetShowSelection()) option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    }

private:
    const gridexport::TCellGrid& FGrid;
};

}  // namespace

TGridView::TGridView(gridexport::TCellGrid& grid, QWidget* parent)
    : QTableView(parent), FGrid(grid), FModel(new TGridTableModel(grid, this)) {
    auto* lineStyle = new TGridLineStyle;
    // setStyle does not take ownership; the parent does.
    lineStyle->setParent(this);
    setStyle(lineStyle);
    setItemDelegate(new TCellDelegate(grid, this));
    setModel(FModel);

    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Fixed sections: the header never measures the cells, whatever their number.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without this, the style's minimum would widen narrow grid columns.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    ApplyGridSettings();
}

TGridView::~TGridView() {
    // The proxy style is a child of the view and goes before it; the view must not keep using it.
    setStyle(nullptr);
}

void TGridView::BeginUpdate() {
    FModel->BeginChange();
}

void TGridView::EndUpdate() {
    // The reset comes first, so that the headers have the new number of sections before these are
    // sized.
    FModel->EndChange();
    ApplyGridSettings();
}

void TGridView::ApplyGridSettings() {
    // The view may have been given another style since; the line colour is then left alone.
    if (auto* lineStyle = dynamic_cast<TGridLineStyle*>(style())) lineStyle->SetLineColor(ToQColor(FGrid.GetGridLineColor()));
    // Qt has one switch for both directions, so either setting shows all lines.
    setShowGrid(FGrid.GetVertLines() || FGrid.GetHorzLines());
    setSelectionMode(FGrid.GetShowSelection() ? QAbstractItemView::ExtendedSelection : QAbstractItemView::NoSelection);

    QPalette colours = palette();
    colours.setColor(QPalette::Base, ToQColor(FGrid.GetColor()));
    setPalette(colours);

    QHeaderView* columns = horizontalHeader();
    // Setting the default resizes the existing sections too, so it must precede the individual
    // widths. With a default of 50 and one column of 80, only that column needs resizeSection.
    columns->setDefaultSectionSize(FGrid.GetDefaultColWidth());
    for (int shown = 0; shown < FGrid.GetColCount(); ++shown) {
        const int width = FGrid.GetColWidth(FGrid.RealColumnIndex(shown));
        if (width != FGrid.GetDefaultColWidth()) columns->resizeSection(shown, width);
    }
    QHeaderView* rows = verticalHeader();
    rows->setDefaultSectionSize(FGrid.GetDefaultRowHeight());
    for (int shown = 0; shown < FGrid.GetRowCount(); ++shown) {
        // Sections count shown rows, while the grid keeps heights by real row.
        const int height = FGrid.GetRowHeight(FGrid.RealRowIndex(shown));
        if (height != FGrid.GetDefaultRowHeight()) rows->resizeSection(shown, height);
    }
}

}  // namespace kalo::app
