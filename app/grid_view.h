#pragma once
// The window's grid: a table view over a grid model, with the grid's sizes, line colour and
// selection setting, no headers (the grid's fixed cells are ordinary model cells) and no editor.
// Writes to the grid model go between BeginUpdate and EndUpdate; the view then catches up once.

#include <QTableView>
#include <memory>

#include "app/grid_table_model.h"

namespace kalo::app {

class TGridView : public QTableView {
public:
    TGridView(gridexport::TCellGrid& grid, QWidget* parent = nullptr);
    ~TGridView() override;

    gridexport::TCellGrid& GetGrid() { return FGrid; }
    const gridexport::TCellGrid& GetGrid() const { return FGrid; }
    TGridTableModel& GetModel() { return *FModel; }

    void BeginUpdate();
    // Resets the view to the grid's new content, sizes and settings.
    void EndUpdate();

private:
    void ApplyGridSettings();

    gridexport::TCellGrid& FGrid;
    TGridTableModel* FModel;  // owned as a Qt child
};

// Runs BeginUpdate / EndUpdate around a scope, also when the scope ends with an error.
class TGridUpdate {
public:
    explicit TGridUpdate(TGridView& view) : FView(view) { FView.BeginUpdate(); }
    ~TGridUpdate() { FView.EndUpdate(); }
    TGridUpdate(const TGridUpdate&) = delete;
    TGridUpdate& operator=(const TGridUpdate&) = delete;

private:
    TGridView& FView;
};

}  // namespace kalo::app
