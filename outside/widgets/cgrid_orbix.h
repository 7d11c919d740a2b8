#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

class CKeyWatchers;
class CGrid_orbix;
// The name under which the windows' slots take a grid ("...(CGrid*,int,int,int)").
using CGrid = CGrid_orbix;

// Cells of rows against columns, each cell standing for part of a console parameter's
// value. The grid works in one of three ways:
//
// - Bit order (setBitOrder): rows are elements, cell (row, column) is one bit of the
//   row's word. The address names the rows: one block parameter, whose elements the bit
//   order's range counts from the bound element, or a composite whose parts are one list
//   of rows. The bit order ("first,last:b0,b1,...") gives that range and, per column,
//   the bit the column shows.
// - Groups (no bit order, no plain numbers): columns are elements, rows are the bits of
//   each column's word, row 0 being group setGroupIndexStart (1 unless set; group g is
//   bit g - 1). A composite's parts lay out the columns in order, its last part spread
//   evenly over the columns left (four stereo elements over two columns: 0 and 2).
//   Without cell widths and gaps the cells share the grid's own size evenly.
// - Plain numbers (setPlainNumbers): a value per row (the address's elements), whose
//   ball stands in column value - 1 (0: none; removed field ranges have no column and
//   the later fields close up), or, once addresses are appended, a value per column,
//   whose ball stands in the row that means it: row r means r + valueOffset, from the
//   alternative threshold on r + altValueOffset, a swapped row its own value. The
//   grid's own address is then unused; appended addresses past the columns stay unbound.
//
// A click or Space toggles the cell under the cursor; masked (hatched) and disabled
// (grey) cells refuse it. A plain-number click first emits both aboutToChangeValue
// signals with the new value (0 removes the ball); a receiver may cancel it with
// setChangeOperationCancelled(true). setAllChannelsForField, clearRow and clearAll
// change many cells at once. Each is one undo step. Every bit write (click, column,
// setBitParam) passes the write hook, when one is set, and the grid writes the hook's
// answer. With the parameter buffer on, writes are held and shown but not written (and
// make no undo step) until flushParamBuffer; a grid that dies drops them.
//
// Signals carry (column, row): cursorMoved when the cursor moves (pointer or keys),
// kbCursorMoved when an arrow key moved it, patchUpdated(row, column, on) when a write
// of a bit-order grid changed a row's word.
class ORBIX_WIDGETS_EXPORT CGrid_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)

