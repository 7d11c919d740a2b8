#pragma once

#include <guid.h>

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

class IClientServices;

namespace NSLibraryCommon {

// The library window's class id, in textual byte order. No plug-in of this system offers
// it: the helper opens it whenever one that does is loaded.
// clang-format off
inline constexpr V_GUID_orbix kLibraryWindowClassId{0x2180E9EA, 0x0D61, 0x4604,
                                                    0xBE, 0x33, 0x6F, 0xCC, 0x71, 0xE6, 0xF5, 0x21};
// clang-format on

// Ties a window's Library button to the editor's library window: a click opens that
// window at one page (its entry index). A child of the window that owns the button.
class libHelper : public QObject
{
    Q_OBJECT

public:
    explicit libHelper(QObject *parent);

    // A helper below parent whose button's clicks open the library at page. A null
    // button is not connected.
    static libHelper *create(QObject *parent, IClientServices *services, QAbstractButton *libraryButton,
                             unsigned char page);

    QAbstractButton *libraryButton() const { return m_libraryButton; }
    unsigned char page() const { return m_page; }
    IClientServices *services() const { return m_services; }

public slots:
    void doLibrary();

signals:
    // Just before the library window opens, with the helper itself.
    void aboutToShowPage(QObject *helper);

private:
    // The window may drop its button before the helper: held by guard.
    QPointer<QAbstractButton> m_libraryButton;
    unsigned char m_page = 0;
    IClientServices *m_services = nullptr;
};

} // namespace NSLibraryCommon
