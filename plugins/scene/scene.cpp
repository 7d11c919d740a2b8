/*
 * Builds the scene window's form and reacts to it: four stacked pages under a tab bar, the first
 * three filled on demand through createPageWidget(), the fourth generated from the table
 * kChannelGroups. The constructor builds the controls, lets languageChange() give them their
 * parameter addresses and connects the signals last. Page changes end in slotTabChanged(), whether
 * they come from the tabs or from a derived class. The four bulk commands share switchAll(), which
 * collects undo data before it writes. The form alone has no model and opens no windows; a derived
 * class supplies both through the virtual getMemAPI() and createPageWidget().
 */
#include "scene.h"

#include "sceneids.h"

#include <conoffbutton_orbix.h>
#include <ctextslider_orbix.h>
#include <cthtabwidget_orbix.h>
#include <iconsolememapi.h>
#include <imemapi.h>
#include <ipromptprovider_orbix.h>
#include <nsformcommon.h>
#include <nsutilities.h>

#include <QBuffer>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDataStream>
#include <QFrame>
#include <QGridLayout>
#include <QMouseEvent>
#include <QStackedWidget>

#include <memory>

using namespace NSFormCommon;

namespace {

const QColor kFormBackground(102, 102, 102);
const QColor kPageBackground(67, 68, 78);
const QColor kSliderText(165, 207, 211);
const QColor kSliderBackground(49, 50, 119);

// One picture file carries all three sub-images of the button. With no focus policy, a click
// leaves the keyboard focus where it was.
COnOffButton_orbix *pictureButton(QWidget *parent, const char *name, const QRect &geometry, const QString &picture)
{
    auto *button = new COnOffButton_orbix(parent, name);
    button->setGeometry(geometry);
    button->setnSubImages(3);
    button->setCombinedImage(NS_Utilities::loadPixmap(picture));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

CTextSlider_orbix *fadeSlider(QWidget *parent, const QString &name, const QPoint &position, int maximum)
{
    // The Latin-1 text is a temporary that ends with this statement, so the pointer is valid
    // during the constructor call only.
    auto *slider = new CTextSlider_orbix(parent, name.toLatin1().constData());
    slider->setGeometry(QRect(position, QSize(35, 13)));
    QPalette pal = slider->palette();
    pal.setColor(QPalette::WindowText, kSliderText);
    pal.setColor(QPalette::Window, kSliderBackground);
    slider->setPalette(pal);
    // The slider is editable and therefore takes the focus on a click, unlike the buttons.
    slider->setFocusPolicy(Qt::ClickFocus);
    slider->setMaxValue(maximum);
    slider->setRangeDiv(10);
    slider->setTableId(-1);
    slider->setEditable(true);
    slider->setValueLabel(QString());
    slider->setMatchLabel(QStringLiteral("----"));
    return slider;
}

// The parameters of a channel's three controls, in the order the form makes them.
constexpr const char *kChannelParameters[] = {"kFadeLevelOn", "kFadeTime", "kFadeStartOffset"};

} // namespace

// One group of channels on the fade time page.
struct Scene::TChannelGroup
{
    // A pointer to member, because the table is static and serves every Scene object: it names the
    // group pointer that the row fills. buildFadeTimePage() also compares it to single out the
    // fxrtn and stereo groups.
    QButtonGroup *Scene::*group;
    const char *prefix; // of the group's and its controls' names
    QRect geometry; // inside frame48
    const char *background;
    int channels;
    // Several rows may share a block, as input, stin and fxrtn do; their elements must then not
    // overlap. Here they take 0x00 to 0x2F, 0x30 to 0x36 and 0x38 to 0x3E.
    const char *block;
    int firstElement;
    int elementStep;
    int maximum; // raw, of both sliders
    int rowShift; // the input channels sit one pixel lower
};

namespace {

// Eight channels a row, 38 x 57 pixels a channel.
constexpr int kColumns = 8;
constexpr int kColumnStep = 38;
constexpr int kRowStep = 57;

} // namespace

// clang-format off
const Scene::TChannelGroup Scene::kChannelGroups[] = {
    {&Scene::input_BGroup,  "input",  {15, 83, 303, 336},  "fade_input_bak.png",  48, "kInputFadeTime",  0x00, 1, 6000, 1},
    {&Scene::stin_BGroup,   "stin",   {15, 446, 151, 50},  "fade_stin_bak.png",    4, "kInputFadeTime",  0x30, 2, 6000, 0},
    {&Scene::fxrtn_BGroup,  "fxrtn",  {167, 446, 151, 50}, "fade_fxrtn_bak.png",   4, "kInputFadeTime",  0x38, 2, 600,  0},
    {&Scene::mix_BGroup,    "mix",    {356, 84, 303, 164}, "fade_mix_bak.png",    24, "kMixFadeTime",    0x00, 1, 6000, 0},
    {&Scene::matrix_BGroup, "matrix", {356, 277, 303, 50}, "fade_matrix_bak.png",  8, "kMatrixFadeTime", 0x00, 1, 600,  0},
    {&Scene::stereo_BGroup, "stereo", {356, 355, 75, 50},  "fade_stereo_bak.png",  2, "kStereoFadeTime", 0x00, 2, 600,  0},
    {&Scene::dca_BGroup,    "dca",    {356, 446, 303, 50}, "fade_dca_bak.png",     8, "kDCAFadeTime",    0x00, 1, 600,  0},
};
// clang-format on

Scene::Scene(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pairModeHop(this, &Scene::relabelInputChannels)
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("Scene"));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setMinimumSize(870, 600);
    setBackgroundColour(this, kFormBackground);
    setFontFamily(this, "Tarnhold Dot Font 1");

