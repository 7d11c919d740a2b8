/*
 * Builds, styles, binds and connects the controls that channel strips have in common. The
 * factories create a control under its parent with name, place and pictures, but give it no
 * address; the bind functions add that separately. connectPairControls then links finished
 * controls so that knobs, fader and labels follow each other. The remaining functions refresh
 * pictures and texts while the strip is in use, or register its send layers and editor openers.
 * Nothing is stored here between calls: the caller holds the pointers and the loaded pictures.
 */
#include "stripform.h"

#include "nsformcommon.h"

#include <ccompositeaux_orbix.h>
#include <ceqcurve_orbix.h>
#include <cguithreadhop_orbix.h>
#include <cheadampcontrols_orbix.h>
#include <chotspotlabel_orbix.h>
#include <clabeldisplay_orbix.h>
#include <clayerdata_orbix.h>
#include <cmeter_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <cselectbutton_orbix.h>
#include <cstatedisplaymulti_orbix.h>
#include <ctextslider_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <editoropener_orbix.h>
#include <guid.h>
#include <imemapi.h>
#include <nsutilities.h>

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QGridLayout>

#include <utility>

namespace NSStripForm {

namespace {

// The channel editor, opened from the number label.
constexpr V_GUID_orbix kChannelEditorClassId{0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D,
                                             0xFF,       0xC9,   0xE2,   0xC2, 0x2B};

QPixmap picture(const char *name)
{
    return NS_Utilities::loadPixmap(QString::fromLatin1(name));
}

// Works on a copy of the widget's present font, so the family and all other attributes stay as
// they are.
void setPointSize(QWidget *widget, int points)
{
    QFont font = widget->font();
    font.setPointSize(points);
    widget->setFont(font);
}

} // namespace

void valueStyle(QWidget *widget, int points)
{
    NSFormCommon::setColours(widget, kStripForeground, kValueBackground);
    // QFont accepts only point sizes above zero, so 0 has to skip the call instead of being passed
    // on.
    if (points > 0)
        setPointSize(widget, points);
}

// subImages must equal the number of states stacked in the picture; three is the default, and
// phantomSwitch asks for four.
void switchStyle(COnOffButton_orbix *button, const char *name, int subImages)
{
    button->setFocusPolicy(Qt::NoFocus);
    button->setnSubImages(subImages);
    button->setCombinedImage(picture(name));
}

void setupSendComposite(CCompositeAux_orbix *composite, const SendPictures &pictures)
{
    // The send count has to agree with appendSendLayers, which registers six layers of four sends:
    // 6 x 4 = 24.
    composite->setSendCount(24);
    composite->setMargin(29);
    composite->setHeaderHeight(9);
    // This list and the next have six entries each, as many as there are send layers; keep them at
    // the same length.
    composite->setHeaderList(QStringLiteral("1;3;3;3;3;3"));
    composite->setLayerList(QStringLiteral("33;35;35;35;35;32"));
    composite->setBackgroundPixmap(picture(pictures.background));
    composite->setAddressingMode(1);
    composite->setSendOnPostImage(picture(pictures.onPost));
    composite->setSendOffPreImage(picture(pictures.offPre));
    composite->setSendOnPreImage(picture(pictures.onPre));
    composite->setSendOffPostImage(picture(pictures.offPost));
    composite->setNailPostImage(picture(pictures.nailPost));
    composite->setNailPreImage(picture(pictures.nailPre));
}

// Loads all four pictures up front, so that a change of the dials' state only swaps a brush. The
// order of the names is kept, and showHaGainBackground relies on it when it computes its index.
HaGainBackgrounds loadHaGainBackgrounds(const std::array<const char *, 4> &pictures)
{
    HaGainBackgrounds backgrounds;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        backgrounds[i] = picture(pictures[i]);
    return backgrounds;
}

void showHaGainBackground(QFrame *section, const HaGainBackgrounds &backgrounds, bool leftEnabled, bool rightEnabled)
{
    QPalette palette = section->palette();
    // Left counts 1 and right counts 2: neither gives index 0, left alone 1, right alone 2, and
    // both 1 + 2 = 3.
    palette.setBrush(QPalette::Window, QBrush(backgrounds[(leftEnabled ? 1 : 0) + (rightEnabled ? 2 : 0)]));
    section->setPalette(palette);
    // Qt does not paint a child widget's Window brush by itself; without this the picture would
    // not appear.
    section->setAutoFillBackground(true);
}

QFrame *setupStrip(QWidget *strip, QGridLayout *layout, const char *background, int fontPoints)
{
    // Equal minimum and maximum sizes fix the strip, so no surrounding layout can stretch or
    // shrink it.
    strip->setMinimumSize(kStripWidth, kStripHeight);
    strip->setMaximumSize(kStripWidth, kStripHeight);
    NSFormCommon::setForegroundColour(strip, kStripForeground);
    NSFormCommon::setFontFamily(strip, "Tarnhold Dot Font 1", fontPoints);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The outline is a child of the strip but is not put into the layout here; it is returned for
    // the caller to place and to fill with sections.
    QFrame *outline
        = NSFormCommon::pictureFrame(strip, "frmMainOutline", QRect(0, 0, kStripWidth, kStripHeight), background);
    // Fixed like the strip itself, so that the outline keeps covering it exactly when a layout
    // manages it.
    outline->setMinimumSize(kStripWidth, kStripHeight);
    outline->setMaximumSize(kStripWidth, kStripHeight);
    return outline;
}

// Sections are stacked by hand: the caller chooses y so that each one starts where the previous
// one ends, and x is 0 throughout.
QFrame *section(QWidget *parent, const char *name, int y, int height, const char *background)
{
    return NSFormCommon::pictureFrame(parent, name, QRect(0, y, kSectionWidth, height), background);
}

// Unlike section(), takes no name, picture or y: it sits at the parent's top left corner under the
// fixed object name "Source".
QFrame *sourceSection(QWidget *parent, int height, const QColor &background)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("Source"));
    frame->setGeometry(0, 0, kSectionWidth, height);
    frame->setFrameShape(QFrame::NoFrame);
    NSFormCommon::setBackgroundColour(frame, background);
    return frame;
}