public:
    // The write hook: given the row's parameter, whether the write sets a bit other than
    // bit 0 that was clear, and the word about to be written, answers the word to write.
    // The grid owns it.
    class ORBIX_WIDGETS_EXPORT PreprocessSetBitParam
    {
    public:
        virtual int operator()(int moduleId, int parameter, int index, bool setsOtherBit, int word) = 0;
        virtual ~PreprocessSetBitParam();
    };

    explicit CGrid_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CGrid_orbix() override;

    void setNamedAddress(const QString &address) override;

    // Rows (elements) and columns (bits).
    void setHorCount(int rows);
    int horCount() const { return m_rowCount; }
    void setVerCount(int columns);
    int verCount() const { return m_columnCount; }
    // Comma lists: the width of each column from the first (missing ones 13 pixels), the
    // gap after each column, the gap after each row (missing gaps 2 pixels). Rows are 13
    // pixels high. A list that does not read is refused and the old one kept.
    void setCellWidths(const QString &widths);
    void setGridWidths(const QString &gaps);
    void setGridHeights(const QString &gaps);
    // "(first column, first row, columns, rows);(...)": cells that cannot be changed.
    void setDisabledRects(const QString &rects);
    void setCursorThickness(int pixels);
    // Drawn in every set cell.
    void setBallImg(const QPixmap &ball);
    QPixmap ballImg() const { return m_ball; }
    // 0: rows run down, columns across; 1: rows run across, columns down.
    void setOrientation(int orientation);
    int orientation() const { return m_orientation; }
    // "first,last:b0,b1,...": refused (old order kept) when it does not read.
    void setBitOrder(const QString &order);
    QString bitOrder() const { return m_bitOrderText; }

    // Plain numbers instead of bits (see above).
    void setPlainNumbers(bool on);
    bool plainNumbers() const { return m_plainNumbers; }
    // Group grids: the group of row 0, from 1.
    void setGroupIndexStart(int group);
    int groupIndexStart() const { return m_groupStart; }
    // Plain numbers: one more column, the parameter's element, and the values its rows mean.
    // A parameter the model does not have makes an inert column, never written.
    void appendAddress(int moduleId, int parameter, int element, int valueOffset, int altValueOffset);
    int appendedAddressCount() const { return int(m_appended.size()); }
    // Rows from row on mean row + altValueOffset; negative: none.
    void setAltChannelThreshold(int row);
    // Row row1 means value1 and row2 value2, whatever the offsets say.
    void swapChannels(int row1, int value1, int row2, int value2);
    // Plain numbers by row: fields first to last (value - 1) have no column.
    void removeFieldRange(int first, int last);
    // "(first column, first row, columns, rows);(...)" like the disabled rectangles;
    // drawn hatched.
    void setMaskedRects(const QString &rects);
    void clearMaskedRects(bool repaint);
    // Plain numbers: a per-row grid's row index value (0 none); a per-column grid's row of
    // column index's ball, or -1. Other grids: the word of line index. -1 for an index
    // without parameter.
    int getValue(int index, bool alternative) const;
    // Called by a receiver of aboutToChangeValue: true keeps the click from writing.
    void setChangeOperationCancelled(bool cancelled);

    // Sets or clears column in every enabled row: one undo step.
    void setAllChannelsForField(int column, bool on);
    // Every cell of row, or of the whole grid, off: one undo step. Masks and disabled
    // rectangles only refuse clicks; these clear what the grid shows.
    void clearRow(int row);
    void clearAll();
    // The word of the row bound to the parameter, held changes included; without such a
    // row, the model's value (0 without model).
    int getBitParam(int moduleId, int parameter, int index) const;
    // Writes word (through the hook) to the row bound to the parameter, held while the
    // buffer is on. E_INVALIDARG when no row is bound to it.
    HRESULT setBitParam(int moduleId, int parameter, int index, int word);
    // The cell's bit as shown (held changes included); 0 and *ok false for a cell without
    // parameter or bit.
    int valueAt(int row, int column, bool *ok = nullptr) const;

    void setUseParamBuffer(bool use);
    bool useParamBuffer() const { return m_useBuffer; }
    bool hasHeldWrites() const { return !m_held.isEmpty(); }
    // Writes every held word, without undo, and empties the buffer.
    HRESULT flushParamBuffer();
    // Taken over; null removes the hook.
    void setPreprocessSetBitParam(PreprocessSetBitParam *hook);

    // Console changes repaint the grid by themselves only while this is on.
    void setAutoUpdates(bool on);
    bool autoUpdates() const { return m_autoUpdates; }
    // Drops the drawn background; the next paint draws it anew.
    void clearBG();

    // The pixel rectangle of the cell at index (column, row); empty outside the grid.
    QRect index2PixelRect(const QPoint &index) const;
    void index2PixelRect(const QPoint &index, QRect &rect) const;
    // The cell (column, row) at a pixel, or (-1, -1).
    QPoint pixel2Index(const QPoint &pixel) const;
    QPoint cursor() const { return m_cursor; }

    // The parameter of a line (a row; a column of a group grid or of appended
    // addresses), from the binding; false for a line without one.
    bool rowKey(int line, TParameterKey *key) const;
    // The cell stands for a value the grid can write and neither mask nor disabled
    // rectangle covers it.
    bool isCellEnabled(int row, int column) const;
    bool isCellMasked(int row, int column) const;

    void writeUndo(QDataStream &stream) const override;
    // A composite address binds the grid to all its rows.
    bool takesAllRows() const override { return true; }

    QSize sizeHint() const override;

