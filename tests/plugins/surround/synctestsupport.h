#pragma once

// What the synchronisation tests share: the fast-sync codec as the editor's services
// create it, editor services that hand back the plug-in's dialogs as the editor does and
// hold the workspace inside a main window, the plug-in object on a console model, and
// a way to answer the next modal dialog.

#include "surroundtestsupport.h"

#include <consoletestdoubles.h>
#include <whenmodal.h>

#include <askuser2syncieditorextensions.h>
#include <surroundaddon.h>
#include <syncieditorextensions.h>

#include <guiduuid.h>
#include <vicodec.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <functional>
#include <memory>

extern "C" IGenericEditorPluginInterface_orbix *orbix_factory();

namespace SyncTest {

// The codec's answers to the probe; it counts its references.
class FakeCodec final : public VICodec
{
public:
    HRESULT QueryInterface(REFIID, void **object) override
    {
        if (object)
            *object = nullptr;
        return kCodecFailed;
    }
    ULONG AddRef() override { return ULONG(++references); }
    ULONG Release() override { return ULONG(--references); }
    HRESULT getMaxOutputSize(int length, int *size) override
    {
        *size = length + 32;
        return S_OK;
    }
    HRESULT getAlgorithmId(unsigned int *id) override
    {
        *id = algorithm;
        return probeResult;
    }
    HRESULT compress(const unsigned char *, int, unsigned char *, int *) override { return kCodecFailed; }
    HRESULT decompress(const unsigned char *, int, unsigned char *, int *) override { return kCodecFailed; }
    HRESULT releaseWorkMemory() override { return S_OK; }

    int references = 0;
    unsigned int algorithm = 1;
    HRESULT probeResult = S_OK;
};

// The editor's services: menus, a workspace inside a main window (the dialogs' parent),
// the codec when one is installed, and the plug-in's windows handed back as the editor
// hands back a returned dialog: made, given the model, unrun.
class Services : public SurroundTest::MenuServices
{
public:
    Services()
    {
        mainWindow = new QWidget;
        workspace = new QWidget(mainWindow);
    }
    ~Services() { delete mainWindow.data(); }

    void *createObject(const QUuid *classId) override
    {
        if (!codec || !classId || *classId != uuidFromGuid(kFastSyncCodecClassId))
            return nullptr;
        codec->AddRef();
        return static_cast<VICodec *>(codec);
    }
    HRESULT openEditorWindow(const QUuid *classId, int entry, QWidget **out, const QRect *, bool) override
    {
        opened.append(entry);
        if (out)
            *out = nullptr;
        if (!addOn || !classId || *classId != uuidFromGuid(kSurroundClassId))
            return E_FAIL;
        HRESULT result = E_FAIL;
        QWidget *window = addOn->createEditor(entry, &result);
        if (!window)
            return result;
        if (auto *extensions = dynamic_cast<IEditorExtensions_orbix *>(window))
            extensions->setMemAPI(model);
        if (out)
            *out = window;
        return S_OK;
    }

    QPointer<QWidget> mainWindow;
    FakeCodec *codec = nullptr;
    IGenericEditorPluginInterface_orbix *addOn = nullptr;
    IMemAPI *model = nullptr;
    QList<int> opened;
};

// The next widget the Tab key reaches from widget.
inline QWidget *nextInTabOrder(QWidget *widget)
{
    for (QWidget *next = widget->nextInFocusChain(); next != widget; next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            return next;
    }
    return widget;
}

// Deferred deletes run: a dialog that scheduled its own deletion is gone after this.
inline void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The plug-in object initialised with a console model and the services above.
struct AddOnOn
{
    // initialise() follows, once the model exists (a model that is given the services).
    AddOnOn()
        : object(orbix_factory())
    {
        services.addOn = object;
    }
    explicit AddOnOn(IMemAPI &model)
        : AddOnOn()
    {
        initialise(model);
    }
    void initialise(IMemAPI &model)
    {
        services.model = &model;
        object->initialise(&model, &services);
    }
    ~AddOnOn()
    {
        runDeferredDeletes();
        object->Release();
    }

    // The re-synchronise dialog as the editor makes it for the menu: given the model.
    AskUser2SyncIEditorExtensions *resyncDialog(IMemAPI &model)
    {
        HRESULT result = E_FAIL;
        auto *dialog = dynamic_cast<AskUser2SyncIEditorExtensions *>(
            object->createEditor(SurroundAddOn::kReSynchronizeEntry, &result));
        if (dialog)
            dialog->setMemAPI(&model);
        return dialog;
    }
    SyncIEditorExtensions *syncWindow(IMemAPI &model)
    {
        HRESULT result = E_FAIL;
        auto *window = dynamic_cast<SyncIEditorExtensions *>(object->createEditor(SurroundAddOn::kSyncEntry, &result));
        if (window)
            window->setMemAPI(&model);
        return window;
    }

    Services services;
    IGenericEditorPluginInterface_orbix *object;
};

// Threaded tests keep painting out: Qt paints a progress bar with the threads of its pool,
// whose hand-over ThreadSanitizer cannot see. While this lives, no widget paints.
class NoPainting final : public QObject
{
public:
    NoPainting() { qApp->installEventFilter(this); }
    ~NoPainting() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }
    // Only widgets' events are read: an event another thread posted (a marshalled call) is
    // seen here before its receiver takes the lock that hands it over.
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        return receiver->isWidgetType() && event->type() == QEvent::Paint;
    }
};

using TestLib::whenModal;

// The progress dialog's Stop button, as the user presses it.
inline void pressStop(QProgressDialog *progress)
{
    if (auto *stop = progress->findChild<QAbstractButton *>())
        stop->click();
}

// Clicks the dialog's button of that object name when it shows.
inline void answerDialog(const char *button)
{
    whenModal([name = QString::fromLatin1(button)](QWidget *modal) {
        if (auto *clicked = modal->findChild<QAbstractButton *>(name))
            clicked->click();
    });
}

// Runs fn on the GUI thread every millisecond, also while a run waits in its nested
// loop, until it answers true.
inline void whileRunning(std::function<bool()> fn)
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn] {
        if (fn()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(1);
}

} // namespace SyncTest