COnOffButton_orbix *switchButton(QWidget *parent, const char *name, const QRect &geometry, const char *pictureName)
{
    auto *button = control<COnOffButton_orbix>(parent, name, geometry);
    switchStyle(button, pictureName);
    return button;
}

// Sets only the look and the value table; the groups and the address come later from
// bindSourcePopup.
CPopup_orbix *sourcePopup(QWidget *parent, const char *name, const QRect &geometry, const QColor &background)
{
    auto *popup = control<CPopup_orbix>(parent, name, geometry);
    NSFormCommon::setColours(popup, kStripForeground, background);
    setPointSize(popup, 8);
    popup->setColumnsCount(8);
    popup->setLabelSize(QSize(55, 16));
    popup->setTableId(15);
    popup->setButtonTextColor(Qt::white);
    return popup;
}

C48V_orbix *phantomSwitch(QWidget *parent, const char *name, const QRect &geometry, const char *pictureName)
{
    auto *button = control<C48V_orbix>(parent, name, geometry);
    // One sub-image more than an ordinary switch, together with the disable image switched on
    // below.
    switchStyle(button, pictureName, 4);
    button->setHasDisableImage(true);
    return button;
}

C48VDial_orbix *gainDial(QWidget *parent, const char *name, const QRect &geometry, const char *pictureName)
{
    auto *dial = control<C48VDial_orbix>(parent, name, geometry);
    dial->setFocusPolicy(Qt::ClickFocus);
    dial->setnSubImages(62);
    // Of the 62 sub-images, numbered 0 to 61, the last is kept for the disabled state, which
    // leaves 0 to 60, the same 61 that panDial has.
    dial->setDisabledImageIndex(61);
    dial->setCombinedImage(picture(pictureName));
    // showHaGainText asks the model for texts from the same table, -3; change both together, or
    // label and dial would disagree.
    dial->setTableId(-3);
    return dial;
}

