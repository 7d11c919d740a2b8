#include "tmodaldialogobserver_orbix.h"
#include "nsutilities.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

TModalDialogObserver_orbix::TModalDialogObserver_orbix(QObject *parent)
    : QObject(parent)
{
}

bool TModalDialogObserver_orbix::moreProcessingNeeded() const
{
    return qApp && QApplication::activeModalWidget();
}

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
