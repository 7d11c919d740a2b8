/*
 * Keeps a stack of the scopes in which editor or plug-in code runs events, and closes dialogs from
 * it. Each scope enters itself on construction and leaves on destruction; the observer reads the
 * stack to tell whether such code is running and to reject its dialogs. A dialog detached from its
 * parent is deleted by its scope, which outlives the reject. Closing the application's active
 * modal widget works apart from the stack.
 */
#include "tmodaldialogobserver_orbix.h"
#include "nsutilities.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// The open scopes, outermost first. GUI thread only.
std::vector<TNestedEventsScope_orbix *> &openScopes()
{
    static std::vector<TNestedEventsScope_orbix *> scopes;
    return scopes;
}

// Through the parents, across windows: a dialog is a window of its own.
bool inside(const QObject *object, const QObject *within)
{
    // The object itself counts as inside, so a dialog passed as within is rejected too.
    for (; object; object = object->parent()) {
        if (object == within)
            return true;
    }
    return false;
}

} // namespace

TNestedEventsScope_orbix::TNestedEventsScope_orbix(QWidget *dialog)
    : m_dialog(dialog)
{
    // Off the main thread m_registered stays false, and the destructor then leaves the unlocked
    // list alone.
    if (!NS_Utilities::mainThreadRunning())
        return;
    m_registered = true;
    openScopes().push_back(this);
}

TNestedEventsScope_orbix::~TNestedEventsScope_orbix()
{
    if (!m_registered)
        return;
    std::vector<TNestedEventsScope_orbix *> &scopes = openScopes();
    scopes.erase(std::remove(scopes.begin(), scopes.end(), this), scopes.end());
    // Its parent went meanwhile: nobody else deletes it now.
    if (m_detached && m_dialog)
        m_dialog->deleteLater();
}

int TNestedEventsScope_orbix::depth()
{
    return NS_Utilities::mainThreadRunning() ? int(openScopes().size()) : 0;
}

bool TModalDialogObserver_orbix::editorCodeRunsEvents()
{
    return TNestedEventsScope_orbix::depth() > 0;
}

void TModalDialogObserver_orbix::rejectEditorDialogs(QWidget *within, bool detach)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Copied: a reject may run code that opens or ends scopes.
    const std::vector<TNestedEventsScope_orbix *> scopes = openScopes();
    // Guarded pointers, because rejecting one dialog may delete another that is still waiting
    // here.
    std::vector<QPointer<QWidget>> dialogs;
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
        QWidget *dialog = (*it)->m_dialog;
        if (!dialog || (within && !inside(dialog, within)))
            continue;
        if (detach)
            (*it)->m_detached = true;
        dialogs.emplace_back(dialog);
    }
    for (const QPointer<QWidget> &dialog : dialogs) {
        if (!dialog)
            continue;
        if (dialog->isVisible()) {
            if (auto *running = qobject_cast<QDialog *>(dialog.data()))
                running->reject();
            else
                dialog->close();
        }
        // Tested again, since the reject may have deleted the dialog. Passing its flags keeps it a
        // window; setParent() without them would reset that.
        if (detach && dialog && dialog->parentWidget())
            dialog->setParent(nullptr, dialog->windowFlags());
    }
}

TModalDialogObserver_orbix::TModalDialogObserver_orbix(QObject *parent)
    : QObject(parent)
{
}

bool TModalDialogObserver_orbix::moreProcessingNeeded() const
{
    return qApp && QApplication::activeModalWidget();
}

// The timer is tied to the widget: if that is destroyed first, the call is dropped.
void TModalDialogObserver_orbix::cancelAllDialogs()
{
    if (!NS_Utilities::mainThreadRunning() || !qApp)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    // The timer fires inside the dialog's own event loop, which then returns.
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        QTimer::singleShot(0, dialog, &QDialog::reject);
    else
        QTimer::singleShot(0, modal, &QWidget::close);
}
