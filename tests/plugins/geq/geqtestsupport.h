#pragma once

// What the GEQ window's tests share: the plug-in object initialised with the console model
// and a double of the editor's services, the model joined to the simulated console, and
// windows of the plug-in bound to it.

#include <consolelink.h>
#include <fakeclientservices.h>

#include <geqaddon.h>
#include <geqieditorextensions.h>

#include <igenericeditorplugininterface_orbix.h>
#include <tmemproxy.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <functional>

extern "C" IGenericEditorPluginInterface_orbix *orbix_factory();

namespace GEQTest {

// Modules and parameters the window reads or the tests set on the console.
inline constexpr int kKeySelect = 287;
inline constexpr int kKeySelectGEQ = 16;
inline constexpr int kGeqPeq = 114;
inline constexpr int kActiveFx = 117;
inline constexpr int kInputInserts = 126;
inline constexpr int kOutputInserts = 133;
inline constexpr int kMonitorInserts = 134;
inline constexpr int kPeq = 116;
inline constexpr int kGeqOn = 0, kGeqFlat = 1, kGeqLimit = 2, kGeqLink = 35;
inline constexpr int kFirstGain = 4, kGains = 31;

inline int geqBlock()
{
    return moduleOf("kGEQ");
}

// The editor's services as far as the GEQ windows use them: windows opened by class id
// are recorded, and handed to onOpen when set.
struct RecordingServices : TestLib::FakeClientServices
{
    struct Opened
    {
        QUuid classId;
        int entry = 0;
    };
    HRESULT openEditorWindow(const QUuid *classId, int entry, QWidget **out, const QRect *, bool) override
    {
        opened.append({classId ? *classId : QUuid(), entry});
        if (out)
            *out = nullptr;
        return onOpen ? onOpen(entry, out) : E_FAIL;
    }
    QList<Opened> opened;
    std::function<HRESULT(int entry, QWidget **out)> onOpen;
};

// A window that counts the runs of its deferred work and where they ran.
class CountingGEQ : public GEQIEditorExtensions
{
public:
    using GEQIEditorExtensions::GEQIEditorExtensions;

    void doUpdateGainFaders() override
    {
        ++gainUpdates;
        offGuiThread += QThread::currentThread() != QCoreApplication::instance()->thread();
        GEQIEditorExtensions::doUpdateGainFaders();
    }
    void doSetInsertSelection() override
    {
        offGuiThread += QThread::currentThread() != QCoreApplication::instance()->thread();
        GEQIEditorExtensions::doSetInsertSelection();
        selections.append(selectedInsert);
    }
    void libraryClicked() override
    {
        ++libraryClicks;
        GEQIEditorExtensions::libraryClicked();
    }

    int gainUpdates = 0;
    int libraryClicks = 0;
    int offGuiThread = 0;
    QList<int> selections;
};

// The window with a menu of its own painted where it stands on the screen, or a
// dialog centred over it, on a canvas that holds both.
inline QImage overlaid(QWidget *window, QWidget *over)
{
    const QImage under = window->grab().toImage();
    const QImage top = over->grab().toImage();
    QPoint at = over->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint());
    if (over->isWindow() && qobject_cast<QDialog *>(over))
        at = QPoint((under.width() - top.width()) / 2, (under.height() - top.height()) / 2);
    const QRect canvas = QRect(QPoint(), under.size()).united(QRect(at, top.size()));
    QImage image(canvas.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawImage(-canvas.topLeft(), under);
    painter.drawImage(at - canvas.topLeft(), top);
    return image;
}

// Acts on the next modal dialog, from the loop it runs (QTest's clicks wait in it).
class NextModal
{
public:
    explicit NextModal(std::function<void(QDialog *)> act)
        : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            ++seen;
            m_act(dialog);
        });
        m_timer.start();
    }
    // Waits for one more.
    void again() { m_timer.start(); }

    int seen = 0;

private:
    std::function<void(QDialog *)> m_act;
    QTimer m_timer;
};

// Writes the images as <name>-<suffix>.png when the environment variable names a file
// <name>.png; true when it names none or all were written.
inline bool saveScreenshots(const char *variable, const QList<QPair<QString, QImage>> &images)
{
    const QString target = qEnvironmentVariable(variable);
    if (target.isEmpty())
        return true;
    const QString base = target.endsWith(QLatin1String(".png")) ? target.chopped(4) : target;
    for (const auto &[suffix, image] : images) {
        if (!image.save(base + QLatin1Char('-') + suffix + QStringLiteral(".png")))
            return false;
    }
    return true;
}

struct Fixture
{
    Fixture()
        : addOn(orbix_factory())
    {
        addOn->initialise(&link.model, &services);
        link.connect();
    }
    ~Fixture()
    {
        for (const QPointer<GEQIEditorExtensions> &window : std::as_const(windows))
            delete window.data();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        addOn->Release();
    }

    // A following (Active Unit) or locked window that counts its deferred work.
    CountingGEQ *openCounting(bool locked = false)
    {
        auto *owner = dynamic_cast<IAddOnOwner_orbix *>(addOn);
        auto *window
            = newEditorWindow<CountingGEQ>(TEditorWindowContext_orbix{owner, locked ? 22 : 21, nullptr}, locked);
        windows.append(window);
        window->setMemAPI(&link.model);
        return window;
    }

    GEQIEditorExtensions *open(int entry)
    {
        HRESULT result = E_FAIL;
        auto *window = dynamic_cast<GEQIEditorExtensions *>(addOn->createEditor(entry, &result));
        if (!window || result != S_OK)
            return nullptr;
        windows.append(window);
        window->setMemAPI(&link.model);
        return window;
    }

    void fromConsole(int module, int parameter, int element, int value)
    {
        link.console.setValue(module, parameter, element, value);
        link.pump();
    }

    static int boundUnit(QWidget *window) { return window->property(kBoundElementProperty).toInt(); }

    ConsoleLink link;
    RecordingServices services;
    IGenericEditorPluginInterface_orbix *addOn;
    QList<QPointer<GEQIEditorExtensions>> windows;
};

} // namespace GEQTest
