#include "clabeldisplay_orbix.h"

#include "controlpainting.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace {

bool isFloatFormat(const QString &format)
{
    static const QRegularExpression form(
        QStringLiteral("^(?:[^%]|%%)*%[-+ #0]*\\d{0,2}(?:\\.\\d{1,2})?[fFeEgG](?:[^%]|%%)*$"));
    return form.match(format).hasMatch();
}

// A number as the user or a control writes it: C locale first, then the user's.
bool readNumber(const QString &text, double *value)
{
    bool ok = false;
    double read = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        read = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(read))
        return false;
    *value = read;
    return true;
}

} // namespace

CLabelDisplay_orbix::CEditTextPreprocessor::~CEditTextPreprocessor() = default;

CLabelDisplay_orbix::CLabelDisplay_orbix(QWidget *parent, const char *name)
    : QFrame(parent)
    , TBoundWidget_orbix(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::ClickFocus);
}

CLabelDisplay_orbix::~CLabelDisplay_orbix()
{
    unbind();
}

void CLabelDisplay_orbix::setNamedAddress(const QString &address)
{
    TBoundWidget_orbix::setNamedAddress(address);
    update();
}

void CLabelDisplay_orbix::setDisplayFormat(const QString &format)
{
    if (!format.isEmpty() && !isFloatFormat(format))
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
        closeEditor(false);
}

void CLabelDisplay_orbix::setEditTextPreprocessor(CEditTextPreprocessor *preprocessor)
{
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
    if (!m_format.isEmpty() && readNumber(text, &number))
        shown = formatted(number);
    if (shown == m_text)
        return;
    m_text = shown;
    update();
}

void CLabelDisplay_orbix::showValue(const TParameterKey &, int value)
{
    setText(m_format.isEmpty() ? QString::number(value) : formatted(value));
}

void CLabelDisplay_orbix::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_editable && event->button() == Qt::LeftButton) {
        openEditor(m_text);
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
            openEditor(m_text);
            return;
        }
        if (event->text().size() == 1) {
            const QChar c = event->text().at(0);
            if (c.isDigit() || c == '-' || c == '+' || c == '.' || c == ',') {
                openEditor(event->text());
                return;
            }
        }
    }
    QFrame::keyPressEvent(event);
}

void CLabelDisplay_orbix::openEditor(const QString &text)
{
    if (m_editor)
        return;
    auto *editor = new QLineEdit(this);
    editor->setObjectName(QStringLiteral("CLabelDisplay_orbix_editor"));
    editor->setFrame(false);
    editor->setAlignment(m_alignment);
    editor->setGeometry(contentsRect());
    editor->setFont(NS_ControlPainting::fittedFont(font(), QStringLiteral("-00000.00"), contentsRect()));
    editor->setTextMargins(0, 0, 0, 0);
    editor->setText(text);
    editor->installEventFilter(this);
    m_editor = editor;
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    if (text.size() > 1)
        editor->selectAll();
    else
        editor->end(false);
}

void CLabelDisplay_orbix::closeEditor(bool apply)
{
    QLineEdit *editor = m_editor;
    if (!editor)
        return;
    m_editor = nullptr;
    QString text = editor->text().trimmed();
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    if (hasFocus() || editor->hasFocus() || !focusWidget())
        setFocus(Qt::OtherFocusReason);
    if (!apply || text.isEmpty())
        return;
    QString format = m_format;
    if (m_preprocessor)
        m_preprocessor->preprocess(text, format);
    double value = 0;
    if (!readNumber(text, &value))
        return;
    if (isBound()) {
        // The parameter's own range decides; the model refuses what lies outside it.
        const double limited = std::clamp(value, double(INT_MIN), double(INT_MAX));
        if (FAILED(writeUserValue(int(std::lround(limited)))))
            return;
    }
    emit valueChanged(value);
}

bool CLabelDisplay_orbix::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                closeEditor(key != Qt::Key_Escape);
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            // Leaving the entry cancels it: only Return applies.
            closeEditor(false);
            return false;
        }
    }
    return QFrame::eventFilter(watched, event);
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
    painter.end();
    QFrame::paintEvent(event);
    QPainter text(this);
    text.setPen(isEnabled() ? pal.color(foregroundRole()) : pal.color(QPalette::Disabled, QPalette::WindowText));
    NS_ControlPainting::drawFittedText(text, contentsRect().adjusted(1, 0, -1, 0), m_text, int(m_alignment));
    if (hasFocus() && !m_editor)
        NS_ControlPainting::drawFocusFrame(text, this);
}
