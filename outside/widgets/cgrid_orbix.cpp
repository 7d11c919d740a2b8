/*
 * Shows integer words of a memory model as a grid of cells and turns clicks, keys and calls into
 * writes of those words. kind() decides whether a row or a column carries a word (a "line") and
 * whether its cells are bits or possible values. Setters store the mapping, drop the cached
 * background and, where the lines may differ, call rebuildRows(), which resolves addresses to keys
 * and has them watched. Painting and queries read through wordAt(), which puts words held in the
 * buffer before the model's. Edits meet in writeWords(), which either holds them until
 * flushParamBuffer() or sends them at once, with an undo record where asked.
 */
#include "cgrid_orbix.h"

#include "controlpainting.h"
#include "keywatchers.h"

#include <consolecatalogue.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <parameteraddress.h>
#include <undorecord.h>

#include <QDataStream>
#include <QIODevice>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

Q_LOGGING_CATEGORY(lcGrid, "orbix.widgets.grid")

namespace {

constexpr int kDefaultCell = 13;
constexpr int kDefaultGap = 2;
// Bounds that keep a bad settings string from making a grid of absurd size.
constexpr int kMaxCount = 4096;
constexpr int kMaxPixels = 1024;
// Bit 31 is left out so that 1 << bit stays a positive int and a right shift of the word brings in
// no sign.
constexpr int kHighestBit = 30;
// No plain value the console holds comes near; keeps a field range's arithmetic small.
constexpr int kMaxSource = 0xFFFF;

// Packs a key into one hash value, 16 bits for each part: module 1, parameter 2, index 3 gives
// 0x100020003. Parts have to fit 16 bits to stay distinct, since the casts drop anything above.
quint64 keyCode(const TParameterKey &key)
{
    return (quint64(quint16(key.moduleId)) << 32) | (quint64(quint16(key.parameter)) << 16) | quint16(key.index);
}

// A comma list of numbers from 0 to limit, or false.
bool readNumbers(const QString &text, int limit, QList<int> *numbers)
{
    // Collected apart from the caller's list, so that one bad part leaves the earlier numbers
    // untouched. Empty parts are skipped, so "5,,7" reads as 5 and 7.
    QList<int> read;
    for (const QString &part : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > limit || read.size() >= kMaxCount)
            return false;
        read.append(n);
    }
    *numbers = read;
    return true;
}

// "(first column, first row, columns, rows);(...)", or false.
bool readRects(const QString &text, QList<QRect> *rects)
{
    // Four digits at most for each number, so toInt() cannot overflow.
    static const QRegularExpression one(
        QStringLiteral("^\\(\\s*(\\d{1,4})\\s*,\\s*(\\d{1,4})\\s*,\\s*(\\d{1,4})\\s*,\\s*(\\d{1,4})\\s*\\)$"));
    QList<QRect> read;
    for (const QString &part : text.split(';', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = one.match(part.trimmed());
        if (!match.hasMatch() || read.size() >= kMaxCount)
            return false;
        // x counts columns and y rows: "(2,0,3,1)" covers columns 2 to 4 of row 0. A width or
        // height of 0 covers no cell.
        read.append(QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                          match.captured(4).toInt()));
    }
    *rects = read;
    return true;
}

} // namespace

CGrid_orbix::PreprocessSetBitParam::~PreprocessSetBitParam() = default;

CGrid_orbix::CGrid_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
    , m_watchers(std::make_unique<CKeyWatchers>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would come only while a button is down and the cursor could
    // not follow the pointer.
    setMouseTracking(true);
    layoutAxes();
}

CGrid_orbix::~CGrid_orbix()
{
    // No report may reach the grid while its members go; held writes are dropped.
    dropRows();
    unbind();
}

void CGrid_orbix::setNamedAddress(const QString &address)
{
    // The lines go before the new address is bound, and held words go with them: they are kept by
    // line number and would otherwise be written to the new address's parameters. dropRows() also
    // forgets the model, so with a model bound the next showValue() finds the lines out of date
    // and builds them.
    dropRows();
    m_held.clear();
    TBoundWidget_orbix::setNamedAddress(address);
    update();
}

void CGrid_orbix::setHorCount(int rows)
{
    m_rowCount = std::clamp(rows, 0, kMaxCount);
    // Pulls the cursor back into a shrunken grid: row 7 becomes row 3 when 4 rows are left. With
    // no rows it rests at 0, never at -1.
    m_cursor.setY(std::min(m_cursor.y(), std::max(0, m_rowCount - 1)));
    layoutAxes();
    rebuildRows();
}

void CGrid_orbix::setVerCount(int columns)
{
    m_columnCount = std::clamp(columns, 0, kMaxCount);
    m_cursor.setX(std::min(m_cursor.x(), std::max(0, m_columnCount - 1)));
    layoutAxes();
    rebuildRows();
}

void CGrid_orbix::setCellWidths(const QString &widths)
{
    // A refused list leaves the previous widths in force, because readNumbers() stores its result
    // only on success.
    if (!readNumbers(widths, kMaxPixels, &m_cellWidths))
        qCWarning(lcGrid).noquote() << "cell widths refused:" << widths;
    layoutAxes();
}

void CGrid_orbix::setGridWidths(const QString &gaps)
{
    if (!readNumbers(gaps, kMaxPixels, &m_columnGaps))
        qCWarning(lcGrid).noquote() << "grid widths refused:" << gaps;
    layoutAxes();
}

void CGrid_orbix::setGridHeights(const QString &gaps)
{
    if (!readNumbers(gaps, kMaxPixels, &m_rowGaps))
        qCWarning(lcGrid).noquote() << "grid heights refused:" << gaps;
    layoutAxes();
}

void CGrid_orbix::setDisabledRects(const QString &rects)
{
    if (!readRects(rects, &m_disabled))
        qCWarning(lcGrid).noquote() << "disabled rectangles refused:" << rects;
    // Which cells are enabled is painted into the cached background, so a new list has to drop it.
    clearBG();
}

void CGrid_orbix::setMaskedRects(const QString &rects)
{
    if (!readRects(rects, &m_masked))
        qCWarning(lcGrid).noquote() << "masked rectangles refused:" << rects;
    clearBG();
}

