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

// Rows of console elements against columns of bits: cell (row, column) is one bit of the
// row's parameter word. The address names the rows: one block parameter, whose elements
// the bit order's range counts from the bound element, or a composite whose parts are
// one list of rows. The bit order ("first,last:b0,b1,...") gives that range and, per
// column, the bit the column shows.
//
// A click or Space toggles the cell under the cursor; setAllChannelsForField sets or
// clears a column in every enabled row. Each is one undo step. Every bit write (click,
// column, setBitParam) passes the write hook, when one is set, and the grid writes the
// hook's answer. With the parameter buffer on, writes are held and shown but not written
// (and make no undo step) until flushParamBuffer; a grid that dies drops them.
//
// Signals carry (column, row): cursorMoved when the cursor moves (pointer or keys),
// kbCursorMoved when an arrow key moved it, patchUpdated(row, column, on) when a write
// of the grid changed a row's word.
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
    // 0: rows run down, columns across; 1: rows run across, columns down.
    void setOrientation(int orientation);
    int orientation() const { return m_orientation; }
    // "first,last:b0,b1,...": refused (old order kept) when it does not read.
    void setBitOrder(const QString &order);
    QString bitOrder() const { return m_bitOrderText; }

    // Sets or clears column in every enabled row: one undo step.
    void setAllChannelsForField(int column, bool on);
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

    // The parameter of a row, from the binding; false for a row without one.
    bool rowKey(int row, TParameterKey *key) const;
    bool isCellEnabled(int row, int column) const;

    void writeUndo(QDataStream &stream) const override;
    // A composite address binds the grid to all its rows.
    bool takesAllRows() const override { return true; }

    QSize sizeHint() const override;

signals:
    void cursorMoved(int column, int row);
    void kbCursorMoved(int column, int row);
    void patchUpdated(int row, int column, bool on);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class CKeyWatchers;

    struct Span
    {
        int start;
        int size;
    };

    int wordAt(int row) const;
    // Writes rows' new words (row -> word, each before the hook) as one change.
    void writeWords(const QList<QPair<int, int>> &words, int column, bool recordUndo);
    void layoutAxes();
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
    int m_cursorThickness = 1;
    QPixmap m_ball;
    int m_orientation = 0;
    QString m_bitOrderText;
    int m_firstElement = 0;
    int m_lastElement = -1;
    QList<int> m_bits;
    std::vector<Span> m_columns;
    std::vector<Span> m_rows;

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
