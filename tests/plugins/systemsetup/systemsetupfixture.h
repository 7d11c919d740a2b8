#pragma once

// The editor's side of the System Setup dialog: the plug-in object, services, model,
// preferences and port proxy, and the dialog run as the editor runs it.
#include <editorsidedoubles.h>

#include <ieditorextensions_orbix.h>
#include <igenericeditorplugininterface_orbix.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

extern "C" IGenericEditorPluginInterface_orbix *orbix_factory();

using namespace EditorSide;

namespace {

const QUuid kPortA = QUuid::fromString(QStringLiteral("{11111111-0000-0000-0000-000000000001}"));
const QUuid kPortB = QUuid::fromString(QStringLiteral("{22222222-0000-0000-0000-000000000002}"));
const QUuid kGone = QUuid::fromString(QStringLiteral("{33333333-0000-0000-0000-000000000003}"));

// The editor's side: plug-in object, services, model, preferences and port proxy.
struct Fixture
{
    Fixture()
    {
        model.port = &port;
        model.prefs = &prefs;
        model.services = &services;
        services.codec = &codec;
        prefs.sets[0] = {{0, 0},
                         {8, QUuid().toString()},
                         {9, QUuid().toString()},
                         {10, 1},
                         {14, 1},
                         {18, 0},
                         {19, 0},
                         {20, 0},
                         {21, 0},
                         {22, 1},
                         {23, 172},
                         {24, 168},
                         {25, 153},
                         {1025, QStringLiteral("/sessions")}};
        addOn = orbix_factory();
        addOn->initialise(&model, &services);
    }
    ~Fixture() { addOn->Release(); }

    // Opens the dialog as the editor does, lets during() look at it, then closes it with
    // OK (true) or Cancel.
    void run(const std::function<void(QDialog *)> &during, bool accept)
    {
        HRESULT result = E_UNEXPECTED;
        QWidget *window = addOn->createEditor(1, &result);
        QVERIFY(window);
        QCOMPARE(result, S_OK);
        IEditorExtensions_orbix *extensions = addOn->getEditorExtensions(window, &result);
        QVERIFY(extensions);
        for (IMemAPI *given : attachments)
            QCOMPARE(extensions->setMemAPI(given), S_OK);
        bool seen = false;
        QTimer answer;
        answer.setInterval(1);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || seen)
                return;
            seen = true;
            during(dialog);
            dialog->findChild<QPushButton *>(accept ? "buttonOk" : "buttonCancel")->click();
        });
        answer.start();
        QCOMPARE(extensions->execute(), S_OK);
        QVERIFY(seen);
        QPointer<QWidget> gone(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
    }

    // What the editor gives the dialog before it runs, in order (null takes it away).
    QList<IMemAPI *> attachments{&model};

    Preferences prefs;
    PortProxy port;
    Codec codec;
    Services services;
    Model model;
    IGenericEditorPluginInterface_orbix *addOn = nullptr;
};

} // namespace
