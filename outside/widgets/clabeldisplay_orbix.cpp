/*
 * Keeps one text, paints it over a picture or plain fill, and lets the user type a number to
 * replace it. Outside texts and, through showValue, parameter reports end in setText, which
 * formats numbers and repaints only on a change. Mouse and keys open an entry whose text comes
 * back to applyTyped through the constructor's callback. applyTyped writes or emits the number but
 * leaves the shown text alone, so the new text has to arrive through setText.
 */
#include "clabeldisplay_orbix.h"

#include "controlpainting.h"
#include "inplaceentry.h"

#include <nsutilities.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

CLabelDisplay_orbix::CEditTextPreprocessor::~CEditTextPreprocessor() = default;

CLabelDisplay_orbix::CLabelDisplay_orbix(QWidget *parent, const char *name)
    : QFrame(parent)
    , TBoundWidget_orbix(this)
    , m_entry(new CInPlaceEntry(this, false, [this](const QString &text) { return applyTyped(text); }))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::ClickFocus);
}

CLabelDisplay_orbix::~CLabelDisplay_orbix()
{
    // Unbinding first keeps reports from reaching showValue while the members are being destroyed.
    unbind();
    // The entry's callback holds this label, so the entry has to go before the label's members do.
    delete m_entry;
}

void CLabelDisplay_orbix::setNamedAddress(const QString &address)
{
    TBoundWidget_orbix::setNamedAddress(address);
    update();
}

void CLabelDisplay_orbix::setDisplayFormat(const QString &format)
{
    // The format goes to a printf call with one double, so only a checked one may be stored. An
    // empty one turns formatting off; the text already shown keeps its form until the next
    // setText.
    if (!format.isEmpty() && !NS_Utilities::isFloatFormat(format))
        return;
    m_format = format;
    update();
}

void CLabelDisplay_orbix::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void CLabelDisplay_orbix::setEditable(bool editable)
{
    m_editable = editable;
    if (!editable)
        m_entry->close(false);
}

void CLabelDisplay_orbix::setEditTextPreprocessor(CEditTextPreprocessor *preprocessor)
{
    // Resetting the pointer to the object it already holds would delete that object and keep its
    // address.
    if (preprocessor != m_preprocessor.get())
        m_preprocessor.reset(preprocessor);
}

void CLabelDisplay_orbix::setCombinedImage(const QPixmap &pixmap)
{
    m_image = pixmap;
    update();
}

void CLabelDisplay_orbix::setnSubImages(int count)
{
    m_subImages = std::max(1, count);
    update();
}

QString CLabelDisplay_orbix::formatted(double value) const
{
    return QString::asprintf(m_format.toUtf8().constData(), value);
}

void CLabelDisplay_orbix::setText(const QString &text)
{
    QString shown = text;
    double number = 0;
    if (!m_format.isEmpty() && CInPlaceEntry::readNumber(text, &number))
        shown = formatted(number);
    // Compared after formatting: with "%.2f", 2.501 after 2.5 gives "2.50" again and costs no
    // repaint.
    if (shown == m_text)
        return;
    m_text = shown;
    update();
}

void CLabelDisplay_orbix::setTextNoUnit(const QString &text)
{
    qsizetype last = text.size() - 1;
    // Only what follows the last digit is cut, so "Ch 12 dB" becomes "Ch 12".
    while (last >= 0 && !text.at(last).isDigit())
        --last;
    setText(last < 0 ? text : text.left(last + 1).trimmed());
}

void CLabelDisplay_orbix::altDisplayBegin()
{
    // A second begin must not save the other control's text as the label's own.
    if (m_altDisplay)
        return;
    m_altDisplay = true;
    m_ownText = m_text;
}

void CLabelDisplay_orbix::altDisplayEnd()
{
    if (!m_altDisplay)
        return;
    m_altDisplay = false;
    setText(m_ownText);
}

void CLabelDisplay_orbix::showValue(const TParameterKey &, int value)
{
    setText(m_format.isEmpty() ? QString::number(value) : formatted(value));
}

void CLabelDisplay_orbix::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_editable && event->button() == Qt::LeftButton) {
        openEntry(m_text, false);
        event->accept();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

void CLabelDisplay_orbix::keyPressEvent(QKeyEvent *event)
{
    if (m_editable) {
        const int key = event->key();
        if (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            openEntry(m_text, false);
            return;
        }
        if (CInPlaceEntry::opensWith(event)) {
            openEntry(event->text(), true);
            return;
        }
    }
    QFrame::keyPressEvent(event);
}

bool CLabelDisplay_orbix::isEditing() const
{
    return m_entry->isOpen();
}

void CLabelDisplay_orbix::openEntry(const QString &text, bool typedCharacter)
{
    m_entry->open(text, typedCharacter ? CInPlaceEntry::TypedCharacter : CInPlaceEntry::Value,
                  QStringLiteral("-00000.00"), contentsRect(), m_alignment);
}

bool CLabelDisplay_orbix::applyTyped(QString text)
{
    QString format = m_format;
    if (m_preprocessor)
        m_preprocessor->preprocess(text, format);
    double value = 0;
    if (!CInPlaceEntry::readNumber(text, &value))
        return false;
    if (isBound()) {
        // The parameter's own range decides; the model refuses what lies outside it.
        const double limited = std::clamp(value, double(INT_MIN), double(INT_MAX));
        // lround takes halves away from zero: a typed 2.5 writes 3, while valueChanged still
        // carries 2.5. A refused write returns true without the signal, since false means the text
        // held no number.
        if (FAILED(writeUserValue(int(std::lround(limited)))))
            return true;
    }
    emit valueChanged(value);
    return true;
}

QSize CLabelDisplay_orbix::sizeHint() const
{
    return QSize(37, 11);
}

void CLabelDisplay_orbix::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    const QPixmap picture = NS_ControlPainting::subImage(m_image, m_subImages, isEnabled() ? 0 : 1);
    if (!picture.isNull())
        painter.drawPixmap(0, 0, picture);
    else
        painter.fillRect(rect(), pal.color(backgroundRole()));
    // A widget allows one active painter at a time and QFrame opens its own, so this one ends
    // first. The order puts the frame over the background and the text over both.
    painter.end();
    QFrame::paintEvent(event);
    QPainter text(this);
    text.setPen(isEnabled() ? pal.color(foregroundRole()) : pal.color(QPalette::Disabled, QPalette::WindowText));
    NS_ControlPainting::drawFittedText(text, contentsRect().adjusted(1, 0, -1, 0), m_text, int(m_alignment));
    if (hasFocus() && !m_entry->isOpen())
        NS_ControlPainting::drawFocusFrame(text, this);
}