    SceneLayout = new QGridLayout(this);
    SceneLayout->setObjectName(QStringLiteral("SceneLayout"));
    SceneLayout->setContentsMargins(11, 11, 11, 11);
    SceneLayout->setSpacing(6);

    SceneTab = new CTHTabWidget_orbix(this, "SceneTab");
    setBackgroundColour(SceneTab, kPageBackground);
    SceneTab->setTabBGColour(kFormBackground);
    SceneTab->setActiveTextColour(QColor(255, 255, 255));
    SceneTab->setInactiveTextColour(QColor(170, 170, 170));
    SceneTab->setFrameShown(true);
    SceneTab->setBoldCurrentTab(true);
    SceneTab->setTabSpacing(10);
    SceneLayout->addWidget(SceneTab, 0, 0);

    // The stack is a child of the tab widget at a fixed place; the constructor puts it into no
    // layout.
    widgetStack = new QStackedWidget(SceneTab);
    widgetStack->setObjectName(QStringLiteral("widgetStack"));
    widgetStack->setGeometry(26, 26, 812, 550);
    widgetStack->setMinimumSize(0, 0);
    setBackgroundColour(widgetStack, kPageBackground);
    widgetStack->setFrameShape(QFrame::NoFrame);
    widgetStack->setLineWidth(0);

    const auto addPage = [this](const char *pageName) {
        auto *page = new QWidget(widgetStack);
        page->setObjectName(QString::fromLatin1(pageName));
        widgetStack->addWidget(page);
        return page;
    };
    // The pages are added in the order of the Page enum, because a tab's index is used directly as
    // the stack's index. A new page needs the same position in the enum, here and in the titles
    // set by languageChange().
    page_SceneMemory = addPage("page_SceneMemory");
    page_SelectiveRecall = addPage("page_SelectiveRecall");
    page_RecallSafe = addPage("page_RecallSafe");
    page_FadeTime = addPage("page_FadeTime");

    page_FadeTimeLayout = new QGridLayout(page_FadeTime);
    page_FadeTimeLayout->setObjectName(QStringLiteral("page_FadeTimeLayout"));
    page_FadeTimeLayout->setContentsMargins(0, 0, 0, 0);
    page_FadeTimeLayout->setSpacing(0);
    // Must come before languageChange() and the connections below, which use the buttons and
    // m_channels that this call creates.
    buildFadeTimePage();
    page_FadeTimeLayout->addWidget(frame48, 0, 0);