void CGrid_orbix::clearMaskedRects(bool repaint)
{
    m_masked.clear();
    // Dropped even without a repaint, so that the next paint, whatever causes it, no longer shows
    // the old mask.
    m_background = QPixmap();
    if (repaint)
        update();
}

void CGrid_orbix::setCursorThickness(int pixels)
{
    m_cursorThickness = std::clamp(pixels, 1, 16);
    update();
}

void CGrid_orbix::setBallImg(const QPixmap &ball)
{
    m_ball = ball;
    update();
}

void CGrid_orbix::setOrientation(int orientation)
{
    m_orientation = orientation == 1 ? 1 : 0;
    layoutAxes();
}

// Takes "first,last:bits". "0,7:3,2,1,0" picks elements 0 to 7 for the lines and shows bit 3 in
// column 0 and bit 0 in column 3. The range must not run backwards and each bit must be 0 to 30.
void CGrid_orbix::setBitOrder(const QString &order)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,4})\\s*,\\s*(\\d{1,4})\\s*:(.*)$"));
    const QRegularExpressionMatch match = form.match(order);
    QList<int> bits;
    const bool ok = match.hasMatch() && match.captured(1).toInt() <= match.captured(2).toInt()
        && readNumbers(match.captured(3), kHighestBit, &bits);
    if (!ok) {
        qCWarning(lcGrid).noquote() << "bit order refused:" << order;
        return;
    }
    // The stored text is also the switch: once it is not empty, kind() gives Bits in place of
    // Groups, unless plain numbers are on.
    m_bitOrderText = order;
    m_firstElement = match.captured(1).toInt();
    m_lastElement = match.captured(2).toInt();
    m_bits = bits;
    layoutAxes();
    rebuildRows();
}

void CGrid_orbix::setPlainNumbers(bool on)
{
    m_plainNumbers = on;
    layoutAxes();
    rebuildRows();
}

void CGrid_orbix::setGroupIndexStart(int group)
{
    // Groups count from 1: group 1 puts bit 0 in the first row. The highest start, 31, leaves bit
    // 30 in the first row and no bit for the rows below.
    m_groupStart = std::clamp(group, 1, kHighestBit + 1);
    clearBG();
}

void CGrid_orbix::appendAddress(int moduleId, int parameter, int element, int valueOffset, int altValueOffset)
{
    if (m_appended.size() >= std::size_t(kMaxCount))
        return;
    // Asked before the push, which can itself turn the grid from NumberRows to NumberColumns. The
    // first address therefore takes the full rebuild, and later ones can be added alone.
    const bool extends = kind() == Kind::NumberColumns && rowsCurrent();
    m_appended.push_back({{moduleId, parameter, element}, valueOffset, altValueOffset});
    // Addresses given before setPlainNumbers(true) are only stored; that call builds the lines
    // from them.
    if (!m_plainNumbers)
        return;
    if (!extends) {
        rebuildRows();
        return;
    }
    // One column more on a grid already bound: watch it alone rather than every column again.
    const int line = int(m_appended.size()) - 1;
    // An address past the last column stays in the list and gets its line when setVerCount() makes
    // room for it.
    if (line >= m_columnCount)
        return;
    const TParameterKey key = m_appended.back().key;
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(key.moduleId);
    const bool known = block && CConsoleCatalogue_orbix::parameter(*block, key.parameter) && key.index >= 0
        && key.index < block->elementCount;
    // An unknown address still takes a place, as an invalid line, so that line numbers keep
    // matching positions in m_appended.
    m_rowKeys.push_back(known ? key : TParameterKey{});
    m_rowValid.push_back(known);
    if (known) {
        m_rowOfKey.insert(keyCode(key), line);
        m_watchers->add(this, this, key);
    }
    clearBG();
}

void CGrid_orbix::setAltChannelThreshold(int row)
{
    // -1 turns the second offset off; 0 is a real threshold and applies it to every row.
    m_altThreshold = row < 0 ? -1 : row;
    clearBG();
}

void CGrid_orbix::swapChannels(int row1, int value1, int row2, int value2)
{
    for (const QPair<int, int> &swap : {QPair<int, int>(row1, value1), QPair<int, int>(row2, value2)}) {
        // An older entry for the same row is removed first, so a row has one entry at most and the
        // first match in rowValue() is the current one. If both pairs name the same row, the
        // second wins.
        m_swaps.removeIf([&](const QPair<int, int> &old) { return old.first == swap.first; });
        m_swaps.append(swap);
    }
    clearBG();
}

// Takes out fields first to last, both included and counted from 0, where a field is a value less
// 1. The remaining fields close up over the columns.
void CGrid_orbix::removeFieldRange(int first, int last)
{
    if (first < 0 || last < first || last > kMaxSource) {
        qCWarning(lcGrid) << "field range refused:" << first << last;
        return;
    }
    // Kept sorted and apart, so that fields and columns convert in one pass.
    QList<QPair<int, int>> ranges = m_removedFields;
    ranges.append({first, last});
    std::sort(ranges.begin(), ranges.end());
    m_removedFields.clear();
    for (const QPair<int, int> &range : std::as_const(ranges)) {
        // Ranges that overlap or merely touch are joined: 3-5 and 6-8 become 3-8, because 6 <= 5 +
        // 1. Larger gaps keep the ranges separate.
        if (!m_removedFields.isEmpty() && range.first <= m_removedFields.last().second + 1)
            m_removedFields.last().second = std::max(m_removedFields.last().second, range.second);
        else
            m_removedFields.append(range);
    }
    clearBG();
}

void CGrid_orbix::setChangeOperationCancelled(bool cancelled)
{
    // Meant for a receiver of aboutToChangeValue(): toggleCell() resets the flag just before the
    // signals and reads it just after, so setting it at another time has no effect.
    m_changeCancelled = cancelled;
}

void CGrid_orbix::setUseParamBuffer(bool use)
{
    m_useBuffer = use;
    // Switching the buffer off throws the held words away. A caller who wants them written has to
    // call flushParamBuffer() first.
    if (!use && !m_held.isEmpty()) {
        m_held.clear();
        update();
    }
}

