#pragma once

// What the output port window and its slot output panels share: the controls of an
// output row, the source-name labels, and the logic of a patch pair (two elements of the
// console model that hold one port's source: input channels in one, every other source
// in the other; at most one is non-zero).

#include <QMap>
#include <QPointer>
#include <QString>

class COnOffButton_orbix;
class CPopup_orbix;
class CTextSlider_orbix;
class IMemAPI;
class QColor;
class QLabel;
class QWidget;
class TNameObserver_orbix;

namespace NSOutputPatchPairs {

// The controls of one output row, all 11 pixels high at the row's y.
CPopup_orbix *createPatchPopup(QWidget *parent, const QString &name, int y);
QLabel *createSourceNameLabel(QWidget *parent, const QString &name, int y);
COnOffButton_orbix *createPhaseButton(QWidget *parent, const QString &name, int y);
CTextSlider_orbix *createLevelSlider(QWidget *parent, const QString &name, int y);
// Sets the text in the label's font, made smaller where the text would not fit: the
// platform's substitute fonts are wider than the console's own.
void setFittedText(QLabel *label, const QString &text);

// The addresses of an output port's phase and level, its element index in two hex
// digits.
QString phaseAddress(int port, bool upperCase);
QString levelAddress(int port, bool upperCase);

// Keeps each source-name label equal to the short name of the source it shows, through
// one name observer per label. The observers are children of their labels, so none
// outlives its label; this map only follows them.
class SourceNameLabels
{
public:
    void show(IMemAPI *model, int source, QLabel *label);
    TNameObserver_orbix *observer(const QWidget *label) const;

private:
    void drop(const QWidget *label);

    QMap<const QWidget *, QPointer<TNameObserver_orbix>> m_observers;
};

struct PatchPair
{
    int inputElement; // holds input-channel sources
    int otherElement; // holds every other source
    int parameter;
    int index;
    // Picking "no source" clears the element that holds the source; this one is looked
    // at first.
    bool zeroTestsOtherFirst;
};

// What a port shows after the report that element now holds value.
struct PairDisplay
{
    bool labelTakesValue; // false: the report is the partner's clearing, the label keeps its name
    int popupValue;
};
PairDisplay pairDisplayAfterReport(IMemAPI &model, const PatchPair &pair, int element, int value);

// The element a picked source is written to.
int elementForPick(IMemAPI &model, const PatchPair &pair, int value);

// Writes a source the user picked to its element and points the popup at that element.
// The element when the model refused the write, else -1: the pair's notifiers then show
// the change.
int writePickedSource(IMemAPI &model, const PatchPair &pair, int value, CPopup_orbix &popup);

// The element that holds the port's source now (the one for other sources when neither
// does) and its value: the report that shows the port as the model holds it.
struct PairHolder
{
    int element;
    int value;
};
PairHolder pairHolder(IMemAPI &model, const PatchPair &pair);

} // namespace NSOutputPatchPairs
