#pragma once
// Shows a grid model in a Qt item view: one model row per shown grid row, one model column per shown
// grid column, the cell's text, font, colours and alignment as the grid would draw them. The adapter
// keeps nothing per cell; whoever changes the grid brackets the change in BeginChange / EndChange,
// which resets the view once however many cells were written.

#include <QAbstractTableModel>
#include <QFont>

#include "export/cell_grid.h"

namespace kalo::app {

class TGridTableModel : public QAbstractTableModel {
public:
    explicit TGridTableModel(const gridexport::TCellGrid& grid, QObject* parent = nullptr);

    const gridexport::TCellGrid& GetGrid() const { return FGrid; }

    void BeginChange();
    void EndChange();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const QFont& FontOf(const gridexport::TGridFont& font) const;

    const gridexport::TCellGrid& FGrid;
    int FChangeDepth = 0;
    // Nearly every cell shares the grid's font: converting it once per distinct font seen last keeps
    // painting a screenful of cells cheap.
    mutable gridexport::TGridFont FLastGridFont;
    mutable QFont FLastFont;
    mutable bool FHasLastFont = false;
};

// Colours of the grid model (0x00BBGGRR, or a system colour) as Qt colours.
QColor ToQColor(gridexport::TColor color);
// A grid font as a Qt font: negative heights are character heights in pixels, positive ones cell
// heights in points as the grid stores them.
QFont ToQFont(const gridexport::TGridFont& font);

}  // namespace kalo::app