void CGrid_orbix::setPreprocessSetBitParam(PreprocessSetBitParam *hook)
{
    // The grid owns the hook and deletes the one it replaces. Passing the current hook again must
    // do nothing, as reset() would delete the very object it goes on pointing to.
    if (hook != m_hook.get())
        m_hook.reset(hook);
}

void CGrid_orbix::setAutoUpdates(bool on)
{
    m_autoUpdates = on;
    // Catches up with reports that came while updates were off, since showValue() asked for no
    // repaint then.
    if (on)
        update();
}

void CGrid_orbix::clearBG()
{
    // A null pixmap cannot match the widget's size, which makes paintEvent() draw the background
    // again.
    m_background = QPixmap();
    update();
}

// --- geometry ----------------------------------------------------------------------------

void CGrid_orbix::layoutAxes()
{
    laySpans();
    updateGeometry();
    clearBG();
}

// Fills m_columns and m_rows with a start and a size for each column and row, starts ascending, as
// the search in pixel2Index() needs. It can run from const readers through ensureSpans(), so it
// asks for no repaint itself.
void CGrid_orbix::laySpans() const
{
    // Sizes and gaps may be shorter than the count; the rest use 13 and 2. Widths "20,30" for
    // three columns without gaps given put them at 0, 22 and 54, the last 13 wide.
    const auto lay = [](int count, const QList<int> &sizes, int defaultSize, const QList<int> &gaps) {
        std::vector<Span> spans;
        spans.reserve(std::size_t(count));
        int at = 0;
        for (int i = 0; i < count; ++i) {
            const int size = i < sizes.size() ? sizes[i] : defaultSize;
            spans.push_back({at, size});
            at += size + (i < gaps.size() ? gaps[i] : kDefaultGap);
        }
        return spans;
    };
    // A group grid given no sizes shares its own extent evenly (the forms size it to
    // line up with the pictures around it).
    const auto spread = [](int count, int extent) {
        std::vector<Span> spans;
        spans.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            // Each end is computed like the next start, so rounding never adds up: 100 pixels for
            // 3 columns give starts 0, 33, 66 and sizes 31, 31, 32. The 64-bit product keeps large
            // extents from overflowing.
            const int start = int(qint64(i) * extent / count);
            const int end = int(qint64(i + 1) * extent / count);
            // The gap comes out of the cell's share; a share too small for it still leaves one
            // pixel.
            spans.push_back({start, std::max(1, end - start - kDefaultGap)});
        }
        return spans;
    };
    // In orientation 1 the columns run down the screen, so they share out the widget's height and
    // the rows its width.
    const QSize extent = m_orientation == 0 ? size() : size().transposed();
    m_spansSize = size();
    if (fitsColumns())
        m_columns = spread(m_columnCount, extent.width());
    else
        m_columns = lay(m_columnCount, m_cellWidths, kDefaultCell, m_columnGaps);
    if (fitsRows())
        m_rows = spread(m_rowCount, extent.height());
    else
        m_rows = lay(m_rowCount, {}, kDefaultCell, m_rowGaps);
}

bool CGrid_orbix::fitsColumns() const
{
    // An explicit size is needed here: before the widget has one, size() says nothing about the
    // room the cells should fill, and the default cells are used.
    return kind() == Kind::Groups && m_cellWidths.isEmpty() && m_columnGaps.isEmpty() && testAttribute(Qt::WA_Resized);
}

bool CGrid_orbix::fitsRows() const
{
    return kind() == Kind::Groups && m_rowGaps.isEmpty() && testAttribute(Qt::WA_Resized);
}

void CGrid_orbix::ensureSpans() const
{
    // A hidden widget's resize event waits for its showing; the cells follow at once.
    if ((fitsColumns() || fitsRows()) && m_spansSize != size())
        laySpans();
}

void CGrid_orbix::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only spread cells depend on the widget's size; a fixed layout keeps its spans and needs no
    // new layout here.
    if (fitsColumns() || fitsRows())
        layoutAxes();
}

QRect CGrid_orbix::cellRect(int row, int column) const
{
    ensureSpans();
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= int(m_columns.size()))
        return QRect();
    const Span &r = m_rows[std::size_t(row)];
    const Span &c = m_columns[std::size_t(column)];
    // Orientation 1 swaps the axes here and in pixel2Index(); both must agree, or clicks would
    // land on other cells than those drawn.
    return m_orientation == 0 ? QRect(c.start, r.start, c.size, r.size) : QRect(r.start, c.start, r.size, c.size);
}

QRect CGrid_orbix::index2PixelRect(const QPoint &index) const
{
    return cellRect(index.y(), index.x());
}

void CGrid_orbix::index2PixelRect(const QPoint &index, QRect &rect) const
{
    rect = index2PixelRect(index);
}

QPoint CGrid_orbix::pixel2Index(const QPoint &pixel) const
{
    ensureSpans();
    const auto find = [](const std::vector<Span> &spans, int at) {
        // Finds the first span starting after the pixel and steps back one. With default cells at
        // 0 and 15, pixel 13 leads back to the first, which ends before 13, so a pixel in a gap
        // gives -1.
        auto it = std::upper_bound(spans.begin(), spans.end(), at,
                                   [](int value, const Span &span) { return value < span.start; });
        if (it == spans.begin())
            return -1;
        --it;
        return at < it->start + it->size ? int(it - spans.begin()) : -1;
    };
    const int along = m_orientation == 0 ? pixel.y() : pixel.x();
    const int across = m_orientation == 0 ? pixel.x() : pixel.y();
    const int row = find(m_rows, along);
    const int column = find(m_columns, across);
    if (row < 0 || column < 0)
        return QPoint(-1, -1);
    // Indices travel as points with the column in x and the row in y, while most methods take the
    // row first.
    return QPoint(column, row);
}

QSize CGrid_orbix::sizeHint() const
{
    ensureSpans();
    // The end of the last span, without a gap after it: three default columns make 13 * 3 + 2 * 2
    // = 43 pixels.
    const auto extent = [](const std::vector<Span> &spans) {
        return spans.empty() ? 0 : spans.back().start + spans.back().size;
    };
    const QSize size(extent(m_columns), extent(m_rows));
    return m_orientation == 0 ? size : size.transposed();
}

// --- cells ---------------------------------------------------------------------------------