    // During construction the call reaches Scene's own version, even when a derived class
    // overrides it.
    languageChange();
    resize(QSize(870, 608).expandedTo(minimumSizeHint()));

    // The stack is connected first and so turns to the page before slotTabChanged() fills it.
    // Scene's own tabChanged() signal runs the other way: it asks the tab widget to change.
    connect(SceneTab, &CTHTabWidget_orbix::tabChanged, widgetStack, &QStackedWidget::setCurrentIndex);
    connect(this, &Scene::tabChanged, SceneTab, &CTHTabWidget_orbix::changeTab);
    connect(SceneTab, &CTHTabWidget_orbix::tabChanged, this, &Scene::slotTabChanged);
    connect(SceneTab, &CTHTabWidget_orbix::aboutToShow, this, &Scene::slotAboutToShow);
    connect(setAll_Input, &COnOffButton_orbix::clicked, this, &Scene::setAllInput);
    connect(clearAll_Input, &COnOffButton_orbix::clicked, this, &Scene::clearAllInput);
    connect(setAll_Output, &COnOffButton_orbix::clicked, this, &Scene::setAllOutput);
    connect(clearAll_Output, &COnOffButton_orbix::clicked, this, &Scene::clearAllOutput);
}

Scene::~Scene() = default;

// Turns each table row into a frame with a button group, and each of its channels into a switch
// and two sliders. Needs page_FadeTime; the constructor then places frame48 in that page's layout.
void Scene::buildFadeTimePage()
{
    frame48 = new QFrame(page_FadeTime);
    frame48->setObjectName(QStringLiteral("frame48"));
    frame48->setMaximumSize(675, 505);
    setBackgroundPicture(frame48, "fade_bak.png");
    frame48->setFrameShape(QFrame::StyledPanel);
    frame48->setFrameShadow(QFrame::Raised);
    frame48->setLineWidth(0);

    for (const TChannelGroup &channelGroup : kChannelGroups) {
        const QString prefix = QString::fromLatin1(channelGroup.prefix);
        auto *box = new QFrame(frame48);
        box->setObjectName(prefix + QStringLiteral("_BGroup"));
        box->setGeometry(channelGroup.geometry);
        box->setFrameShape(QFrame::NoFrame);
        box->setLineWidth(0);
        setBackgroundPicture(box, channelGroup.background);
        if (channelGroup.group == &Scene::fxrtn_BGroup)
            setForegroundColour(box, Qt::black);

        // Qt 6: every button under an explicit id, and not exclusive, so that the bulk
        // commands and the relabelling find each one and a switch never turns others off.
        auto *group = new QButtonGroup(box);
        group->setObjectName(box->objectName());
        group->setExclusive(false);
        // Sets input_BGroup and its like through the row's member pointer. Nothing may use one of
        // these pointers before this line has run for its row.
        this->*channelGroup.group = group;

        for (int k = 1; k <= channelGroup.channels; ++k) {
            // Channel 10 of the input group gets row 9 / 8 = 1 and column 9 % 8 = 1, hence x = 38
            // and, with the row shift of 1, y = 58.
            const int row = (k - 1) / kColumns;
            const int column = (k - 1) % kColumns;
            const int x = kColumnStep * column;
            const int y = kRowStep * row + channelGroup.rowShift;
            // The two stereo switches use fade_nsw_a.png and fade_nsw_b.png. In the other groups
            // the picture carries the channel's number within its group, so channel 5 uses
            // fade_nsw_5.png.
            const QString picture = channelGroup.group == &Scene::stereo_BGroup
                ? QStringLiteral("fade_nsw_%1.png").arg(QChar(k == 1 ? 'a' : 'b'))
                : QStringLiteral("fade_nsw_%1.png").arg(k);
            auto *button = pictureButton(box, (prefix + QStringLiteral("_Fade%1").arg(k)).toLatin1().constData(),
                                         QRect(x, y, 37, 11), picture);
            // Ids count from 0 while k and the object names count from 1: input_Fade1 has id 0.
            // switchAll() and relabelInputChannels() rely on ids without gaps.
            group->addButton(button, k - 1);
            auto *fadeTime
                = fadeSlider(box, prefix + QStringLiteral("_Edit%1").arg(k), {x + 1, y + 13}, channelGroup.maximum);
            // The slider is 13 pixels high and ends at y + 50, which leaves room before the next
            // row at y + 57.
            auto *offset
                = fadeSlider(box, prefix + QStringLiteral("_Offset%1").arg(k), {x + 1, y + 37}, channelGroup.maximum);
            // The address of the table row may be kept, since the table is static and outlives the
            // form. The values stand in the order of the fields of TChannelControls.
            m_channels.push_back({button, fadeTime, offset, &channelGroup, k});
        }
    }
    // Found by name, so this depends on the prefix "stin" and on the suffix made in the loop
    // above. When nothing is found, the format stays as it was.
    if (auto *stinEdit1 = frame48->findChild<CTextSlider_orbix *>(QStringLiteral("stin_Edit1")))
        stinEdit1->setFormatLabel(QStringLiteral("%0.1f"));

    fading_Button = pictureButton(frame48, "fading_Button", {51, 20, 37, 11}, QStringLiteral("fade_nsw_enable.png"));
    panning_Button = pictureButton(frame48, "panning_Button", {229, 20, 37, 11}, QStringLiteral("fade_nsw_enable.png"));
    allinput_Button
        = pictureButton(frame48, "allinput_Button", {269, 14, 81, 11}, QStringLiteral("fade_tsw_allinputchannel.png"));
    // This button and the next are both bound to kFadePanMode in languageChange(); their clip
    // values, 2 here and 1 below, tell them apart.
    allinput_Button->setBoolClipValue(2);
    allinput_Button->setOnStateTrigger(kOnOffTriggerNone);
    allinput_Button_2
        = pictureButton(frame48, "allinput_Button_2", {269, 26, 81, 11}, QStringLiteral("fade_tsw_sameasfading.png"));
    allinput_Button_2->setInvertedLogic(false);
    allinput_Button_2->setBoolClipValue(1);
    allinput_Button_2->setOnStateTrigger(kOnOffTriggerNone);

    // The command buttons get no parameter address. They act only through clicked(), which the
    // constructor connects to the bulk commands.
    const auto command = [this](const char *name, const QRect &geometry, const char *picture) {
        auto *button = pictureButton(frame48, name, geometry, QString::fromLatin1(picture));
        button->setOnStateTrigger(kOnOffTriggerNone);
        return button;
    };
    setAll_Input = command("setAll_Input", {224, 53, 51, 11}, "fade_psw_setall.png");
    clearAll_Input = command("clearAll_Input", {277, 53, 51, 11}, "fade_psw_clearall.png");
    setAll_Output = command("setAll_Output", {566, 53, 51, 11}, "fade_psw_setall.png");
    clearAll_Output = command("clearAll_Output", {619, 53, 51, 11}, "fade_psw_clearall.png");
}

