#pragma once

#include "widgets_global.h"

#include <guid.h>

#include <QObject>

class QWidget;
class TMemProxy_orbix;

// Opens an editor for a channel from a click on a label: the channel is that of proxy's
// binding (a strip's fader). A click with exactly the modifier button (0 none, 0x200
// Control, as the forms give Qt 3's button states), inside the label's hot spot when it
// has one, first makes the channel the console's selected one
// ("kBackupKeySelect/kKeySelectSelCh") and then asks the editor's services to open entry
// of the class id. Lives as a child of the label; a proxy without model opens nothing.
class ORBIX_WIDGETS_EXPORT EditorOpener_orbix : public QObject
{
    Q_OBJECT

public:
    static constexpr int kControlButton = 0x200;

    EditorOpener_orbix(QWidget *label, TMemProxy_orbix *proxy, const V_GUID_orbix &classId, int entry, int button,
                       int reserved);

    int entry() const { return m_entry; }

    // The click: select the channel, open the entry. Returns the services' answer, or
    // E_FAIL without model or services.
    int open();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_label;
    TMemProxy_orbix *m_proxy;
    V_GUID_orbix m_classId;
    int m_entry;
    int m_button;
};