CGrid_orbix::Kind CGrid_orbix::kind() const
{
    // Plain numbers win over a bit order. Bits has a word for each row with bits as columns, and
    // Groups a word for each column with bits as rows. NumberRows shows a row's value as one
    // column, and NumberColumns a column's value as one row.
    if (m_plainNumbers)
        return m_appended.empty() ? Kind::NumberRows : Kind::NumberColumns;
    return m_bitOrderText.isEmpty() ? Kind::Groups : Kind::Bits;
}

// A line is one word of the model. m_rowKeys, m_rowValid and m_held are indexed by line, which is
// a column in Groups and NumberColumns, whatever their names say.
int CGrid_orbix::lineCount() const
{
    return kind() == Kind::Groups || kind() == Kind::NumberColumns ? m_columnCount : m_rowCount;
}

int CGrid_orbix::lineOf(int row, int column) const
{
    return kind() == Kind::Groups || kind() == Kind::NumberColumns ? column : row;
}

int CGrid_orbix::rowValue(int row, int line) const
{
    // A swapped row has its fixed value in all columns, before any offset is looked at.
    for (const QPair<int, int> &swap : m_swaps) {
        if (swap.first == row)
            return swap.second;
    }
    if (line < 0 || line >= int(m_appended.size()))
        return -1;
    const Appended &column = m_appended[std::size_t(line)];
    // With offset 1, second offset 11 and threshold 10, row 9 stands for value 10 and row 10 for
    // value 21.
    return row + (m_altThreshold >= 0 && row >= m_altThreshold ? column.altValueOffset : column.valueOffset);
}

// Gives the bit number of a cell in the bit kinds and its value in the number kinds, or -1 where
// the cell stands for nothing. numberCell() is the way back for numbers and must change together
// with it.
int CGrid_orbix::cellMeaning(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columnCount)
        return -1;
    switch (kind()) {
    case Kind::Bits:
        return column < m_bits.size() ? m_bits[column] : -1;
    case Kind::Groups: {
        const int bit = m_groupStart - 1 + row;
        return bit <= kHighestBit ? bit : -1;
    }
    case Kind::NumberRows: {
        // Columns skip the removed fields; a value is its field + 1.
        int field = column;
        // With fields 2-4 removed, column 1 stays field 1 and column 2 becomes field 5, value 6.
        // The ranges must be in ascending order, because each shift decides whether the next range
        // is reached.
        for (const QPair<int, int> &range : m_removedFields) {
            if (field >= range.first)
                field += range.second - range.first + 1;
        }
        return field + 1;
    }
    case Kind::NumberColumns: {
        const int value = rowValue(row, column);
        return value > 0 ? value : -1;
    }
    }
    return -1;
}

QPoint CGrid_orbix::numberCell(int line, int value) const
{
    // Zero means that no cell of the line is chosen, so it has no place in the grid.
    if (value <= 0)
        return QPoint(-1, -1);
    if (kind() == Kind::NumberRows) {
        int column = value - 1;
        // Undoes the shift of cellMeaning(): with fields 2-4 removed, value 6 is field 5 and lands
        // in column 5 - 3 = 2, while value 4 is a removed field and has no cell. The comparison
        // uses the field, not the shrinking column, as the ranges are in field numbers.
        for (const QPair<int, int> &range : m_removedFields) {
            if (value - 1 > range.second)
                column -= range.second - range.first + 1;
            else if (value - 1 >= range.first)
                return QPoint(-1, -1);
        }
        return column < m_columnCount ? QPoint(column, line) : QPoint(-1, -1);
    }
    // Searched row by row, since swaps and the second offset leave no formula to invert. If two
    // rows stand for the same value, the upper one is taken.
    for (int row = 0; row < m_rowCount; ++row) {
        if (rowValue(row, line) == value)
            return QPoint(line, row);
    }
    return QPoint(-1, -1);
}

bool CGrid_orbix::cellOn(int row, int column) const
{
    const int meaning = cellMeaning(row, column);
    const int line = lineOf(row, column);
    if (meaning < 0 || !rowKey(line, nullptr))
        return false;
    const int word = wordAt(line);
    // A bit cell looks at its own bit; a number cell is on only when the whole word equals its
    // value.
    return bitKind() ? (word >> meaning) & 1 : word == meaning;
}

int CGrid_orbix::wordWithCell(int word, int row, int column, bool on) const
{
    const int meaning = cellMeaning(row, column);
    if (meaning < 0)
        return word;
    if (bitKind())
        return on ? word | (1 << meaning) : word & ~(1 << meaning);
    // Switching a number cell off clears the word only if that cell was the one on: word 5 stays 5
    // when the cell for 3 is switched off.
    return on ? meaning : (word == meaning ? 0 : word);
}

bool CGrid_orbix::inRects(const QList<QRect> &rects, int row, int column) const
{
    for (const QRect &rect : rects) {
        if (rect.contains(column, row))
            return true;
    }
    return false;
}

// Gates toggleCell() and setAllChannelsForField() and picks the shade in the background. A cell
// needs a valid line, a meaning, and a place outside both rectangle lists.
bool CGrid_orbix::isCellEnabled(int row, int column) const
{
    return rowKey(lineOf(row, column), nullptr) && cellMeaning(row, column) >= 0 && !inRects(m_disabled, row, column)
        && !inRects(m_masked, row, column);
}

bool CGrid_orbix::isCellMasked(int row, int column) const
{
    return inRects(m_masked, row, column);
}

// --- lines ---------------------------------------------------------------------------------

bool CGrid_orbix::rowKey(int line, TParameterKey *key) const
{
    // The list may be shorter than the grid, so a line past its end counts as invalid too. Callers
    // pass a null key to ask only whether the line exists; on false the key is left alone.
    if (line < 0 || line >= int(m_rowKeys.size()) || !m_rowValid[std::size_t(line)])
        return false;
    if (key)
        *key = m_rowKeys[std::size_t(line)];
    return true;
}

bool CGrid_orbix::rowsCurrent() const
{
    // The lines hold only while the model, the grid's own key and the watchers' binding are all
    // those of the last build.
    return m_rowsModel == memAPI() && m_rowsPrimary == parameterKey() && m_watchers->boundTo(m_rowsModel);
}