// Sets the parameter addresses as well as the texts, so every control must exist before the first
// call.
void Scene::languageChange()
{
    setWindowTitle(tr("Scene"));
    // One string holds the four titles, in the order of the Page enum. A translation has to keep
    // the semicolons and that order.
    SceneTab->setTitleString(tr("SCENE MEMORY;SELECTIVE RECALL;RECALL SAFE;FADE TIME"));

    for (const TChannelControls &channel : m_channels) {
        // Channel 3 of the fxrtn group gets 0x38 + 2 * 2 = 0x3C, so its switch is bound to
        // "3CkInputFadeTime/kFadeLevelOn".
        const int element = channel.group->firstElement + channel.group->elementStep * (channel.number - 1);
        const QString prefix = QString::asprintf("%02X%s/", element, channel.group->block);
        channel.fade->setNamedAddress(prefix + QLatin1String(kChannelParameters[0]));
        channel.fadeTime->setNamedAddress(prefix + QLatin1String(kChannelParameters[1]));
        channel.offset->setNamedAddress(prefix + QLatin1String(kChannelParameters[2]));
    }

    fading_Button->setNamedAddress(QStringLiteral("00kSceneFadeTimeEnable/kFadeLevelOn"));
    panning_Button->setNamedAddress(QStringLiteral("00kSceneFadeTimeEnable/kFadePanOn"));
    allinput_Button->setNamedAddress(QStringLiteral("00kSceneFadeTimeEnable/kFadePanMode"));
    allinput_Button_2->setNamedAddress(QStringLiteral("00kSceneFadeTimeEnable/kFadePanMode"));
}

