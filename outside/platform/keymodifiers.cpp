#include "keymodifiers.h"

#include <QGuiApplication>
#include <QThread>

#include <atomic>

namespace NS_Platform {

namespace {

std::atomic<KeyModifierSource> installedSource{nullptr};

std::uint32_t windowSystemModifiers()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return 0;
    // Asking the window system belongs on the GUI thread; elsewhere the state that the
    // last input event brought is the best there is.
    const Qt::KeyboardModifiers held = QThread::currentThread() == app->thread()
                                           ? QGuiApplication::queryKeyboardModifiers()
                                           : QGuiApplication::keyboardModifiers();
    std::uint32_t bits = 0;
    if (held & Qt::ShiftModifier)
        bits |= shiftKey;
    if (held & Qt::ControlModifier)
        bits |= controlKey;
    if (held & Qt::AltModifier)
        bits |= optionKey;
    if (held & Qt::MetaModifier)
        bits |= cmdKey;
    return bits;
}

} // namespace

std::uint32_t GetCurrentEventKeyModifiers()
{
    const KeyModifierSource source = installedSource.load();
    return source ? source() : windowSystemModifiers();
}

KeyModifierSource SetKeyModifierSource(KeyModifierSource source)
{
    return installedSource.exchange(source);
}

} // namespace NS_Platform