void CGrid_orbix::dropRows()
{
    // Watching stops before the lists are emptied, so no report can meet half of them. m_held is
    // left alone: a rebuild keeps unsent words under their line numbers.
    m_watchers->clear();
    m_rowKeys.clear();
    m_rowValid.clear();
    m_rowOfKey.clear();
    m_rowsModel = nullptr;
}

void CGrid_orbix::rebuildRows()
{
    IMemAPI *model = memAPI();
    const Kind gridKind = kind();
    // Returning here leaves the existing lines as they are. NumberColumns can go on without an
    // address of the grid's own, as its columns bring theirs.
    if (m_building || !model || (gridKind != Kind::NumberColumns && !hasAddress()))
        return;
    m_building = true;
    dropRows();
    m_rowsModel = model;
    m_rowsPrimary = parameterKey();
    const int lines = lineCount();

    std::vector<TParameterKey> list;
    std::vector<bool> valid;
    if (gridKind == Kind::NumberColumns) {
        // The appended addresses are the columns; the grid's own address has no part.
        const CConsoleCatalogue_orbix &catalogue = CConsoleCatalogue_orbix::instance();
        for (std::size_t i = 0; i < m_appended.size() && int(i) < lines; ++i) {
            const TParameterKey &key = m_appended[i].key;
            const TCatalogueBlock *block = catalogue.block(key.moduleId);
            const bool known = block && CConsoleCatalogue_orbix::parameter(*block, key.parameter) && key.index >= 0
                && key.index < block->elementCount;
            list.push_back(known ? key : TParameterKey{});
            valid.push_back(known);
        }
    } else {
        // A composite is laid out from its blocks' own elements, as the model binds it; a
        // single address from the element it was bound with, found where it landed.
        const QString address = namedAddress();
        const QString code = address.left(2).toUpper();
        // The element the address is read with: an FE address takes the bound index as it is, an
        // FD address one less, so index 5 gives 5 or 4. Composites and other codes start from 0.
        int element = 0;
        if (!address.contains(u';') && code == QLatin1String("FE"))
            element = m_rowsPrimary.index;
        else if (!address.contains(u';') && code == QLatin1String("FD"))
            element = m_rowsPrimary.index - 1;
        const QList<TAddressPart> parts = CParameterAddress_orbix::read(address, element);

        // A line needs a single parameter, so a part that covers all of them is represented by its
        // block's first. That block must have at least one.
        const auto parameterOf = [](const TAddressPart &part) {
            return part.allParameters ? int(part.block->parameters.front().number) : part.parameter;
        };
        if (parts.size() == 1 && parts.front().elementCount == 1) {
            // One parameter: the bit order's range counts its elements from the bound one.
            const TAddressPart &part = parts.front();
            // The bit order's range is used where there is one, otherwise as many elements as the
            // grid has lines. With the bound element 4 and range 0-7 the lines are elements 4 to
            // 11; in a block of 10 elements the last two become invalid lines.
            const int last = m_lastElement >= m_firstElement ? m_lastElement : m_firstElement + lines - 1;
            for (int e = part.firstElement + m_firstElement; e <= part.firstElement + last; ++e) {
                list.push_back({part.moduleId, parameterOf(part), e});
                valid.push_back(e < part.block->elementCount);
            }
        } else {
            std::vector<TParameterKey> all;
            for (qsizetype p = 0; p < parts.size(); ++p) {
                const TAddressPart &part = parts[p];
                int count = part.elementCount;
                int step = 1;
                // A group grid spreads its last part over the columns left.
                const int left = lines - int(all.size());
                if (gridKind == Kind::Groups && p == parts.size() - 1 && left > 0 && count > left) {
                    // 32 elements for 8 remaining columns give a step of 4, so the columns show
                    // elements 0, 4, 8 up to 28 of the part.
                    step = count / left;
                    count = left;
                }
                for (int j = 0; j < count; ++j)
                    all.push_back({part.moduleId, parameterOf(part), part.firstElement + j * step});
            }
            const int last = m_lastElement >= m_firstElement ? m_lastElement : int(all.size()) - 1;
            // Here the range counts through the joined elements of all parts, and positions past
            // their end become invalid lines.
            for (int i = m_firstElement; i <= last; ++i) {
                list.push_back(i < int(all.size()) ? all[std::size_t(i)] : TParameterKey{});
                valid.push_back(i < int(all.size()));
            }
        }
    }
    // Extra lines are cut off; missing ones are not filled up, since rowKey() refuses a line past
    // the end of the list.
    if (int(list.size()) > lines) {
        list.resize(std::size_t(lines));
        valid.resize(std::size_t(lines));
    }
    m_rowKeys = std::move(list);
    m_rowValid = std::move(valid);

    std::vector<TParameterKey> watched;
    for (std::size_t line = 0; line < m_rowKeys.size(); ++line) {
        if (!m_rowValid[line])
            continue;
        // If two lines have the same key, the later one replaces the earlier here, and
        // getBitParam() and setBitParam() work on that line.
        m_rowOfKey.insert(keyCode(m_rowKeys[line]), int(line));
        watched.push_back(m_rowKeys[line]);
    }
    // m_building stays set during this call, so a report given from inside it cannot start a
    // second build over the first.
    m_watchers->watch(this, this, model, watched);
    m_building = false;
    clearBG();
}

void CGrid_orbix::showValue(const TParameterKey &, int)
{
    // The reported value itself is not used, because painting reads the words again. A report for
    // lines that are out of date is the moment to build them anew.
    if (!rowsCurrent()) {
        rebuildRows();
        update();
        return;
    }
    if (m_autoUpdates && !writingUserValue())
        update();
}

int CGrid_orbix::wordAt(int line) const
{
    TParameterKey key;
    if (!rowKey(line, &key))
        return 0;
    // A held word hides the model's, so that several edits in the buffer build on each other and
    // show at once.
    if (auto held = m_held.constFind(line); held != m_held.constEnd())
        return *held;
    IMemAPI *model = memAPI();
    return model ? model->getValue(key.moduleId, key.parameter, key.index, 0, 0) : 0;
}

