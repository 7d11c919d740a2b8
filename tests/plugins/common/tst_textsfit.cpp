// Every window of every plug-in of the bundle, opened through the editor as the menus
// open them (the editor sets the windows' fonts): each text a person reads shows whole.
// Modal dialogs are looked at while they run, then cancelled.
#include <editorsession.h>
#include <textfit.h>

#include <igenericeditorplugininterface_orbix.h>
#include <taddonentry.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontInfo>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <algorithm>

class tst_TextsFit : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowShowsItsTextsWhole();
};

void tst_TextsFit::everyWindowShowsItsTextsWhole()
{
    TestLib::EditorSession session(qEnvironmentVariable("ORBIX_BUNDLE_DIR") + QStringLiteral("/Resources/Plugins"),
                                   TestLib::EditorSession::FullPath);
    QVERIFY(session.component->plugInList()->size() > 20);
    session.learnClassIds();

    QStringList misfits;
    QStringList looked;
    const auto look = [&](QWidget *window) {
        const QString name = window->windowTitle().isEmpty() ? window->objectName() : window->windowTitle();
        looked << QStringLiteral("%1 [%2]").arg(name, QFontInfo(window->font()).family());
        misfits << TestLib::textsThatDoNotFit(window);
    };
    // A modal dialog is looked at while it runs; Qt's own (file dialogs, questions) only
    // answered.
    const auto shownWindows = [&] {
        const QList<QMdiSubWindow *> frames = session.workspace->subWindowList();
        return std::count_if(frames.cbegin(), frames.cend(), [](const QMdiSubWindow *frame) {
            return frame->isVisible() && frame->widget() && frame->widget()->isVisible();
        });
    };
    QSet<QWidget *> seenModals;
    QSet<QString> opened;
    QTimer modals;
    modals.setInterval(5);
    connect(&modals, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || seenModals.contains(modal))
            return;
        seenModals.insert(modal);
        if (!QByteArray(modal->metaObject()->className()).startsWith('Q'))
            look(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    modals.start();

    for (qsizetype i = 0; i < session.component->plugInList()->size(); ++i) {
        TAddOnDescriptor *descriptor = session.component->plugInList()->at(i);
        // The session commands (new, open, save, help, undo) open no window of their own.
        if (QFileInfo(descriptor->library->fileName()).fileName() == QLatin1String("liborbix_saveload_addon.dylib"))
            continue;
        const int entries = descriptor->addOn->getEntryCount(nullptr);
        for (int entry = 1; entry <= entries; ++entry) {
            // One window of a kind: the GEQ and effect units' windows are alike.
            TAddOnEntry *record = descriptor->addOn->getEntry(entry, nullptr);
            if (!record)
                continue;
            const QString kind
                = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(record->classId.bytes),
                                                 sizeof record->classId.bytes)
                                          .toHex())
                + (record->caption ? *record->caption : QString()).remove(QRegularExpression(QStringLiteral("\\d")));
            const bool effect = (record->caption ? *record->caption : QString())
                                             .contains(QRegularExpression(QStringLiteral("^(HERONEQ|SPOOLBOX|VANTOR9S)$")));
            descriptor->addOn->freeEntry(record);
            if (opened.contains(kind))
                continue;
            const qsizetype windowsBefore = shownWindows() + looked.size();
            session.server->editor_helper(quint32(entry), descriptor, 0);
            QCoreApplication::sendPostedEvents();
            seenModals.clear();
            // An effect window is for one unit: only the units holding its effect keep it.
            if (shownWindows() + looked.size() > windowsBefore && !effect)
                opened.insert(kind);
        }
    }
    QCoreApplication::sendPostedEvents();
    for (QMdiSubWindow *frame : session.workspace->subWindowList()) {
        if (frame->isVisible() && frame->widget())
            look(frame->widget());
    }
    if (qEnvironmentVariableIsSet("TEXTSFIT_MAPS"))
        QFile::copy(QStringLiteral("/proc/self/maps"), qEnvironmentVariable("TEXTSFIT_MAPS"));
    // The windows go while their plug-ins are loaded, hidden ones too.
    modals.stop();
    session.workspace->closeAllSubWindows();
    session.server->destroyHiddenWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qInfo().noquote() << "Looked at:" << looked.join(QStringLiteral(", "));
    QVERIFY(looked.size() > 20);
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_TextsFit)
#include "tst_textsfit.moc"
