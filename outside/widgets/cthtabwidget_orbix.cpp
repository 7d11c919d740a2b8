/*
 * Paints a row of titled tabs and the frame of the page area below, and keeps one current index
 * that the user, the program or the console can move. Clicks, keys and changeTab pass through
 * switchTo, which must get the value written to a bound parameter before the tab turns. Console
 * reports enter by showValue and write nothing back. Both paths end in showTab, the one place that
 * emits the two signals. Painting, hit testing and the size hint all take their geometry from
 * tabRect, so a change to the layout belongs there.
 */
#include "cthtabwidget_orbix.h"

#include "controlpainting.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// The forms put their pages at (26, 26): the row stays above them.
constexpr int kRowTop = 2;
// The row ends at y 24 (2 + 22), where the page's frame line is drawn, two pixels above the pages.
constexpr int kRowHeight = 22;
constexpr int kFirstTabX = 26;
constexpr int kTitlePadding = 10;
} // namespace

CTHTabWidget_orbix::CTHTabWidget_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Focus comes by the Tab key only: a click turns a tab without taking the focus from another
    // control.
    setFocusPolicy(Qt::TabFocus);
}

CTHTabWidget_orbix::~CTHTabWidget_orbix()
{
    // No report may reach the tabs while their members go.
    unbind();
}

void CTHTabWidget_orbix::setTitleString(const QString &titles)
{
    m_titleString = titles;
    // Splitting an empty string would give one empty title and so one blank tab. An empty part
    // between two separators does count: "A;;B" makes three tabs.
    m_titles = titles.isEmpty() ? QStringList() : titles.split(';');
    // The fall back to the first tab is silent: no signal is emitted and nothing is written.
    // Without titles the index is still 0 although no such tab exists, so users of m_current have
    // to allow for that.
    if (m_current >= count())
        m_current = 0;
    updateGeometry();
    update();
}

void CTHTabWidget_orbix::setTabBGColour(const QColor &colour)
{
    m_tabBackground = colour;
    update();
}

void CTHTabWidget_orbix::setActiveTextColour(const QColor &colour)
{
    m_activeText = colour;
    update();
}

void CTHTabWidget_orbix::setInactiveTextColour(const QColor &colour)
{
    m_inactiveText = colour;
    update();
}

void CTHTabWidget_orbix::setFrameShown(bool shown)
{
    m_frame = shown;
    update();
}

void CTHTabWidget_orbix::setBoldCurrentTab(bool bold)
{
    m_bold = bold;
    update();
}

void CTHTabWidget_orbix::setTabSpacing(int pixels)
{
    m_spacing = std::max(0, pixels);
    update();
}

void CTHTabWidget_orbix::changeTab(int n)
{
    switchTo(n, false);
}

void CTHTabWidget_orbix::switchTo(int n, bool user)
{
    if (n < 0 || n >= count())
        return;
    if (isBound()) {
        // The write comes first, so that a refused one leaves the old tab in place and emits
        // nothing.
        const HRESULT result = user ? writeUserValue(n) : writeValueAsUser(n);
        if (FAILED(result))
            return;
    }
    showTab(n);
}

void CTHTabWidget_orbix::showTab(int n)
{
    // Emitted while m_current still holds the old index, so a slot can ask currentTab() which page
    // is being left.
    emit aboutToShow(n);
    m_current = n;
    update();
    emit tabChanged(n);
}

// A report outside the tabs is ignored and the present tab stays. One that names the current tab
// emits nothing, so repeated reports do not announce the page again.
void CTHTabWidget_orbix::showValue(const TParameterKey &, int value)
{
    // The own write turns the tab itself once it is through.
    if (writingUserValue() || value < 0 || value >= count() || value == m_current)
        return;
    showTab(value);
}

void CTHTabWidget_orbix::setTabWidth(int pixels)
{
    m_tabWidth = std::clamp(pixels, 0, 1024);
    updateGeometry();
    update();
}

QFont CTHTabWidget_orbix::titleFont(bool current) const
{
    QFont f = font();
    f.setBold(current && m_bold);
    return f;
}

