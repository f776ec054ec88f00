#pragma once
// What the grid's in-place edit sees of its grid: the table as shown and the columns as
// the host defined them, the cells it writes, the bound source's items, the totals, the
// formulas, the current cell and the table's widget, the toolbar, and the grid's events
// and errors. The grid implements it; the edit knows nothing else of the grid.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QRect>

#include "column_definition.h"
#include "com/dispatch.h"
#include "com/variant.h"
#include "grid_table.h"

class QWidget;

namespace quillon {

class GridEditHost {
public:
    // ---- The table and its cells ----
    // The table as shown: its bounds, each line's item index and deleted mark, the cells.
    virtual const GridTable& table() const = 0;
    // A column as the host defined it; raises 9 for a column the grid does not have.
    virtual const ColumnDefinition& definition(int col) const = 0;
    // Shows `value` in a cell as it stands (the edit made it from the value it wrote).
    virtual void setCell(int row, int col, Cell value) = 0;
    // Shows a value read from the source in a cell as the binding does; a summed column's
    // total follows.
    virtual void writeCell(int row, int col, com::Variant value) = 0;
    // The key of a list or selection cell, kept aside from the text it shows.
    virtual int32_t cellKey(int row, int col) = 0;
    virtual void setCellKey(int row, int col, int32_t key) = 0;
    // The line's item index (0: a line without an item yet).
    virtual void setItemIndex(int row, int32_t index) = 0;
    // The line shows again what its item holds, and the totals follow; a line without an
    // item shows empty. Raises the first failure of a read after reading every cell.
    virtual void rereadLine(int row) = 0;
    // The line's cells or the totals changed: what now looks otherwise is painted again.
    virtual void cellsChanged(int row) = 0;

    // ---- The bound source ----
    // Whether a source is bound, and whether lines may be added to it.
    virtual bool bound() const = 0;
    virtual bool linesMayBeAdded() const = 0;
    // Its items, read and written by column and item index (raise 91 with no source).
    virtual int32_t itemCount() = 0;
    virtual com::Variant readSource(int col, int32_t index) = 0;
    virtual void writeSource(int col, int32_t index, const com::Variant& value) = 0;

    // ---- Totals and formulas ----
    // The column's total moved by `difference`, without storing it (raises 6 beyond range).
    virtual Amount adjustedTotal(int col, const Amount& difference) const = 0;
    // The column's total moves by `difference`.
    virtual void adjustTotal(int col, const Amount& difference) = 0;
    // A formula's value for an item, its "#column#" marks read from the source.
    virtual com::Variant evaluateFormula(const std::string& formula, int32_t index) = 0;

    // ---- The current cell and the table's widget ----
    virtual int currentRow() const = 0;
    virtual int currentCol() const = 0;
    virtual void setCurrentCell(int row, int col) = 0;
    // Moves on from the current cell as Enter does.
    virtual void enterNavigation() = 0;
    // The widget the editors stand in.
    virtual QWidget& editorParent() = 0;
    // Scrolls the cell into view; gives its rectangle in the editors' parent.
    virtual QRect revealCell(int row, int col) = 0;
    virtual void focusTable() = 0;
    // Off while an editor stands over a cell.
    virtual void setScrollBars(bool on) = 0;

    // ---- The toolbar ----
    // The buttons follow the current cell again, or are all off while an editor is open.
    virtual void updateToolbarState() = 0;
    virtual void disableToolbar() = 0;

    // ---- Events and errors ----
    // Raises one of the grid's events to the host; a sink's error reaches the caller.
    virtual void raiseEvent(com::DispId event, std::vector<com::Variant>& args) = 0;
    // Runs a handler of an editor's event as the grid's own: nothing while the grid is
    // being destroyed, and an error is reported, never thrown through Qt.
    virtual void runGuarded(const std::function<void()>& handler) = 0;
    // Reports the failure of one of the grid's operations to the user.
    virtual void reportError(std::string_view operation, const std::exception& error) = 0;

protected:
    ~GridEditHost() = default;
};

}  // namespace quillon