int CGrid_orbix::getBitParam(int moduleId, int parameter, int index) const
{
    const TParameterKey key{moduleId, parameter, index};
    // A key among the grid's lines gives its held word if there is one; other keys are read
    // straight from the model.
    if (auto row = m_rowOfKey.constFind(keyCode(key)); row != m_rowOfKey.constEnd())
        return wordAt(*row);
    IMemAPI *model = memAPI();
    return model ? model->getValue(moduleId, parameter, index, 0, 0) : 0;
}

int CGrid_orbix::valueAt(int row, int column, bool *ok) const
{
    const bool has = rowKey(lineOf(row, column), nullptr) && cellMeaning(row, column) >= 0;
    // Tells a cell that is off from one that does not exist, as both return 0.
    if (ok)
        *ok = has;
    return has && cellOn(row, column) ? 1 : 0;
}

int CGrid_orbix::getValue(int index, bool) const
{
    if (!rowKey(index, nullptr))
        return -1;
    const int word = wordAt(index);
    // NumberColumns answers with the row of the ball, or -1 if the value has no row; the other
    // kinds give the word as it is.
    if (kind() != Kind::NumberColumns)
        return word;
    const QPoint cell = numberCell(index, word);
    return cell.x() < 0 ? -1 : cell.y();
}

// --- writes --------------------------------------------------------------------------------

void CGrid_orbix::writeWords(const QList<QPair<int, int>> &words, int column, bool recordUndo)
{
    // The common end of user edits and setBitParam(). Takes pairs of line and proposed word, and
    // the column of the edit or -1 if there was no single one.
    IMemAPI *model = memAPI();
    if (!model)
        return;
    struct Change
    {
        int line;
        TParameterKey key;
        int before;
        int word;
    };
    QList<Change> changes;
    for (const auto &[line, proposed] : words) {
        TParameterKey key;
        if (!rowKey(line, &key))
            continue;
        const int before = wordAt(line);
        int word = proposed;
        // The hook may replace the word. Its flag tells whether a bit other than bit 0 is newly
        // set: from 2 to 6 it is true, from 2 to 3 false. A hook that returns the old word drops
        // the change, as the next test finds no difference.
        if (m_hook && bitKind())
            word = (*m_hook)(key.moduleId, key.parameter, key.index, (proposed & ~before & ~1) != 0, proposed);
        if (word != before)
            changes.append({line, key, before, word});
    }
    if (changes.isEmpty())
        return;

    if (m_useBuffer) {
        // Nothing reaches the model or the undo history here; the words wait for
        // flushParamBuffer().
        for (const Change &change : std::as_const(changes))
            m_held.insert(change.line, change.word);
    } else {
        // The old values have to be in the record before the first write. Without a record,
        // because none was asked for or the model gave none, the words are still written.
        std::unique_ptr<QIODevice> record(recordUndo ? model->createUndoRecord() : nullptr);
        if (record) {
            QDataStream stream(record.get());
            for (const Change &change : std::as_const(changes))
                CUndoRecord_orbix::writeValue(stream, change.key, change.before);
            record->close();
        }
        bool changed = false;
        for (const Change &change : std::as_const(changes)) {
            const HRESULT result = model->setValue(change.key.moduleId, change.key.parameter, change.key.index,
                                                   change.word, IMemAPI::editToken(0), 1);
            changed = changed || result == S_OK;
        }
        // The record is handed over only if at least one write returned S_OK; otherwise the
        // unique_ptr deletes it and no undo step is pushed for an edit that changed nothing.
        if (record && changed)
            model->pushUndoRecord(record.release());
    }
    update();
    if (kind() != Kind::Bits)
        return;
    for (const Change &change : std::as_const(changes)) {
        // Read back rather than assumed, since the model may refuse a write; a line that kept its
        // word sends no signal.
        const int now = wordAt(change.line);
        if (now == change.before)
            continue;
        // The column the change was made in, or the first whose bit changed.
        int shown = column;
        if (shown < 0) {
            // Going from 1 to 5 changes bit 2, so the first column showing bit 2 is reported. If
            // no shown bit changed, the column stays -1 and the state false.
            for (int c = 0; c < m_bits.size() && shown < 0; ++c) {
                if (((now ^ change.before) >> m_bits[c]) & 1)
                    shown = c;
            }
        }
        const bool on = shown >= 0 && shown < m_bits.size() && ((now >> m_bits[shown]) & 1);
        emit patchUpdated(change.line, shown, on);
    }
}

void CGrid_orbix::setAllChannelsForField(int column, bool on)
{
    if (column < 0 || column >= m_columnCount || !bitKind())
        return;
    QMap<int, int> words;
    for (int row = 0; row < m_rowCount; ++row) {
        if (!isCellEnabled(row, column))
            continue;
        const int line = lineOf(row, column);
        // In Groups all rows of the column share one line, so each step starts from the word
        // collected so far: three rows from bit 0 take the word 0 through 1 and 3 to 7. In Bits
        // each row has a word of its own.
        words.insert(line, wordWithCell(words.value(line, wordAt(line)), row, column, on));
    }
    QList<QPair<int, int>> changed;
    for (auto it = words.cbegin(); it != words.cend(); ++it) {
        if (it.value() != wordAt(it.key()))
            changed.append({it.key(), it.value()});
    }
    writeWords(changed, column, true);
}

void CGrid_orbix::clearCells(const QList<QPoint> &cells)
{
    QMap<int, int> words;
    for (const QPoint &cell : cells) {
        const int line = lineOf(cell.y(), cell.x());
        // Only cells that are on take part, which makes each collected word a real change.
        // Disabled and masked cells are not left out.
        if (rowKey(line, nullptr) && cellOn(cell.y(), cell.x()))
            words.insert(line, wordWithCell(words.value(line, wordAt(line)), cell.y(), cell.x(), false));
    }
    QList<QPair<int, int>> changed;
    for (auto it = words.cbegin(); it != words.cend(); ++it)
        changed.append({it.key(), it.value()});
    // One call for all lines puts the whole clearing into a single undo step; -1 lets writeWords()
    // work out the column to report.
    writeWords(changed, -1, true);
}