// An editable label is the typing side of a pair: connectPairControls passes its valueChanged on
// to the fader or gain dial.
CLabelDisplay_orbix *valueLabel(QWidget *parent, const char *name, const QRect &geometry, bool editable, int points)
{
    auto *label = control<CLabelDisplay_orbix>(parent, name, geometry);
    valueStyle(label, points);
    label->setEditable(editable);
    return label;
}

CTextSlider_orbix *hpfSlider(QWidget *parent, const char *name, const QRect &geometry, int points)
{
    auto *slider = control<CTextSlider_orbix>(parent, name, geometry);
    valueStyle(slider, points);
    slider->setFocusPolicy(Qt::ClickFocus);
    slider->setTableId(10);
    // The table number set above goes together with this switch; the other controls here set a
    // table number alone.
    slider->setUseTableId(true);
    slider->setEditable(true);
    return slider;
}

CEqCurve_orbix *eqCurve(QWidget *parent, const char *name, const QRect &geometry, const char *background,
                        const char *handle)
{
    auto *curve = control<CEqCurve_orbix>(parent, name, geometry);
    curve->setBackgroundImage(picture(background));
    curve->setHandleImage(picture(handle));
    return curve;
}

CHotspotLabel_orbix *numberLabel(QWidget *parent, const char *name, const QRect &geometry, const char *pictureName,
                                 const QRect &hotSpot)
{
    auto *label = control<CHotspotLabel_orbix>(parent, name, geometry);
    NSFormCommon::setForegroundColour(label, Qt::white);
    setPointSize(label, 8);
    label->setAlignment(Qt::AlignCenter);
    // Set by property name, which the compiler cannot check: for a name the class does not
    // declare, Qt would merely store a dynamic property and the picture would not be used.
    label->setProperty("combinedImage", picture(pictureName));
    label->setHotSpot(hotSpot.x(), hotSpot.y(), hotSpot.width(), hotSpot.height());
    return label;
}

CDial_orbix *panDial(QWidget *parent, const char *name, const QRect &geometry, const char *pictureName)
{
    auto *dial = control<CDial_orbix>(parent, name, geometry);
    dial->setFocusPolicy(Qt::ClickFocus);
    dial->setnSubImages(61);
    // This is only the starting picture; showPanMode replaces it when the pan mode is shown.
    dial->setCombinedImage(picture(pictureName));
    dial->setTableId(2);
    return dial;
}

CFader_orbix *fader(QWidget *parent, const char *name, const QRect &geometry, const char *thumb)
{
    auto *fader = control<CFader_orbix>(parent, name, geometry);
    fader->setFocusPolicy(Qt::ClickFocus);
    fader->setThumbImage(picture(thumb));
    // The form flips its fader as Qt 3's sliders needed (they ran downwards): here the
    // highest level already stands at the top.
    fader->setFlipValues(false);
    fader->setTableId(3);
    return fader;
}

CStateDisplayMulti_orbix *groupSafeDisplay(QWidget *parent, const char *name, const QRect &geometry,
                                           const char *onPicture, const char *offPicture)
{
    auto *display = control<CStateDisplayMulti_orbix>(parent, name, geometry);
    // These three properties are also set by name, so their spelling must match the display class
    // exactly.
    display->setProperty("pixImgOnList", picture(onPicture));
    display->setProperty("pixImgOffList", picture(offPicture));
    display->setProperty("iTtlNumber", 18);
    return display;
}