// With null, switchAll() writes without an undo record and queryClose() agrees without a message.
IMemAPI *Scene::getMemAPI() const
{
    return nullptr;
}

// The failure makes goSetupPageLib() leave the page empty and its window pointer null, so a later
// visit asks again.
HRESULT Scene::createPageWidget(const QUuid &, int, QWidget **)
{
    return E_FAIL;
}

bool Scene::queryClose(bool)
{
    IMemAPI *model = getMemAPI();
    IConsoleMemAPI *console = model ? model->consoleMemAPI(0) : nullptr;
    // The tests stop at the first that decides, so a null console is never asked anything. Without
    // a connected console no message appears.
    if (!console || !console->isConnected() || !console->isSceneEdited(0, 0))
        return true;
    NS_Utilities::promptProvider().message(this, NS_Utilities::IPromptProvider_orbix::Warning, QStringLiteral("ORBIX"),
                                           tr("Scene is not saved yet !"));
    return true;
}

// The QWidget slot of this name is not virtual, so a call through a QWidget pointer does not come
// here.
void Scene::showMaximized()
{
    QWidget::showMaximized();
}

// An empty hook, which SceneIEditorExtensions::attachModel() calls once the controls are bound to
// the model.
void Scene::postInitialize()
{ }

void Scene::slotAboutToShow(int)
{ }

// Fills a page when it becomes current and then remembers it. The tab signal and
// SceneIEditorExtensions::switchToPostedPage() both lead here, so the same page may arrive twice
// in a row.
void Scene::slotTabChanged(int page)
{
    // A page outside the tabs (a damaged layout, a stray call) changes nothing.
    if (page < 0 || page >= PageCount)
        return;
    // m_currentPage starts at -1, so the first call for page 0 is no repeat. A window deleted
    // while its page is current is asked for only after another page has been visited.
    if (page == m_currentPage)
        return;
    switch (page) {
    case SceneMemoryPage:
        goSetupPageLib(sceneClassUuid(kSceneMemoryClassId), 1, page_SceneMemory, &sceneMemoryWindow);
        break;
    case SelectiveRecallPage:
        goSetupPageLib(sceneClassUuid(kSelectiveRecallClassId), 1, page_SelectiveRecall, &selectiveRecallWindow);
        break;
    case RecallSafePage:
        goSetupPageLib(sceneClassUuid(kRecallSafeClassId), 1, page_RecallSafe, &recallSafeWindow);
        break;
    // Only the fade time page gets here, as the range was checked above; the constructor has
    // already built it.
    default:
        break;
    }
    // Set even when no window came back: the page is current all the same, though empty.
    m_currentPage = page;
}

