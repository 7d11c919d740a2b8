/*
 * Builds a small window of fixed size from hand-placed widgets and ties its online button to the
 * console model. Reports from the model reach the button through handle_onlineChanged, and clicks
 * go the other way through doOnline. The model comes from the virtual getMemAPI, which gives null
 * here, so a derived class has to supply it before postInitialize can connect anything.
 */
#include "sync.h"

#include <conoffbutton_orbix.h>
#include <formcontrols.h>
#include <imemapi.h>
#include <nsformcommon.h>
#include <statedisplaywidget_orbix.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

using namespace NSFormCommon;
using namespace NSFormControls;

namespace {

const QColor kSceneText(255, 85, 0);

QString latin1(const char *text)
{
    // Made at run time: Qt's caches may keep a text beyond the plug-in's life.
    return QString::fromLatin1(text);
}

} // namespace

Sync::Sync(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // The window names itself, whatever it is given.
    Q_UNUSED(name);
    setObjectName(latin1("Sync"));
    const QSize size(kWidth, kHeight);
    setMinimumSize(size);
    setMaximumSize(size);

    SyncLayout = new QHBoxLayout(this);
    SyncLayout->setObjectName(latin1("SyncLayout"));
    // Without margins or spacing the container covers the whole window, so the positions given
    // below count from the window's own corner.
    SyncLayout->setContentsMargins(0, 0, 0, 0);
    SyncLayout->setSpacing(0);
    SyncLayout->setSizeConstraint(QLayout::SetMinimumSize);

    container = new QFrame(this);
    container->setObjectName(latin1("container"));
    container->setMinimumSize(size);
    container->setMaximumSize(size);
    container->setFrameShape(QFrame::NoFrame);
    container->setFrameShadow(QFrame::Plain);
    container->setLineWidth(0);
    setBackgroundColour(container, Qt::black);
    setBackgroundPicture(container, "brev_sync_bak.png");
    SyncLayout->addWidget(container);

    // Positions are in the container's pixels: the buttons end at y 17, the label spans 24 to 52
    // and the display 57 to 72, inside the height of 75.
    online_offline_button = pictureButton(container, latin1("online_offline_button"), QRect(3, 2, 64, 15),
                                          latin1("brev_sync_psw_on_offline.png"), 3);
    resync_button = pictureButton(container, latin1("resync_button"), QRect(69, 2, 64, 15),
                                  latin1("brev_sync_psw_re_sync.png"), 2);
    resync_button->setLatching(false);
    resync_button->setImagesSwapped(true);

    scene_label = new QLabel(container);
    scene_label->setObjectName(latin1("scene_label"));
    scene_label->setGeometry(39, 24, 53, 28);
    scene_label->setMinimumSize(53, 28);
    scene_label->setMaximumSize(53, 28);
    scene_label->setAlignment(Qt::AlignCenter);
    scene_label->setAutoFillBackground(true);
    setColours(scene_label, kSceneText, Qt::black);
    setFontFamily(scene_label, "Tarnhold Big Font", 13);

    dispVsc = stateDisplay(container, latin1("dispVsc"), QRect(18, 57, 99, 15), latin1("lumo_sync_vsc.png"), 2);

    // This has to follow the creation of the widgets, since it uses four of them. Called from a
    // constructor, it runs Sync's own version and not an override.
    languageChange();
    // The clicks go to virtual slots, so a derived class changes what a button does by overriding
    // the slot, without a new connection.
    connect(online_offline_button, &QAbstractButton::clicked, this, &Sync::doOnline);
    connect(resync_button, &QAbstractButton::clicked, this, &Sync::doReSync);
    // The size hint can't push the window past its maximum of 136 x 75, because resize stays
    // within the limits set above.
    resize(size.expandedTo(minimumSizeHint()));
    setFixedSize(this->size());
}

Sync::~Sync() = default;

IMemAPI *Sync::getMemAPI() const
{
    return nullptr;
}

void Sync::postInitialize(int)
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    // Connecting comes before the first reading, so a change between the two would still be
    // reported.
    model->connectSignal(SIGNAL(onlineChanged(bool)), this, SLOT(handle_onlineChanged(bool)), true);
    // The model announces only changes: the button shows the connection from the start.
    handle_onlineChanged((model->onlineState() & 3) == 3);
}

void Sync::handle_onlineChanged(bool online)
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    // The report alone doesn't light the button, the model must still have both low bits set: true
    // with state 1 or 2 shows off, true with state 3 shows on.
    online_offline_button->setOn(online && (model->onlineState() & 3) == 3);
}

// The form has no plug-in object to open the dialog with.
void Sync::doReSync()
{ }

void Sync::doOnline()
{
    // The click has toggled the button already.
    IMemAPI *model = getMemAPI();
    // Without bit value 2 in the state, the click is undone and nothing is written to the model.
    if (!model || !(model->onlineState() & 2)) {
        online_offline_button->setOn(false);
        return;
    }
    // Bit value 2 stays set either way and the button decides bit value 1: on writes 3, off writes
    // 2.
    model->setOnlineState(online_offline_button->isOn() ? 3 : 2);
}

void Sync::languageChange()
{
    setWindowTitle(tr("Sync"));
    online_offline_button->setText(QString());
    resync_button->setText(QString());
    scene_label->setText(latin1("456."));
    dispVsc->setNamedAddress(latin1("00kSetupVSCOn/kVSCOn"));
}
