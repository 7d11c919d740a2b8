/*
 * Edits a short name and reports it when it differs from m_shown, the text taken as the starting
 * point on focus in. Return and loss of focus go through commit(), which moves that starting point
 * forward. Escape puts it back into the editor.
 */
#include "cnameeditor_orbix.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

CNameEditor_orbix::CNameEditor_orbix(QWidget *parent, const char *name)
    : QLineEdit(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setMaxLength(kMaxNameLength);
    // Printable Latin-1: every character fits the console's 8-bit name bytes.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x{20}-\\x{7E}\\x{A0}-\\x{FF}]{0,%1}").arg(kMaxNameLength)), this));
    setFocusPolicy(Qt::ClickFocus);
}

void CNameEditor_orbix::setColours(const QColor &text, const QColor &background)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Base, background);
    setPalette(pal);
}

void CNameEditor_orbix::commit()
{
    if (text() == m_shown)
        return;
    // Stored before the signal, so leaving the editor after Return finds no change and does not
    // commit a second time.
    m_shown = text();
    emit nameCommitted(m_shown);
}

void CNameEditor_orbix::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Committing first makes nameCommitted() arrive ahead of the returnPressed() that
        // QLineEdit emits.
        commit();
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Escape:
        setText(m_shown);
        selectAll();
        event->accept();
        emit abortEdit();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void CNameEditor_orbix::focusInEvent(QFocusEvent *event)
{
    m_shown = text();
    QLineEdit::focusInEvent(event);
}

void CNameEditor_orbix::focusOutEvent(QFocusEvent *event)
{
    if (text() != m_shown && !isReadOnly()) {
        commit();
        emit acceptEdit();
    }
    QLineEdit::focusOutEvent(event);
}
