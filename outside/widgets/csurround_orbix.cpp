/*
 * Shows a two-axis position as a ball and lets mouse and arrow keys move it. Input of either kind
 * ends in userMove, which clamps, records the old values for undo when asked, writes both
 * parameters and reads them back; reports from the model arrive through showValue. Both ways meet
 * in show, which alone changes m_x and m_y and announces a new text. The flags m_dragging and
 * m_dragRecorded keep a whole drag to a single undo step.
 */
#include "csurround_orbix.h"

#include "controlpainting.h"

#include <consolecatalogue.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <undorecord.h>

#include <QDataStream>
#include <QIODevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace {
constexpr int kCoarseStep = 8;
// Diameter in pixels of the ball painted when there is no ball picture.
constexpr int kDefaultBall = 9;
} // namespace

CSurround_orbix::CSurround_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::ClickFocus);
    // Matches the starting position, so textualPositionChange stays quiet until the text really
    // differs from "C C".
    m_text = positionText(0, 0);
}

CSurround_orbix::~CSurround_orbix()
{
    // Unbound first, so that no report reaches showValue while the members are being destroyed.
    unbind();
}

void CSurround_orbix::setNamedAddress(const QString &address)
{
    TBoundWidget_orbix::setNamedAddress(address);
    update();
}

void CSurround_orbix::setBackgroundImage(const QPixmap &pixmap)
{
    m_background = pixmap;
    update();
}

void CSurround_orbix::setBallImage(const QPixmap &pixmap)
{
    m_ball = pixmap;
    update();
}

void CSurround_orbix::setnSubImages(int count)
{
    m_subImages = std::max(1, count);
    update();
}

// Zero is "C", otherwise a side letter and the distance without sign: (-12, 40) gives "L12 B40",
// (0, -5) gives "C F5".
QString CSurround_orbix::positionText(int x, int y)
{
    const auto part = [](int v, QChar low, QChar high) {
        return v == 0 ? QStringLiteral("C") : QString(v < 0 ? low : high) + QString::number(std::abs(v));
    };
    return part(x, 'L', 'R') + QLatin1Char(' ') + part(y, 'F', 'B');
}

// Looks both parameters up by name in the catalogue block of the bound element, so their numbers
// are not fixed here. The outputs are written only when both exist; a false result leaves them
// unset.
bool CSurround_orbix::axes(TParameterKey *x, TParameterKey *y) const
{
    if (!isBound())
        return false;
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(elementId());
    const TCatalogueParameter *px = block ? CConsoleCatalogue_orbix::parameter(*block, u"kSurroundX") : nullptr;
    const TCatalogueParameter *py = block ? CConsoleCatalogue_orbix::parameter(*block, u"kSurroundY") : nullptr;
    if (!px || !py)
        return false;
    *x = {elementId(), px->number, elementIndex()};
    *y = {elementId(), py->number, elementIndex()};
    return true;
}

// Takes a position as it is, without clamping or writing it. The name hides QWidget::show() inside
// this class and for callers using this type.
void CSurround_orbix::show(int x, int y)
{
    if (x == m_x && y == m_y)
        return;
    m_x = x;
    m_y = y;
    update();
    const QString text = positionText(x, y);
    if (text != m_text) {
        m_text = text;
        emit textualPositionChange(text);
    }
}

void CSurround_orbix::showValue(const TParameterKey &, int)
{
    // Whichever parameter was reported, both are shown as the model holds them now.
    TParameterKey kx, ky;
    IMemAPI *model = memAPI();
    if (!axes(&kx, &ky) || !model)
        return;
    show(model->getValue(kx.moduleId, kx.parameter, kx.index, 0, 0),
         model->getValue(ky.moduleId, ky.parameter, ky.index, 0, 0));
}

// Writes the values the model holds at this moment, so it must run before the new ones are set.
// Without a model or both axes the stream stays empty.
void CSurround_orbix::writeUndo(QDataStream &stream) const
{
    TParameterKey kx, ky;
    IMemAPI *model = memAPI();
    if (!axes(&kx, &ky) || !model)
        return;
    CUndoRecord_orbix::writeValue(stream, kx, model->getValue(kx.moduleId, kx.parameter, kx.index, 0, 0));
    CUndoRecord_orbix::writeValue(stream, ky, model->getValue(ky.moduleId, ky.parameter, ky.index, 0, 0));
}

void CSurround_orbix::setXY(int x, int y)
{
    userMove(x, y, false);
}