// A switch in the usual three-state style; baseOffset is handed on unchanged as the button's
// selBaseOffset property.
CSelectButton_orbix *selectButton(QWidget *parent, const char *name, const QRect &geometry, const char *pictureName,
                                  int baseOffset)
{
    auto *button = control<CSelectButton_orbix>(parent, name, geometry);
    switchStyle(button, pictureName);
    button->setProperty("selBaseOffset", baseOffset);
    return button;
}

CNameEditor_orbix *nameEditor(QWidget *parent, const char *name, const QRect &geometry, int size, FontUnit unit)
{
    auto *editor = control<CNameEditor_orbix>(parent, name, geometry);
    editor->setColours(QColor(0, 255, 0), kValueBackground);
    QFont font = editor->font();
    // A QFont holds either a pixel or a point size, and setting one replaces the other. Pixels
    // keep the text's height fixed on screen, while points scale with the screen's logical
    // resolution.
    if (unit == FontUnit::Pixels)
        font.setPixelSize(size);
    else
        font.setPointSize(size);
    editor->setFont(font);
    editor->setFocusPolicy(Qt::StrongFocus);
    editor->setFrame(false);
    // Limits typing to four characters, the length of name this editor is meant for.
    editor->setMaxLength(4);
    editor->setAlignment(Qt::AlignHCenter);
    return editor;
}

CMeter_orbix *levelMeter(QWidget *parent, const char *name, const QRect &geometry, const char *pictureName)
{
    auto *meter = control<CMeter_orbix>(parent, name, geometry);
    meter->setMeterImage(picture(pictureName));
    meter->setMeterSelector(3);
    return meter;
}

// As in the other bind functions, the address is set last, after the settings that belong to it.
void bindSourcePopup(CPopup_orbix *popup, const QString &address)
{
    popup->setGroupOverride(QString::fromLatin1("1;48;8;64;16;6;4"));
    popup->setNamedAddress(address);
}

void bindPhantomSwitch(C48V_orbix *button, const QString &inputPatch)
{
    // Without a text the button shows its state through the picture alone.
    button->setText(QString());
    button->setXtraInfo(QString::fromLatin1("kRX812/kRX812Phantom1"));
    button->setNamedAddress(inputPatch);
}

// Differs from bindPhantomSwitch in the parameter named by the extra info; both take the input
// patch as address, so dial and switch of one channel follow the same patch.
void bindGainDial(C48VDial_orbix *dial, const QString &inputPatch)
{
    dial->setXtraInfo(QString::fromLatin1("kRX812/kRX812Gain1"));
    dial->setNamedAddress(inputPatch);
}

void bindGroupSafeDisplay(CStateDisplayMulti_orbix *display, const QString &dcaAddress)
{
    display->setProperty("strItemGroups", QString::fromLatin1("8;16"));
    display->setProperty("strItemStarts", QString::fromLatin1("80;161"));
    display->setXtraInfo(QString::fromLatin1(
        "00kInputMute/kMuteAssign;0100kSetupRecallSafeIn/kRecallSafeOn;0100kMuteSafeInput/kMuteSafeOn"));
    display->setNamedAddress(dcaAddress);
}

