/*
 * Builds the controls of an output row at fixed columns and works out which of two paired
 * parameter elements supplies the source a row shows. Reports from the model and picks by the user
 * both read the pair from the model again, so no copy of it can go stale here. What is kept is one
 * name observer per label, plus the design font stored on a label as a property.
 */
#include "outputportrows.h"

#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <ctextslider_orbix.h>
#include <imemapi.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <patchsources.h>
#include <tnameobserver.h>

#include <QFontMetrics>
#include <QLabel>
#include <QVariant>

using NSFormCommon::setColours;
using NSFormCommon::setForegroundColour;

namespace NSOutputPatchPairs {

namespace {

// Columns run left to right without overlap: the popup covers 25 to 83, the name 87 to 128, the
// phase button 131 to 172 and the level 174 to 215.
constexpr int kRowHeight = 11;
constexpr int kPatchX = 25, kPatchWidth = 58;
constexpr int kNameX = 87, kNameWidth = 41;
constexpr int kPhaseX = 131, kPhaseWidth = 41;
constexpr int kLevelX = 174, kLevelWidth = 41;

const QColor kRowBackground(30, 20, 49);
// Source names are drawn a pixel short of the row's height, as the popups draw theirs.
constexpr int kRowTextPixels = kRowHeight - 1;
constexpr int kSmallestTextPixels = 7;

QString portAddress(int port, bool upperCase, const char *parameter)
{
    // Port 10 gives the prefix "0A" or "0a"; ports below 16 are padded with a zero to two digits.
    return QString::asprintf(upperCase ? "%02X" : "%02x", port) + QLatin1String(parameter);
}

} // namespace

void setFittedText(QLabel *label, const QString &text)
{
    // Each text starts again from the font the label was designed with.
    static constexpr char kDesignFont[] = "orbixDesignFont";
    const QVariant designed = label->property(kDesignFont);
    // The property is read before it is set, so the first call takes the label's current font and
    // later calls the stored one. Without it, a long name would leave the font small for good.
    if (!designed.isValid())
        label->setProperty(kDesignFont, label->font());
    QFont font = designed.isValid() ? designed.value<QFont>() : label->font();
    const QRect box = label->contentsRect();
    int pixels = QFontMetrics(font).height();
    // Shrinks a pixel at a time until the text fits, allowing the line height two pixels over the
    // box: 13 passes in a box 11 high. At 7 pixels the loop gives up, and text that is still too
    // wide is set anyway.
    while (pixels > kSmallestTextPixels) {
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(text) <= box.width() && metrics.height() <= box.height() + 2)
            break;
        font.setPixelSize(--pixels);
    }
    label->setFont(font);
    label->setText(text);
}

// The parent owns the popup, as with the other controls created here, so callers must not delete
// it.
CPopup_orbix *createPatchPopup(QWidget *parent, const QString &name, int y)
{
    auto *popup = new CPopup_orbix(parent);
    popup->setObjectName(name);
    popup->setGeometry(kPatchX, y, kPatchWidth, kRowHeight);
    setColours(popup, Qt::black, kRowBackground);
    popup->setTableId(kPatchSourceTable);
    popup->setLabelSize(QSize(48, 16));
    popup->setButtonTextColor(Qt::white);
    return popup;
}

QLabel *createSourceNameLabel(QWidget *parent, const QString &name, int y)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(kNameX, y, kNameWidth, kRowHeight);
    setColours(label, defaultSourceNameColour(), kRowBackground);
    // A child label does not paint its own background by default; this makes the row colour show.
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::NoFrame);
    label->setFrameShadow(QFrame::Plain);
    label->setFocusPolicy(Qt::NoFocus);
    QFont font = label->font();
    font.setPixelSize(kRowTextPixels);
    label->setFont(font);
    return label;
}

COnOffButton_orbix *createPhaseButton(QWidget *parent, const QString &name, int y)
{
    auto *button = new COnOffButton_orbix(parent);
    button->setObjectName(name);
    button->setGeometry(kPhaseX, y, kPhaseWidth, kRowHeight);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("lumo_opa_nsw_phase.png")));
    // Set by name at run time, so the compiler will not catch a misspelling.
    button->setProperty("nSubImages", 3);
    return button;
}

