/*
 * Lets the user choose one of several named items and keeps the index in step with a bound
 * parameter. openList() hands the chosen index to pick(), which writes it when bound and otherwise
 * just stores it, while reports from the binding come in through showValue(). Both change m_index
 * and signal only a real change; indexChanged() sets it silently.
 */
#include "cpulldownmenu_orbix.h"

#include "controlpainting.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

CPullDownMenu_orbix::CPullDownMenu_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::NoFocus);
}

CPullDownMenu_orbix::~CPullDownMenu_orbix()
{
    unbind();
}

void CPullDownMenu_orbix::setMenuItemList(const QString &items)
{
    // Item numbers count after empty parts are dropped: in "A;;B", B is item 1.
    m_items = items.split(u';', Qt::SkipEmptyParts);
    update();
}

void CPullDownMenu_orbix::setCombinedImage(const QPixmap &pixmap)
{
    m_image = pixmap;
    updateGeometry();
    update();
}

void CPullDownMenu_orbix::setnSubImages(int count)
{
    m_subImages = std::max(1, count);
    updateGeometry();
    update();
}

void CPullDownMenu_orbix::indexChanged(int k)
{
    if (k == m_index)
        return;
    m_index = k;
    update();
}

void CPullDownMenu_orbix::showValue(const TParameterKey &, int value)
{
    if (value == m_index)
        return;
    m_index = value;
    update();
    // During a pick's own write pick() sends the signal itself afterwards, so emitting here too
    // would report one pick twice.
    if (!writingUserValue())
        emit valueChanged(value);
}

void CPullDownMenu_orbix::pick(int k)
{
    if (k < 0 || k >= m_items.size())
        return;
    // Kept from before the write, since showValue() may already change m_index during it.
    const int before = m_index;
    if (isBound()) {
        if (FAILED(writeUserValue(k)))
            return;
        // Read back so that the display follows what the parameter holds, even if that differs
        // from k.
        m_index = readValue();
    } else {
        m_index = k;
    }
    update();
    if (m_index != before)
        emit valueChanged(m_index);
}

void CPullDownMenu_orbix::openList()
{
    if (m_items.isEmpty())
        return;
    QMenu menu(this);
    for (qsizetype k = 0; k < m_items.size(); ++k) {
        QAction *action = menu.addAction(m_items[k]);
        action->setCheckable(true);
        action->setChecked(k == m_index);
        action->setData(int(k));
    }
    // The window may close while the list is open.
    const QPointer<CPullDownMenu_orbix> alive(this);
    QAction *chosen = menu.exec(mapToGlobal(QPoint(0, height())));
    // exec() gives null when the list is closed without a choice.
    if (alive && chosen)
        pick(chosen->data().toInt());
}

void CPullDownMenu_orbix::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        openList();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CPullDownMenu_orbix::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter
        || (key == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier))) {
        event->accept();
        openList();
        return;
    }
    QWidget::keyPressEvent(event);
}

QSize CPullDownMenu_orbix::sizeHint() const
{
    // Measured on sub-image 0, so the hint does not depend on the chosen item.
    const QRect part = NS_ControlPainting::subImageRect(m_image, m_subImages, 0);
    return part.isEmpty() ? QSize(90, 14) : part.size();
}

void CPullDownMenu_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect part = NS_ControlPainting::subImageRect(m_image, m_subImages, m_index);
    if (!part.isEmpty()) {
        painter.drawPixmap(QPoint(0, 0), m_image, part);
    } else {
        painter.fillRect(rect(), QColor(0x26, 0x28, 0x36));
        painter.setPen(QColor(0x5c, 0x60, 0x78));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The drop mark at the right, the item's name over the rest.
    const int mark = std::min(8, height() - 4);
    // At 90 by 14 the mark is 8 wide and its tip lies at (82, 9); the upper edge runs from 78 to
    // 86 at y 5, leaving 4 pixels at the right.
    const QPointF tip(width() - 4 - mark / 2.0, height() / 2.0 + mark / 4.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe0, 0xe0, 0xe0));
    painter.drawPolygon(
        QPolygonF{tip, tip + QPointF(-mark / 2.0, -mark / 2.0), tip + QPointF(mark / 2.0, -mark / 2.0)});
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(0xf0, 0xf0, 0xf0));
    // An index outside the items gives an empty name.
    const QString text = m_index >= 0 && m_index < m_items.size() ? m_items[m_index] : QString();
    NS_ControlPainting::drawFittedText(painter, rect().adjusted(3, 0, -mark - 6, 0), text, Qt::AlignCenter);
}