// Values travel as text from a control to its label and as a number from an edited label back to
// its control. The pan connections run one way only, from knob to label. Call it once per strip,
// after all eleven controls exist: a second call would double every connection. Qt drops a
// connection when either end is destroyed, so nothing has to be undone.
void connectPairControls(const PairControls &c)
{
    QObject::connect(c.fader, &CValueControl_orbix::textualValueChange, c.volume, &CLabelDisplay_orbix::setText);
    QObject::connect(c.volume, &CLabelDisplay_orbix::valueChanged, c.fader, &CValueControl_orbix::acceptNum);
    QObject::connect(c.panL, &CValueControl_orbix::textualValueChange, c.panLabelL, &CLabelDisplay_orbix::setText);
    QObject::connect(c.panR, &CValueControl_orbix::textualValueChange, c.panLabelR, &CLabelDisplay_orbix::setText);
    // One send composite drives both pan labels, so they show the same send text while a send is
    // moved; the begin and end signals mark when that borrowed display starts and stops.
    for (CLabelDisplay_orbix *label : {c.panLabelL, c.panLabelR}) {
        QObject::connect(c.sends, &CCompositeAux_orbix::alternativeDisplayBegin, label,
                         &CLabelDisplay_orbix::altDisplayBegin);
        QObject::connect(c.sends, &CCompositeAux_orbix::alternativeDisplayEnd, label,
                         &CLabelDisplay_orbix::altDisplayEnd);
        QObject::connect(c.sends, &CCompositeAux_orbix::textualValueChange, label, &CLabelDisplay_orbix::setText);
    }
    for (auto [dial, label] : {std::pair(c.gainL, c.gainLabelL), std::pair(c.gainR, c.gainLabelR)}) {
        QObject::connect(label, &CLabelDisplay_orbix::valueChanged, dial, &CValueControl_orbix::acceptNum);
        // A disabled label takes no input, so no gain can be typed for a dial that is itself
        // disabled.
        QObject::connect(dial, &C48VDial_orbix::enabledUpdate, label, &QWidget::setEnabled);
        QObject::connect(dial, &CValueControl_orbix::textualValueChange, label, &CLabelDisplay_orbix::setText);
    }
}

void showHaGainText(C48VDial_orbix *dial, CLabelDisplay_orbix *label, int value)
{
    // A dial that has no model yet leaves the label's text as it is.
    if (IMemAPI *model = dial->memAPI()) {
        QString text;
        // The text is looked up for the value passed in, not for the dial's own position, so the
        // caller must pass the current gain.
        model->valueText(0, -3, &text, 0, value, 0, 0, 0);
        label->setText(text);
    }
}

void showPanMode(CDial_orbix *panL, CDial_orbix *panR, int mode, const char *picture71, const char *picture61)
{
    // The picture is loaded once and shared by both knobs, so left and right cannot end up in
    // different modes. Every mode other than 3 takes picture61.
    const QPixmap knob = picture(mode == 3 ? picture71 : picture61);
    panL->setCombinedImage(knob);
    panR->setCombinedImage(knob);
}

CSimpleNotifier_orbix *panModeWatcher(QObject *strip, const QString &address, CGuiThreadHop_orbix &hop)
{
    // The strip is the watcher's parent and deletes it. The address set here takes effect when the
    // strip's tree is bound, so create the watcher before that.
    auto *watcher = new CStripWatcher(strip);
    watcher->setNamedAddress(address);
    // Reports come on the console's thread too: the knobs change on the GUI thread.
    QObject::connect(
        watcher, &CSimpleNotifier_orbix::valueChanged, strip, [&hop] { hop.request(); }, Qt::DirectConnection);
    // The connection holds hop by reference, so hop must live as long as reports can arrive. The
    // reported number is not passed on: whatever hop runs has to obtain the mode itself.
    return watcher;
}

// The same composite is registered six times, once for each group of four sends, so that each
// group can be folded on its own. The order follows the send numbers from top to bottom.
void appendSendLayers(CLayerData_orbix &layers, CCompositeAux_orbix *sends)
{
    for (const char *mix : {"MIX 1-4", "MIX 5-8", "MIX 9-12", "MIX 13-16", "MIX 17-20", "MIX 21-24"})
        layers.appendUILayer(sends, true, mix);
}

void openChannelEditorFrom(CHotspotLabel_orbix *number, CFader_orbix *fader)
{
    // Two openers share the number label and the fader and differ only in the page and the
    // modifier; the pair separates a click with the control key from a plain one.
    new EditorOpener_orbix(number, fader, kChannelEditorClassId, 2, EditorOpener_orbix::kControlButton, 0);
    new EditorOpener_orbix(number, fader, kChannelEditorClassId, 1, 0, 0);
}

} // namespace NSStripForm