CTextSlider_orbix *createLevelSlider(QWidget *parent, const QString &name, int y)
{
    auto *slider = new CTextSlider_orbix(parent);
    slider->setObjectName(name);
    slider->setGeometry(kLevelX, y, kLevelWidth, kRowHeight);
    setColours(slider, Qt::white, Qt::black);
    slider->setFocusPolicy(Qt::ClickFocus);
    slider->setMinValue(-9);
    slider->setMaxValue(0);
    slider->setValue(0);
    slider->setRangeDiv(1);
    slider->setTableId(-1);
    slider->setUseTableId(true);
    slider->setEditable(true);
    return slider;
}

QString phaseAddress(int port, bool upperCase)
{
    return portAddress(port, upperCase, "kSetupOutPortPhase/kPhase");
}

QString levelAddress(int port, bool upperCase)
{
    return portAddress(port, upperCase, "kSetupOutPortAttLevel/kOutPortLevel");
}

void SourceNameLabels::show(IMemAPI *model, int source, QLabel *label)
{
    if (!label)
        return;
    const QString address = sourceNameAddress(source);
    // Must come before the empty-address return, or the old observer would stay connected to a
    // label that shows no source.
    drop(label);
    if (address.isEmpty()) {
        label->setText(QString());
        return;
    }
    setForegroundColour(label, sourceNameColour(source));
    TNameObserver_orbix *observer = TNameObserver_orbix::CreateAndConnect(label, address, false);
    // Without a model the observer is still created and recorded, but stays unbound.
    if (model)
        model->bindProxy(observer, sourceIndexInGroup(source));
    m_observers.insert(label, observer);
}

TNameObserver_orbix *SourceNameLabels::observer(const QWidget *label) const
{
    return m_observers.value(label);
}

// The label serves only as a key and is not dereferenced. An unknown label yields a null guard,
// and deleting null does nothing.
void SourceNameLabels::drop(const QWidget *label)
{
    // The observer may be gone with its label already; the guard is null then.
    delete m_observers.take(label).data();
}

PairDisplay pairDisplayAfterReport(IMemAPI &model, const PatchPair &pair, int element, int value)
{
    // A report carries one element's value, so both are read to see the pair as it stands now.
    const int input = model.getValue(pair.inputElement, pair.parameter, pair.index, 0, 0);
    const int other = model.getValue(pair.otherElement, pair.parameter, pair.index, 0, 0);
    const bool none = input == 0 && other == 0;
    // One element of the pair dropped to 0 because the other took a source: the label
    // stays on the other's name.
    const bool partnerCleared = !none && value == 0 && (element == pair.inputElement) != (input != 0);
    // With input 0 and other 5, a report of 0 for the input element gives {false, 5}, while the
    // same report for the other element gives {true, 5}. If both are set, the input wins.
    return {!partnerCleared, none ? 0 : (input != 0 ? input : other)};
}

PairHolder pairHolder(IMemAPI &model, const PatchPair &pair)
{
    const int input = model.getValue(pair.inputElement, pair.parameter, pair.index, 0, 0);
    if (input != 0)
        return {pair.inputElement, input};
    // An empty pair also ends here, as the other element with value 0, so callers must test the
    // value and not the element.
    return {pair.otherElement, model.getValue(pair.otherElement, pair.parameter, pair.index, 0, 0)};
}

int elementForPick(IMemAPI &model, const PatchPair &pair, int value)
{
    if (value != 0)
        return isInputChannelSource(value) ? pair.inputElement : pair.otherElement;
    const int first = pair.zeroTestsOtherFirst ? pair.otherElement : pair.inputElement;
    const int second = pair.zeroTestsOtherFirst ? pair.inputElement : pair.otherElement;
    // Clearing has to reach the element that holds the source. If the other element is tested
    // first and reads 0 while the input holds 3, the input is returned. The second is returned
    // unread, even when both are 0.
    return model.getValue(first, pair.parameter, pair.index, 0, 0) != 0 ? first : second;
}

// Writes one element of the pair and leaves its partner alone. Returns -1 on success, or the
// element whose write failed; the popup keeps the new element id either way.
int writePickedSource(IMemAPI &model, const PatchPair &pair, int value, CPopup_orbix &popup)
{
    const int element = elementForPick(model, pair, value);
    popup.setElementId(element);
    const HRESULT result = model.setValue(element, pair.parameter, pair.index, value, IMemAPI::editToken(0), 1);
    return FAILED(result) ? element : -1;
}

} // namespace NSOutputPatchPairs
