/*
 * Answers a Qt view's questions about a cell straight from the grid, turning shown positions into
 * the grid's real column and row numbers first. A single-role request through data runs the same
 * code as a multi-role one, so the two cannot disagree. Changes may nest: a depth counter lets
 * only the outermost pair reset the view, and its end also drops the font cached between cells.
 */
#include "app/grid_table_model.h"

#include <QColor>
#include <optional>

namespace kalo::app {

using gridexport::TAlignment;
using gridexport::TVerticalAlignment;

QColor ToQColor(gridexport::TColor color) {
    // System colours become plain RGB first. Red sits in the lowest byte, so 0x000000FF gives
    // QColor(255, 0, 0).
    const gridexport::TColor rgb = gridexport::ColorToRGB(color);
    return QColor(gridexport::RedOf(rgb), gridexport::GreenOf(rgb), gridexport::BlueOf(rgb));
}

QFont ToQFont(const gridexport::TGridFont& font) {
    QFont result(QString::fromStdU16String(font.Name));
    // A height of -11 gives 11 pixels; 16 at 96 pixels per inch gives 16 * 72 / 96 = 12 points.
    // Zero leaves Qt's default size.
    if (font.Height < 0)
        result.setPixelSize(-font.Height);
    else if (font.Height > 0)
        result.setPointSizeF(font.Height * 72.0 / (font.PixelsPerInch > 0 ? font.PixelsPerInch : 96));
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    result.setStrikeOut(font.StrikeOut);
    return result;
}

TGridTableModel::TGridTableModel(const gridexport::TCellGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), FGrid(grid) {}

void TGridTableModel::BeginChange() {
    // Only the step from 0 to 1 announces the reset; nested calls just count.
    if (FChangeDepth++ == 0) beginResetModel();
}

void TGridTableModel::EndChange() {
    // An end without a begin is ignored, so the depth never goes below zero.
    if (FChangeDepth > 0 && --FChangeDepth == 0) {
        FHasLastFont = false;
        endResetModel();
    }
}

int TGridTableModel::rowCount(const QModelIndex& parent) const {
    // Cells of a table have no children, so a valid parent must give 0.
    return parent.isValid() ? 0 : FGrid.GetRowCount();
}

int TGridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FGrid.GetColCount();
}

const QFont& TGridTableModel::FontOf(const gridexport::TGridFont& font) const {
    // The flag matters at first use, when a font equal to the default-built key would otherwise
    // get an unconverted result. The returned reference holds its value only until a different
    // font is asked for.
    if (!FHasLastFont || !(font == FLastGridFont)) {
        FLastGridFont = font;
        FLastFont = ToQFont(font);
        FHasLastFont = true;
    }
    return FLastFont;
}

QVariant TGridTableModel::data(const QModelIndex& index, int role) const {
    QModelRoleData roleData(role);
    multiData(index, roleData);
    return roleData.data();
}

void TGridTableModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
    // The caller may pass entries still filled from another cell; roles not handled below must
    // come back empty.
    for (QModelRoleData& roleData : roleDataSpan) roleData.clearData();
    // During a change the grid may already be smaller than the view believes.
    if (!index.isValid() || index.row() >= FGrid.GetRowCount() || index.column() >= FGrid.GetColCount()) return;
    const int col = FGrid.RealColumnIndex(index.column());
    const int row = FGrid.RealRowIndex(index.row());
    // A delegate asks for every role of a cell at once: work out the cell's looks once for all.
    std::optional<gridexport::TCellVisuals> visuals;
    const auto looks = [&]() -> const gridexport::TCellVisuals& {
        if (!visuals) visuals = FGrid.GetCellVisuals(col, row, FGrid.IsFixedCell(col, row));
        return *visuals;
    };
    for (QModelRoleData& roleData : roleDataSpan) {
        switch (roleData.role()) {
            case Qt::DisplayRole: {
                const std::u16string text = FGrid.GetCellText(col, row);
                roleData.setData(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
                break;
            }
            case Qt::FontRole: roleData.setData(FontOf(looks().Font)); break;
            case Qt::ForegroundRole: roleData.setData(ToQColor(looks().Font.Color)); break;
            case Qt::BackgroundRole: roleData.setData(ToQColor(looks().Brush)); break;
            case Qt::TextAlignmentRole: {
                Qt::Alignment alignment;
                switch (looks().HAlignment) {
                    case TAlignment::taLeftJustify: alignment = Qt::AlignLeft; break;
                    case TAlignment::taRightJustify: alignment = Qt::AlignRight; break;
                    case TAlignment::taCenter: alignment = Qt::AlignHCenter; break;
                }
                switch (looks().VAlignment) {
                    case TVerticalAlignment::vaTop: alignment |= Qt::AlignTop; break;
                    case TVerticalAlignment::vaCenter: alignment |= Qt::AlignVCenter; break;
                    case TVerticalAlignment::vaBottom: alignment |= Qt::AlignBottom; break;
                }
                // Qt's delegates accept the alignment flags as a plain int for this role.
                roleData.setData(static_cast<int>(alignment));
                break;
            }
            default: break;
        }
    }
}

Qt::ItemFlags TGridTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Shown, never edited; selectable only when the grid shows its selection.
    return FGrid.GetShowSelection() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

}  // namespace kalo::app
