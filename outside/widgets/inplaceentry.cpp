/*
 * Lays a temporary line edit over a control and passes what was typed to the control's callback.
 * open creates the editor and filters its events; Return, Enter, Escape or loss of focus leads to
 * close, which removes it and then applies or drops the text. m_editor is set only while an entry
 * is open, and both open and close rely on it to ignore repeated calls.
 */
#include "inplaceentry.h"

#include "controlpainting.h"

#include <ipromptprovider_orbix.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

#include <cmath>

CInPlaceEntry::CInPlaceEntry(QWidget *control, bool leavingApplies, std::function<bool(const QString &)> apply)
    : QObject(control)
    , m_control(control)
    , m_leavingApplies(leavingApplies)
    , m_apply(std::move(apply))
{ }

void CInPlaceEntry::open(const QString &text, Start start, const QString &widest, const QRect &area,
                         Qt::Alignment alignment)
{
    if (m_editor)
        return;
    auto *editor = new QLineEdit(m_control);
    editor->setObjectName(m_control->metaObject()->className() + QStringLiteral("_editor"));
    editor->setFrame(false);
    editor->setAlignment(alignment);
    editor->setGeometry(area);
    // Fitted to widest, not to the present text, so the font size does not depend on the value
    // being edited.
    editor->setFont(NS_ControlPainting::fittedFont(m_control->font(), widest, area.adjusted(1, 0, -1, 0)));
    editor->setTextMargins(0, 0, 0, 0);
    editor->setText(text);
    editor->installEventFilter(this);
    m_editor = editor;
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    if (start == Value)
        editor->selectAll();
    else
        editor->end(false);
}

void CInPlaceEntry::close(bool apply)
{
    QLineEdit *editor = m_editor;
    if (!editor)
        return;
    // Cleared first, because hiding the editor or moving the focus can send it a FocusOut, which
    // would otherwise run close a second time and apply the text twice.
    m_editor = nullptr;
    const QString text = editor->text().trimmed();
    editor->removeEventFilter(this);
    editor->hide();
    // Deleted later, since close can be running inside this editor's own event handling.
    editor->deleteLater();
    if (m_control->hasFocus() || editor->hasFocus() || !m_control->focusWidget())
        m_control->setFocus(Qt::OtherFocusReason);
    QWidget *const control = m_control;
    // An empty entry counts as cancelled: apply is not called and no message appears.
    if (!apply || text.isEmpty() || m_apply(text))
        return;
    // Told once the entry is gone and the focus has settled; not at all when the control
    // went meanwhile.
    QTimer::singleShot(0, control, [control, text] {
        QWidget *window = control->window();
        const QString caption = window->windowTitle().isEmpty() ? QStringLiteral("ORBIX") : window->windowTitle();
        NS_Utilities::promptProvider().message(
            control, NS_Utilities::IPromptProvider_orbix::Warning, caption,
            QStringLiteral("\"%1\" is not a number. The value stays as it was.").arg(text));
    });
}

bool CInPlaceEntry::opensWith(const QKeyEvent *event)
{
    if (event->text().size() != 1)
        return false;
    const QChar c = event->text().at(0);
    return c.isDigit() || c == '-' || c == '+' || c == '.' || c == ',';
}

bool CInPlaceEntry::readNumber(const QString &text, double *value)
{
    bool ok = false;
    // With the C locale first, "1.500" reads as 1.5 even where the user's locale groups thousands
    // with a point; "1,5" fails here and is left to the user's locale.
    double read = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        read = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(read))
        return false;
    *value = read;
    return true;
}

bool CInPlaceEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        // Taken here, before the line edit passes the key on to the control, which would
        // open the entry again.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                close(key != Qt::Key_Escape);
                return true;
            }
        }
        // Not consumed: the line edit still gets its FocusOut after close.
        if (event->type() == QEvent::FocusOut)
            close(m_leavingApplies);
    }
    return QObject::eventFilter(watched, event);
}