// The one path by which the user or setXY changes the position. Without an address the ball just
// moves on screen; with an address but no model or no axes it stays where it is, as there is
// nothing to write to.
void CSurround_orbix::userMove(int x, int y, bool recordUndo)
{
    x = std::clamp(x, -kLimit, kLimit);
    y = std::clamp(y, -kLimit, kLimit);
    TParameterKey kx, ky;
    IMemAPI *model = memAPI();
    if (!hasAddress() || !model || !axes(&kx, &ky)) {
        if (!hasAddress())
            show(x, y);
        return;
    }
    // A click on the present position or a key press at the edge ends here and leaves no empty
    // undo step.
    if (x == m_x && y == m_y)
        return;
    std::unique_ptr<QIODevice> record(recordUndo ? model->createUndoRecord() : nullptr);
    if (record) {
        QDataStream stream(record.get());
        // The old values go into the record before the writes below replace them.
        writeUndo(stream);
        record->close();
    }
    const int token = IMemAPI::editToken(0);
    const HRESULT rx = model->setValue(kx.moduleId, kx.parameter, kx.index, x, token, 1);
    const HRESULT ry = model->setValue(ky.moduleId, ky.parameter, ky.index, y, token, 1);
    // One accepted axis is enough to keep the record; if both are refused, the unique_ptr discards
    // it. release() hands the pointer to the model. A key press outside a drag must not set
    // m_dragRecorded, hence the check.
    if ((rx == S_OK || ry == S_OK) && record) {
        model->pushUndoRecord(record.release());
        if (m_dragging)
            m_dragRecorded = true;
    }
    // Read back instead of showing x and y, so that an axis whose write was refused returns to
    // what the model holds.
    show(model->getValue(kx.moduleId, kx.parameter, kx.index, 0, 0),
         model->getValue(ky.moduleId, ky.parameter, ky.index, 0, 0));
}

// Maps -63..63 onto the first to the last pixel. In a widget 232 wide, w is 231: -63 gives 0, 63
// gives 231 and 0 gives 115.5, rounded to 116.
QPoint CSurround_orbix::pixelOf(int x, int y) const
{
    const double w = std::max(1, width() - 1);
    const double h = std::max(1, height() - 1);
    return QPoint(int(std::lround((x + kLimit) * w / (2 * kLimit))), int(std::lround((y + kLimit) * h / (2 * kLimit))));
}

// The inverse of pixelOf: pixel 116 of 232 gives 63.27, rounded to 63, less 63 is 0. A drag
// outside the widget gives values beyond the limit (pixel 240 gives 68), which userMove clamps.
QPoint CSurround_orbix::positionAt(const QPoint &pixel) const
{
    const double w = std::max(1, width() - 1);
    const double h = std::max(1, height() - 1);
    return QPoint(int(std::lround(pixel.x() * 2 * kLimit / w)) - kLimit,
                  int(std::lround(pixel.y() * 2 * kLimit / h)) - kLimit);
}

void CSurround_orbix::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragRecorded = false;
    const QPoint at = positionAt(event->position().toPoint());
    userMove(at.x(), at.y(), true);
    event->accept();
}

void CSurround_orbix::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint at = positionAt(event->position().toPoint());
    // Asks for an undo record only until one was pushed in this drag. If the press changed
    // nothing, the first move that does makes it.
    userMove(at.x(), at.y(), !m_dragRecorded);
    event->accept();
}

void CSurround_orbix::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void CSurround_orbix::keyPressEvent(QKeyEvent *event)
{
    const int step = event->modifiers() & Qt::ShiftModifier ? kCoarseStep : 1;
    switch (event->key()) {
    case Qt::Key_Left:
        // Steps may pass the limit here, since userMove clamps them.
        userMove(m_x - step, m_y, true);
        return;
    case Qt::Key_Right:
        userMove(m_x + step, m_y, true);
        return;
    case Qt::Key_Up:
        userMove(m_x, m_y - step, true);
        return;
    case Qt::Key_Down:
        userMove(m_x, m_y + step, true);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CSurround_orbix::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

QSize CSurround_orbix::sizeHint() const
{
    return m_background.isNull() ? QSize(232, 232) : m_background.size();
}

void CSurround_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    if (!m_background.isNull()) {
        painter.drawPixmap(0, 0, m_background);
    } else {
        painter.fillRect(rect(), pal.color(QPalette::Base));
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawLine(width() / 2, 0, width() / 2, height());
        painter.drawLine(0, height() / 2, width(), height() / 2);
    }
    const QPoint centre = pixelOf(m_x, m_y);
    QPixmap ball = NS_ControlPainting::subImage(m_ball, m_subImages, isEnabled() ? 0 : 1);
    // A ball picture without a disabled sub-image is greyed from sub-image 0.
    if (ball.isNull() && !m_ball.isNull() && !isEnabled())
        ball = QPixmap::fromImage(
            NS_Utilities::applyGreyTransformation(NS_ControlPainting::subImage(m_ball, m_subImages, 0)));
    if (!ball.isNull()) {
        // The ball is centred on its position, so at the edges part of it lies outside the widget.
        painter.drawPixmap(centre - QPoint(ball.width() / 2, ball.height() / 2), ball);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pal.color(isEnabled() ? QPalette::Highlight : QPalette::Mid));
        painter.drawEllipse(QPointF(centre), kDefaultBall / 2.0, kDefaultBall / 2.0);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (hasFocus())
        NS_ControlPainting::drawFocusFrame(painter, this);
}