void CGrid_orbix::clearRow(int row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    if (kind() == Kind::NumberRows) {
        // A row's value goes, also one without a column.
        writeWords({{row, 0}}, -1, true);
        return;
    }
    // In Groups this takes the row's bit out of each column's word; in NumberColumns it zeroes
    // just the columns whose ball lies in this row.
    QList<QPoint> cells;
    for (int column = 0; column < m_columnCount; ++column)
        cells.append(QPoint(column, row));
    clearCells(cells);
}

void CGrid_orbix::clearAll()
{
    if (!bitKind()) {
        // Every value goes, also one without a ball.
        QList<QPair<int, int>> words;
        for (int line = 0; line < int(m_rowKeys.size()); ++line)
            words.append({line, 0});
        writeWords(words, -1, true);
        return;
    }
    // Going through the cells keeps bits that the grid does not show: a word of 9 in a grid of
    // bits 0 to 2 becomes 8, not 0.
    QList<QPoint> cells;
    for (int row = 0; row < m_rowCount; ++row) {
        for (int column = 0; column < m_columnCount; ++column)
            cells.append(QPoint(column, row));
    }
    clearCells(cells);
}

HRESULT CGrid_orbix::setBitParam(int moduleId, int parameter, int index, int word)
{
    const auto row = m_rowOfKey.constFind(keyCode({moduleId, parameter, index}));
    if (row == m_rowOfKey.constEnd())
        return E_INVALIDARG;
    // The hook and the buffer apply here as for user edits, but no undo record is made. S_OK tells
    // only that the key belongs to one of the lines.
    writeWords({{*row, word}}, -1, false);
    return S_OK;
}

HRESULT CGrid_orbix::flushParamBuffer()
{
    IMemAPI *model = memAPI();
    // Emptied before the writes, so that anything reading during them sees the model's values.
    // Held words are gone afterwards even if a write fails or there is no model.
    const QHash<int, int> held = std::exchange(m_held, {});
    if (!model)
        return held.isEmpty() ? S_FALSE : E_FAIL;
    // S_FALSE means that nothing was held. One failed write turns the result into E_FAIL, but the
    // remaining lines are still tried.
    HRESULT result = held.isEmpty() ? S_FALSE : S_OK;
    // A hash has no useful order; sorting sends the writes by ascending line.
    QList<int> rows = held.keys();
    std::sort(rows.begin(), rows.end());
    for (int row : std::as_const(rows)) {
        TParameterKey key;
        if (!rowKey(row, &key))
            continue;
        if (FAILED(model->setValue(key.moduleId, key.parameter, key.index, held.value(row), IMemAPI::editToken(0), 1)))
            result = E_FAIL;
    }
    update();
    return result;
}

void CGrid_orbix::writeUndo(QDataStream &stream) const
{
    IMemAPI *model = memAPI();
    if (!model)
        return;
    for (std::size_t row = 0; row < m_rowKeys.size(); ++row) {
        if (!m_rowValid[row])
            continue;
        const TParameterKey &key = m_rowKeys[row];
        // Reads the model and not wordAt(), so a record written before flushParamBuffer() holds
        // the values the flush will replace.
        CUndoRecord_orbix::writeValue(stream, key, model->getValue(key.moduleId, key.parameter, key.index, 0, 0));
    }
}

// --- user ----------------------------------------------------------------------------------

void CGrid_orbix::toggleCell(int row, int column)
{
    if (!isCellEnabled(row, column))
        return;
    const int line = lineOf(row, column);
    const bool on = cellOn(row, column);
    // Bit cells are written straight away; only the number kinds announce the change and can be
    // cancelled.
    if (bitKind()) {
        writeWords({{line, wordWithCell(wordAt(line), row, column, !on)}}, column, true);
        return;
    }
    // A receiver may ask the user first, in a modal loop that can close the window.
    const int value = on ? 0 : cellMeaning(row, column);
    m_changeCancelled = false;
    QPointer<CGrid_orbix> alive(this);
    emit aboutToChangeValue(this, row, column);
    // The grid may have been deleted by a receiver of the first signal, so the guard is asked
    // before the second one and again before any member is used.
    if (alive)
        emit aboutToChangeValue(this, row, column, value);
    if (!alive)
        return;
    // The receiver may have masked the cell or changed the lines meanwhile, so being enabled is
    // tested again.
    if (std::exchange(m_changeCancelled, false) || !isCellEnabled(row, column))
        return;
    writeWords({{line, value}}, column, true);
}

void CGrid_orbix::moveCursor(const QPoint &cell, bool byKeys)
{
    if (cell.x() < 0 || cell.y() < 0 || cell.x() >= m_columnCount || cell.y() >= m_rowCount)
        return;
    // Mouse moves within one cell are no news, while a move by keys is reported in any case.
    if (cell == m_cursor && !byKeys)
        return;
    // The frame leaves one cell and enters another, so both are repainted, the old one before
    // m_cursor changes.
    update(cellRect(m_cursor.y(), m_cursor.x()).adjusted(-16, -16, 16, 16));
    m_cursor = cell;
    update(cellRect(m_cursor.y(), m_cursor.x()).adjusted(-16, -16, 16, 16));
    emit cursorMoved(cell.x(), cell.y());
    if (byKeys)
        emit kbCursorMoved(cell.x(), cell.y());
}

void CGrid_orbix::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint cell = pixel2Index(event->position().toPoint());
    // Accepted even when the click falls into a gap, so that it does not go on to the parent.
    event->accept();
    if (cell.x() < 0)
        return;
    moveCursor(cell, false);
    // Comes last because a receiver may close the window from inside it; nothing after it touches
    // the grid.
    toggleCell(cell.y(), cell.x());
}

void CGrid_orbix::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint cell = pixel2Index(event->position().toPoint());
    // The cursor follows the pointer without a click, so Space acts on the cell the mouse last
    // reached.
    if (cell.x() >= 0)
        moveCursor(cell, false);
    QWidget::mouseMoveEvent(event);
}