signals:
    void cursorMoved(int column, int row);
    void kbCursorMoved(int column, int row);
    void patchUpdated(int row, int column, bool on);
    // Before a click writes a plain number; value 0 removes the ball.
    void aboutToChangeValue(CGrid *grid, int row, int column);
    void aboutToChangeValue(CGrid *grid, int row, int column, int value);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class CKeyWatchers;

    struct Span
    {
        int start;
        int size;
    };
    enum class Kind { Bits, Groups, NumberRows, NumberColumns };
    struct Appended
    {
        TParameterKey key;
        int valueOffset;
        int altValueOffset;
    };

    Kind kind() const;
    bool bitKind() const { return kind() == Kind::Bits || kind() == Kind::Groups; }
    // The line (row or column) whose parameter holds the cell.
    int lineOf(int row, int column) const;
    // The bit a cell is in a bit or group grid, or the value a number cell means; -1 for
    // a cell that stands for nothing.
    int cellMeaning(int row, int column) const;
    bool cellOn(int row, int column) const;
    // word (the cell's line's) with the cell set or cleared.
    int wordWithCell(int word, int row, int column, bool on) const;
    // Where a number grid shows line's value: the cell, or (-1, -1).
    QPoint numberCell(int line, int value) const;
    int rowValue(int row, int line) const;
    int lineCount() const;
    bool inRects(const QList<QRect> &rects, int row, int column) const;
    void toggleCell(int row, int column);
    // Turns the cells (column, row) off, as one undo step.
    void clearCells(const QList<QPoint> &cells);

    int wordAt(int row) const;
    // Writes lines' new words (line -> word, bit words before the hook) as one change.
    void writeWords(const QList<QPair<int, int>> &words, int column, bool recordUndo);
    void layoutAxes();
    void laySpans() const;
    void ensureSpans() const;
    bool fitsColumns() const;
    bool fitsRows() const;
    QRect cellRect(int row, int column) const;
    void moveCursor(const QPoint &cell, bool byKeys);
    void rebuildRows();
    void dropRows();
    bool rowsCurrent() const;

    int m_rowCount = 0;
    int m_columnCount = 0;
    QList<int> m_cellWidths;
    QList<int> m_columnGaps;
    QList<int> m_rowGaps;
    QList<QRect> m_disabled;
    QList<QRect> m_masked;
    bool m_plainNumbers = false;
    int m_groupStart = 1;
    std::vector<Appended> m_appended;
    int m_altThreshold = -1;
    QList<QPair<int, int>> m_swaps;
    QList<QPair<int, int>> m_removedFields;
    bool m_changeCancelled = false;
    int m_cursorThickness = 1;
    QPixmap m_ball;
    int m_orientation = 0;
    QString m_bitOrderText;
    int m_firstElement = 0;
    int m_lastElement = -1;
    QList<int> m_bits;
    // Laid out from the settings, or from the size for a group grid that fits it.
    mutable std::vector<Span> m_columns;
    mutable std::vector<Span> m_rows;
    mutable QSize m_spansSize;

    bool m_useBuffer = false;
    QHash<int, int> m_held;
    std::unique_ptr<PreprocessSetBitParam> m_hook;
    bool m_autoUpdates = false;
    QPixmap m_background;
    QPoint m_cursor{0, 0};

    // The rows as last bound, and what they were built from.
    std::vector<TParameterKey> m_rowKeys;
    std::vector<bool> m_rowValid;
    QHash<quint64, int> m_rowOfKey;
    std::unique_ptr<CKeyWatchers> m_watchers;
    IMemAPI *m_rowsModel = nullptr;
    TParameterKey m_rowsPrimary;
    bool m_building = false;
};