void Scene::goSetupPageLib(const QUuid &uuid, int iLib, QWidget *pParent, QPointer<QWidget> *pWidget)
{
    // The second test reads the QPointer, which is null again once its window has been deleted. A
    // living window is kept and not opened twice.
    if (!pWidget || *pWidget || iLib == -1 || !pParent)
        return;
    QWidget *window = nullptr;
    // Success without a window counts as failure too. *pWidget is still null then, which allows
    // another try.
    if (FAILED(createPageWidget(uuid, iLib, &window)) || !window)
        return;
    *pWidget = window;
    // A page asked for again, after its window was deleted from outside, keeps its layout.
    auto *layout = qobject_cast<QGridLayout *>(pParent->layout());
    if (!layout) {
        layout = new QGridLayout(pParent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Embedding comes before addWidget(), which would otherwise reparent the window itself and
    // bypass what a derived class does in embedPageWindow().
    embedPageWindow(window, pParent);
    layout->addWidget(window, 0, 0);
}

void Scene::embedPageWindow(QWidget *window, QWidget *page)
{
    // Empty flags make a top-level window a plain child. setParent() also hides the widget, which
    // is why show() follows.
    window->setParent(page, Qt::WindowFlags());
    window->move(0, 0);
    window->show();
}

// attachModel() names this slot as text through SLOT(), so a changed name or parameter breaks the
// link at run time, without a compile error.
void Scene::handle_VerticalChange(int v)
{
    // The console's report may come on the MIDI thread; the pictures change on the GUI
    // thread, for the latest pair mode reported.
    m_pairModeHop.report(v);
}

void Scene::relabelInputChannels(int pairMode)
{
    // 48 is the channel count of the input row in kChannelGroups; the two must agree.
    for (int i = 0; i < 48; ++i) {
        auto *button = qobject_cast<COnOffButton_orbix *>(input_BGroup->button(i));
        if (!button)
            continue;
        // In mode 0 the numbers run on from 1. In other modes even ids count from 1 and odd ids
        // from 25: ids 0, 1, 2 and 47 show 1, 25, 2 and 48. Only the picture changes; the id and
        // the address stay.
        const int number = pairMode == 0 ? i + 1 : (i % 2 == 0 ? i / 2 + 1 : i / 2 + 25);
        button->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("fade_nsw_%1.png").arg(number)));
        button->reloadImage();
        button->updateErasePixmap(nullptr);
    }
}

// The DCA group counts as input side, although its box stands in the right half of the page among
// the output groups.
void Scene::setAllInput()
{
    switchAll({input_BGroup, stin_BGroup, fxrtn_BGroup, dca_BGroup}, 1);
}

void Scene::clearAllInput()
{
    switchAll({input_BGroup, stin_BGroup, fxrtn_BGroup, dca_BGroup}, 0);
}

void Scene::setAllOutput()
{
    switchAll({mix_BGroup, matrix_BGroup, stereo_BGroup}, 1);
}

void Scene::clearAllOutput()
{
    switchAll({mix_BGroup, matrix_BGroup, stereo_BGroup}, 0);
}

// Works in three steps: collect the switches, record them, write them. The record must be made
// before setValue(), or it would hold the new values.
void Scene::switchAll(std::initializer_list<QButtonGroup *> side, int value)
{
    // One list serves both passes, so the record and the writes cover the same switches in the
    // same order.
    QList<COnOffButton_orbix *> buttons;
    for (QButtonGroup *group : side) {
        // The number of buttons serves as the upper bound of the ids, which holds because the ids
        // run from 0 without gaps.
        const int count = int(group->buttons().size());
        for (int id = 0; id < count; ++id) {
            if (auto *button = qobject_cast<COnOffButton_orbix *>(group->button(id)))
                buttons.append(button);
        }
    }

    // The model takes the record; without a model there is none to make.
    IMemAPI *model = getMemAPI();
    std::unique_ptr<QBuffer> record;
    if (model) {
        record = std::make_unique<QBuffer>();
        record->open(QIODevice::WriteOnly);
        QDataStream stream(record.get());
        for (COnOffButton_orbix *button : std::as_const(buttons))
            button->writeUndo(stream);
    }
    for (COnOffButton_orbix *button : std::as_const(buttons))
        button->setValue(value);
    // A record exists only when there is a model, so model needs no second test.
    if (record) {
        // The buffer is open for writing only and has to be closed before it can be opened for
        // reading. release() gives the record away, so nothing here may touch it afterwards.
        record->close();
        model->pushUndoRecord(record.release());
    }
}

void Scene::mousePressEvent(QMouseEvent *event)
{
    // Left to the parent: the workspace frame handles it.
    event->ignore();
}

void Scene::closeEvent(QCloseEvent *event)
{
    // The decision is virtual: Scene's version always agrees, but an override can keep the window
    // open.
    if (queryClose(true))
        event->accept();
    else
        event->ignore();
}
