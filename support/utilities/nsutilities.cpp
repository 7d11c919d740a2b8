/*
 * Small helpers on top of Qt and the platform layer, for cancel codes, key modifiers, format
 * checks, popups, bundle paths and folder listings. They keep no changing state between calls, and
 * those that ask for the application object cope with there being none. Closing a popup goes
 * through mainThreadRunning() first, since widgets may be touched on the GUI thread alone.
 */
#include "nsutilities.h"

#include <hresult.h>

#include <bundles.h>
#include <keymodifiers.h>

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

#include <cstdint>

namespace NS_Utilities {

bool aborted(long status)
{
    // HRESULTs are 32 bits; a long may carry E_ABORT sign-extended or not.
    return status == kCancelledStatus || static_cast<std::int32_t>(status) == E_ABORT;
}

int modifierState()
{
    const std::uint32_t held = NS_Platform::GetCurrentEventKeyModifiers();
    int state = 0;
    if (held & NS_Platform::shiftKey)
        state |= kShiftButton;
    if (held & NS_Platform::controlKey)
        state |= kControlButton;
    if (held & NS_Platform::optionKey)
        state |= kAltButton;
    return state;
}

bool isFloatFormat(const QString &format)
{
    // Pairs of %% are consumed as plain text, so exactly one lone percent sign can start the
    // conversion. "%5.1f dB" passes; "%d %f", "%*f" and "%lf" do not.
    static const QRegularExpression form(
        QStringLiteral("^(?:[^%]|%%)*%[-+ #0]*\\d{0,2}(?:\\.\\d{1,2})?[fFeEgG](?:[^%]|%%)*$"));
    return form.match(format).hasMatch();
}

int adjustFontSizeForMac(int points)
{
    // 10 gives 12.5 + 0.5, cut to 13; 9 gives 11.25 + 0.5, cut to 11.
    return static_cast<int>(static_cast<float>(points) * 1.25f + 0.5f);
}

QWidget *checkForSystemLimit(QWidget *widget, const char *, bool)
{
    return widget;
}

int numberOfWidgets(QWidget *widget)
{
    if (widget)
        return 1 + int(widget->findChildren<QWidget *>().size());
    return qApp ? int(QApplication::allWidgets().size()) : 0;
}

void milisecondDelay(long ms)
{
    // A negative delay would turn into a huge unsigned one.
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

bool cancelPopupWidgets()
{
    if (!qApp)
        return true;
    if (mainThreadRunning()) {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
    // Asked anew, since closing one popup can leave another one open beneath it.
    return QApplication::activePopupWidget() == nullptr;
}

QString moduleLocation(QString *bundleId)
{
    std::string bundle;
    const bool found = bundleId ? NS_Platform::FindBundleWithIdentifier(bundleId->toLatin1().constData(), &bundle)
                                : NS_Platform::FindMainBundle(&bundle);
    if (!found)
        return QString();
    return QString::fromStdString(NS_Platform::BundleResourcesDirectory(bundle));
}

void enumDirectory(QDir &dir, QStringList &files, bool recursive)
{
    // "." and ".." are left out by the filter as well as by the length test below, so a
    // listing can never climb out of its folder.
    dir.setFilter(QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    const QString here = dir.absolutePath();
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo &entry : entries) {
        if (entry.isFile()) {
            files.append(entry.absoluteFilePath());
            continue;
        }
        if (!recursive || !entry.isDir())
            continue;
        const QString path = entry.absoluteFilePath();
        if (path.size() > here.size() && path != here) {
            // The order set here governs the sub-folder's listing; the AllEntries filter is
            // replaced as soon as the nested call starts.
            QDir sub(path + QLatin1Char('/'), QString(), QDir::Name | QDir::IgnoreCase, QDir::AllEntries);
            enumDirectory(sub, files, true);
        }
    }
}

} // namespace NS_Utilities