// Adds up the widths and gaps from the left. With a least width of 116, a spacing of 2 and short
// titles the tabs start at 26, 144 and 262. An index outside the tabs gives a null rectangle,
// which callers use as "no tab".
QRect CTHTabWidget_orbix::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return QRect();
    int x = kFirstTabX;
    for (int i = 0; i < count(); ++i) {
        // Every tab as wide as its title in bold, so that tabs do not move as the bold
        // title travels.
        QFont bold = font();
        bold.setBold(true);
        const int width = std::max(m_tabWidth, QFontMetrics(bold).horizontalAdvance(m_titles[i]) + 2 * kTitlePadding);
        if (i == index)
            return QRect(x, kRowTop, width, kRowHeight);
        x += width + m_spacing;
    }
    return QRect();
}

int CTHTabWidget_orbix::tabAt(const QPoint &point) const
{
    for (int i = 0; i < count(); ++i) {
        // A point in the gap between two tabs lies in neither rectangle and so hits nothing.
        if (tabRect(i).contains(point))
            return i;
    }
    return -1;
}

QSize CTHTabWidget_orbix::sizeHint() const
{
    // Without tabs this is the null rectangle, whose right() is -1, and the least width of 200
    // applies.
    const QRect last = tabRect(count() - 1);
    return QSize(std::max(200, last.right() + kFirstTabX), 200);
}

QSize CTHTabWidget_orbix::minimumSizeHint() const
{
    return QSize(kFirstTabX * 2, kRowTop + kRowHeight + 4);
}

void CTHTabWidget_orbix::mousePressEvent(QMouseEvent *event)
{
    const int tab = event->button() == Qt::LeftButton ? tabAt(event->position().toPoint()) : -1;
    if (tab < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // A press on the current tab is taken but writes nothing, so it leaves no undo record.
    if (tab != m_current)
        switchTo(tab, true);
}

void CTHTabWidget_orbix::keyPressEvent(QKeyEvent *event)
{
    int tab = -1;
    switch (event->key()) {
    case Qt::Key_Left:
        // May give -1 here, or count() for the right key. switchTo refuses both, so the keys stop
        // at the ends and do not wrap round.
        tab = m_current - 1;
        break;
    case Qt::Key_Right:
        tab = m_current + 1;
        break;
    case Qt::Key_Home:
        tab = 0;
        break;
    case Qt::Key_End:
        tab = count() - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (tab != m_current)
        switchTo(tab, true);
}

void CTHTabWidget_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    const int pageTop = kRowTop + kRowHeight;
    painter.fillRect(rect(), pal.color(backgroundRole()));
    painter.fillRect(QRect(0, 0, width(), pageTop), m_tabBackground.darker(115));
    const QColor line = m_tabBackground.lighter(140);
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        const bool current = i == m_current;
        // The current tab takes the page's colour, so that it reads as the page's top.
        painter.fillRect(tab, current ? pal.color(backgroundRole()) : m_tabBackground);
        // Without the frame only the current tab gets edge lines; the others stand out by their
        // fill alone.
        if (m_frame || current) {
            painter.setPen(line);
            painter.drawLine(tab.topLeft(), tab.topRight());
            painter.drawLine(tab.topLeft(), tab.bottomLeft());
            painter.drawLine(tab.topRight(), tab.bottomRight());
        }
        painter.setPen(current ? m_activeText : m_inactiveText);
        if (!isEnabled())
            painter.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
        painter.setFont(titleFont(current));
        NS_ControlPainting::drawFittedText(painter, tab.adjusted(2, 0, -2, 0), m_titles[i], Qt::AlignCenter);
        if (current && hasFocus()) {
            painter.setPen(pal.color(QPalette::Highlight));
            painter.drawRect(tab.adjusted(3, 3, -4, -4));
        }
    }
    if (m_frame) {
        painter.setPen(line);
        const QRect current = tabRect(m_current);
        // The page's frame, open where the current tab joins it.
        painter.drawLine(0, pageTop, std::max(0, current.left()), pageTop);
        // With a current tab from 26 to 141 the line runs from 0 to 26 and on from 141. Without
        // one the null rectangle makes the first piece a single point and this one spans the whole
        // width.
        painter.drawLine(current.isValid() ? current.right() : 0, pageTop, width() - 1, pageTop);
        painter.drawLine(0, pageTop, 0, height() - 1);
        painter.drawLine(width() - 1, pageTop, width() - 1, height() - 1);
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
}