void CGrid_orbix::keyPressEvent(QKeyEvent *event)
{
    QPoint to = m_cursor;
    // Arrow keys move along the screen, whichever way the rows run.
    const bool down = m_orientation == 0;
    switch (event->key()) {
    case Qt::Key_Up:
        down ? to.ry() -= 1 : to.rx() -= 1;
        break;
    case Qt::Key_Down:
        down ? to.ry() += 1 : to.rx() += 1;
        break;
    case Qt::Key_Left:
        down ? to.rx() -= 1 : to.ry() -= 1;
        break;
    case Qt::Key_Right:
        down ? to.rx() += 1 : to.ry() += 1;
        break;
    case Qt::Key_Space:
        // A held key toggles once; its repeats would flip the cell back and forth.
        if (!event->isAutoRepeat())
            toggleCell(m_cursor.y(), m_cursor.x());
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // At an edge the key is used up but the cursor stays, with no wrap to the other side.
    if (to.x() >= 0 && to.y() >= 0 && to.x() < m_columnCount && to.y() < m_rowCount && to != m_cursor)
        moveCursor(to, true);
}

void CGrid_orbix::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void CGrid_orbix::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void CGrid_orbix::leaveEvent(QEvent *event)
{
    // The cursor frame also shows while the pointer is over the grid, so leaving has to repaint
    // even without a change of focus.
    update();
    QWidget::leaveEvent(event);
}

// --- drawing -------------------------------------------------------------------------------

void CGrid_orbix::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    // Compared in device pixels, so the background is redrawn after clearBG(), after a resize and
    // on a screen with another pixel ratio.
    if (m_background.size() != size() * devicePixelRatio()) {
        // The cells: a sunken well for each changeable cell, a darker flat one for the
        // others; both shades over whatever lies behind the grid (its window's picture).
        m_background = QPixmap(size() * devicePixelRatio());
        // Lets the cells be drawn in the widget's own coordinates while the pixmap keeps the
        // screen's full resolution.
        m_background.setDevicePixelRatio(devicePixelRatio());
        m_background.fill(Qt::transparent);
        QPainter bg(&m_background);
        const QColor well(0, 0, 0, 70);
        const QColor edge(255, 255, 255, 36);
        const QColor dead(0, 0, 0, 140);
        const QBrush hatch(QColor(255, 255, 255, 60), Qt::BDiagPattern);
        for (int row = 0; row < m_rowCount; ++row) {
            for (int column = 0; column < m_columnCount; ++column) {
                const QRect cell = cellRect(row, column);
                if (isCellEnabled(row, column)) {
                    bg.fillRect(cell, well);
                    bg.setPen(edge);
                    // drawRect() with a one-pixel pen reaches one pixel beyond the rectangle's
                    // size, so it is shrunk to keep the edge inside the cell.
                    bg.drawRect(cell.adjusted(0, 0, -1, -1));
                } else if (isCellMasked(row, column) && !inRects(m_disabled, row, column)) {
                    // Masked for now (the window may open it again): hatched, not dead.
                    bg.fillRect(cell, well);
                    bg.fillRect(cell, hatch);
                } else {
                    bg.fillRect(cell, dead);
                }
            }
        }
    }
    painter.drawPixmap(0, 0, m_background);

    const QRect exposed = event->rect();
    const QPixmap ball = isEnabled() ? m_ball : QPixmap::fromImage(NS_Utilities::applyGreyTransformation(m_ball));
    const auto drawBall = [&](int row, int column) {
        const QRect cell = cellRect(row, column);
        // A repaint of one or two cells, as moveCursor() asks for, skips the balls elsewhere.
        if (!cell.intersects(exposed))
            return;
        if (!ball.isNull()) {
            const QSize size = ball.deviceIndependentSize().toSize();
            painter.drawPixmap(cell.center() - QPoint(size.width() / 2, size.height() / 2) + QPoint(1, 1), ball);
        } else {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(pal.color(QPalette::Highlight));
            // Two pixels of margin on each side, but never under 3 across: a cell of 13 gets a
            // ball of 9. center() gives 6 there, so the ball runs from 6 - 4.5 + 0.5 = 2 to 11.
            const int d = std::max(3, std::min(cell.width(), cell.height()) - 4);
            painter.drawEllipse(QRectF(cell.center().x() - d / 2.0 + 0.5, cell.center().y() - d / 2.0 + 0.5, d, d));
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
    };
    const Kind gridKind = kind();
    for (int line = 0; line < int(m_rowKeys.size()); ++line) {
        if (!rowKey(line, nullptr))
            continue;
        // Read once for the whole line, however many of its cells are drawn.
        const int word = wordAt(line);
        switch (gridKind) {
        case Kind::Bits:
            for (int column = 0; column < m_columnCount && column < m_bits.size(); ++column) {
                if ((word >> m_bits[column]) & 1)
                    drawBall(line, column);
            }
            break;
        case Kind::Groups:
            for (int row = 0; row < m_rowCount; ++row) {
                const int bit = cellMeaning(row, line);
                if (bit >= 0 && (word >> bit) & 1)
                    drawBall(row, line);
            }
            break;
        case Kind::NumberRows:
        case Kind::NumberColumns:
            // A line has one ball at most here, and none if its value is 0, removed or outside the
            // grid.
            if (const QPoint cell = numberCell(line, word); cell.x() >= 0)
                drawBall(cell.y(), cell.x());
            break;
        }
    }

    if ((hasFocus() || underMouse()) && m_columnCount > 0 && m_rowCount > 0) {
        // Drawn on the cell's own pixels: around it, the first row and column would lose
        // their top and left edges beyond the widget.
        const QRect cell = cellRect(m_cursor.y(), m_cursor.x());
        // At most half the shorter side, so that opposite bars cannot cross: a cell of 13 limits
        // the frame to 6 even if 16 was set.
        const int t = std::clamp(m_cursorThickness, 1, std::max(1, std::min(cell.width(), cell.height()) / 2));
        const QColor colour = pal.color(QPalette::Highlight);
        const QRect inner = cell.adjusted(t, t, -t, -t);
        // Top and bottom take the full width and the sides only the height between, so no corner
        // is painted twice, which would show with a translucent highlight.
        painter.fillRect(cell.x(), cell.y(), cell.width(), t, colour);
        painter.fillRect(cell.x(), inner.bottom() + 1, cell.width(), t, colour);
        painter.fillRect(cell.x(), inner.y(), t, inner.height(), colour);
        painter.fillRect(inner.right() + 1, inner.y(), t, inner.height(), colour);
    }
}
