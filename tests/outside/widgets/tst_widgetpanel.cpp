// A panel with every control, bound to the console model and dressed in the plug-ins'
// pictures, grabbed offscreen as the windows will look. Set ORBIX_WIDGET_PANEL_PNG to a
// file name to keep the picture (and <name>-menu.png for an open popup list):
//   ORBIX_WIDGET_PANEL_PNG=/tmp/panel.png build/debug/tests/tst_widgetpanel
#include "widgettestsupport.h"

#include <ccompositeaux_orbix.h>
#include <ceqcurve_orbix.h>
#include <cgrid_orbix.h>
#include <cheadampcontrols_orbix.h>
#include <chotspotlabel_orbix.h>
#include <chrngraph_orbix.h>
#include <clabeldisplay_orbix.h>
#include <cmeter_orbix.h>
#include <cmoviewidget_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <consolememapi.h>
#include <cpixmapmeter_orbix.h>
#include <cpixmapswitcher_orbix.h>
#include <cpopup_orbix.h>
#include <cpulldownmenu_orbix.h>
#include <cradiobutton_orbix.h>
#include <cselectbutton_orbix.h>
#include <cstatedisplaymulti_orbix.h>
#include <csurround_orbix.h>
#include <ctextslider_orbix.h>
#include <cthresholdmeter_orbix.h>
#include <cthtabwidget_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <cvaluerangeproxy.h>
#include <nsutilities.h>
#include <picturerepository.h>
#include <statedisplaywidget_orbix.h>

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>

#include <cmath>

using namespace WidgetTest;

namespace {

// The tests load their pictures by bare file name. That works because initTestCase() registers
// these three resource folders with NS_Utilities before a test runs. A picture from another folder
// needs that folder added here and registered there.
const QString kScene = QStringLiteral(":/orbix/scene/pictures");
const QString kOutputPort = QStringLiteral(":/orbix/outputportAtt/pictures");
const QString kPanel = QStringLiteral(":/orbix/widgetpanel/pictures");

// Copies the widget's current palette and changes two roles, so other colours set earlier survive.
// The Window colour fills the widget once autoFillBackground is on, which this helper leaves to
// the caller. A control that paints its own background can still read the role.
void setColours(QWidget *widget, const QColor &text, const QColor &background)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Window, background);
    widget->setPalette(pal);
}

// The picture becomes the Window brush of the palette, and autoFillBackground makes the frame
// paint it. A brush repeats, so a picture smaller than the geometry is tiled. The frame belongs to
// its parent, and controls created inside it are placed in the frame's own coordinates.
QFrame *pictureFrame(QWidget *parent, const QString &picture, const QRect &geometry)
{
    auto *frame = new QFrame(parent);
    frame->setGeometry(geometry);
    QPalette pal = frame->palette();
    pal.setBrush(QPalette::Window, QBrush(NS_Utilities::loadPixmap(picture)));
    frame->setPalette(pal);
    frame->setAutoFillBackground(true);
    return frame;
}

// Makes the common push button with a picture strip of three states. Callers adjust the returned
// button where their picture differs, for example to four sub-images where there is a disabled
// state. An empty address is passed for buttons that are tied to no console parameter, and their
// state is then set by hand.
COnOffButton_orbix *button(QWidget *parent, const QString &picture, const QRect &geometry, const QString &address)
{
    auto *b = new COnOffButton_orbix(parent);
    b->setGeometry(geometry);
    b->setCombinedImage(NS_Utilities::loadPixmap(picture));
    // Setting a property by name is resolved at run time. A misspelled name would compile and
    // merely create a dynamic property that the control never reads.
    b->setProperty("nSubImages", 3);
    b->setFocusPolicy(Qt::ClickFocus);
    b->setNamedAddress(address);
    return b;
}

// Makes an editable text slider on one console parameter. Minimum and maximum are the raw integers
// the console sends, and the divisor is handed to the control separately. The fade sliders, for
// instance, span 0 to 6000 with a divisor of 10.
CTextSlider_orbix *slider(QWidget *parent, const QRect &geometry, int minimum, int maximum, int divisor,
                          const QString &address)
{
    auto *s = new CTextSlider_orbix(parent);
    s->setGeometry(geometry);
    s->setMinValue(minimum);
    s->setMaxValue(maximum);
    s->setRangeDiv(divisor);
    s->setTableId(-1);
    s->setUseTableId(true);
    s->setEditable(true);
    s->setMatchLabel(QStringLiteral("----"));
    s->setFocusPolicy(Qt::ClickFocus);
    s->setNamedAddress(address);
    return s;
}

// Makes a label sized to its text in the font it inherits at this moment, so the panel's font has
// to be set before captions are created. A caller that changes the font afterwards must call
// adjustSize() again, as the grid headings do. The background colour is fully transparent, which
// lets the picture behind show through.
QLabel *caption(QWidget *parent, const QString &text, const QPoint &at, const QColor &colour = QColor(200, 204, 216))
{
    auto *label = new QLabel(text, parent);
    label->move(at);
    label->adjustSize();
    setColours(label, colour, QColor(0, 0, 0, 0));
    return label;
}

// A value display as the surround and GEQ forms make them, fed by its control.
CLabelDisplay_orbix *valueDisplay(QWidget *parent, const QRect &geometry, CValueControl_orbix *control,
                                  const QString &picture = QString())
{
    auto *label = new CLabelDisplay_orbix(parent);
    label->setGeometry(geometry);
    label->setFrameShape(QFrame::NoFrame);
    label->setEditable(true);
    setColours(label, QColor(165, 207, 211), QColor(30, 20, 49));
    // Without a picture the display keeps its plain background colour. With one, the strip is
    // taken to hold two states.
    if (!picture.isEmpty()) {
        label->setCombinedImage(NS_Utilities::loadPixmap(picture));
        label->setnSubImages(2);
    }
    // The two connections form a loop between display and control: the control's text goes to the
    // label, and a number typed into the label goes back to the control. The label has no address
    // of its own, so it must be connected before the console values arrive or it misses the text
    // they cause. These string-based connections are checked at run time, and a wrong signature
    // gives just a warning.
    QObject::connect(control, SIGNAL(textualValueChange(const QString &)), label, SLOT(setText(const QString &)));
    QObject::connect(label, SIGNAL(valueChanged(double)), control, SLOT(acceptNum(double)));
    return label;
}

// Makes a rotary knob with a strip of 62 pictures. Index 61, the last one counting from 0, is
// reserved for the disabled look, which leaves 0 to 60 for the positions of the value.
CDial_orbix *dial(QWidget *parent, const QString &picture, const QRect &geometry, const QString &address)
{
    auto *d = new CDial_orbix(parent);
    d->setGeometry(geometry);
    d->setCombinedImage(NS_Utilities::loadPixmap(picture));
    d->setProperty("nSubImages", 62);
    d->setProperty("disabledImageIndex", 61);
    d->setFocusPolicy(Qt::ClickFocus);
    d->setNamedAddress(address);
    return d;
}

} // namespace

// Each test function builds its own model and panel on the stack, so no state passes from one to
// the next. All three work in the same order: create the controls, bind the tree, feed values as
// the console would, show the panel, check it and grab it.
class tst_WidgetPanel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the test functions, which is early enough for every
    // loadPixmap() call in the helpers.
    void initTestCase()
    {
        NS_Utilities::registerPictureFolder(kScene);
        NS_Utilities::registerPictureFolder(kOutputPort);
        NS_Utilities::registerPictureFolder(kPanel);
    }

    // Covers the scene and output port windows. Besides the grab of the whole panel it takes a
    // second one of an open popup list, which is a window of its own and so does not appear in the
    // panel's picture.
    void panelShowsEveryControl()
    {
        // The model is declared before the panel. Locals are destroyed in reverse order, so the
        // panel and its bound controls go first, while the model they are bound to still exists.
        // The other two tests keep the same order.
        CConsoleMemAPI_orbix model;
        QWidget panel;
        panel.setObjectName(QStringLiteral("panel"));
        panel.resize(960, 420);
        // The font goes on the panel before any child is created, because the captions measure
        // themselves with the inherited font.
        QFont font(QStringLiteral("Tarnhold Dot Font 1"));
        font.setPointSize(NS_Utilities::adjustFontSizeForMac(8));
        panel.setFont(font);
        setColours(&panel, Qt::white, QColor(102, 102, 102));
        panel.setAutoFillBackground(true);

        // The scene window's tabs with part of the fade time page.
        auto *tabs = new CTHTabWidget_orbix(&panel, "SceneTab");
        tabs->setGeometry(6, 6, 700, 408);
        setColours(tabs, Qt::white, QColor(67, 68, 78));
        tabs->setAutoFillBackground(true);
        // One string holds all the titles, separated by semicolons. Their number and order must
        // match the four pages of the stack below, since a tab's index is used directly as the
        // page index.
        tabs->setTitleString(QStringLiteral("SCENE MEMORY;SELECTIVE RECALL;RECALL SAFE;FADE TIME"));
        tabs->setTabBGColour(QColor(102, 102, 102));
        tabs->setActiveTextColour(QColor(255, 255, 255));
        tabs->setInactiveTextColour(QColor(170, 170, 170));
        tabs->setFrameShown(true);
        tabs->setBoldCurrentTab(true);
        tabs->setTabSpacing(10);
        auto *stack = new QStackedWidget(tabs);
        stack->setGeometry(26, 26, 660, 370);
        for (int i = 0; i < 4; ++i)
            stack->addWidget(new QWidget);
        connect(tabs, &CTHTabWidget_orbix::tabChanged, stack, &QStackedWidget::setCurrentIndex);
        // The connection to the stack is made first, so the tabChanged signal of this call can
        // bring the page for FADE TIME to the front. Made the other way round, the stack would
        // stay on page 0, the first page added, and the grab would show an empty page.
        tabs->changeTab(3);
        QWidget *page = stack->widget(3);
        QFrame *fade = pictureFrame(page, QStringLiteral("fade_bak.png"), QRect(0, 0, 660, 370));
        button(fade, QStringLiteral("fade_nsw_enable.png"), {51, 20, 37, 11}, "00kSceneFadeTimeEnable/kFadeLevelOn");
        button(fade, QStringLiteral("fade_nsw_enable.png"), {229, 20, 37, 11}, "00kSceneFadeTimeEnable/kFadePanOn");
        // This button and the next share one address and are told apart by their clip value alone,
        // 2 here and 1 for the other. They act as a choice between two modes of a single parameter
        // and not as two switches.
        auto *all = button(fade, QStringLiteral("fade_tsw_allinputchannel.png"), {269, 14, 81, 11},
                           "00kSceneFadeTimeEnable/kFadePanMode");
        all->setBoolClipValue(2);
        all->setOnStateTrigger(0);
        auto *same = button(fade, QStringLiteral("fade_tsw_sameasfading.png"), {269, 26, 81, 11},
                            "00kSceneFadeTimeEnable/kFadePanMode");
        same->setBoolClipValue(1);
        same->setOnStateTrigger(0);
        // One pair of buttons sits above each group of faders. Side 0 is the input group on the
        // left and side 1 the mix group on the right, shifted by 342 pixels, so the first button
        // moves from 224 to 566.
        for (int side = 0; side < 2; ++side) {
            button(fade, QStringLiteral("fade_psw_setall.png"), {224 + 342 * side, 53, 51, 11}, QString())
                ->setOnStateTrigger(0);
            button(fade, QStringLiteral("fade_psw_clearall.png"), {277 + 342 * side, 53, 51, 11}, QString())
                ->setOnStateTrigger(0);
        }
        QFrame *mix = pictureFrame(fade, QStringLiteral("fade_mix_bak.png"), QRect(356, 84, 303, 164));
        QFrame *input = pictureFrame(fade, QStringLiteral("fade_input_bak.png"), QRect(15, 83, 303, 279));
        // One loop builds both groups: 1 to 24 are mixes, 25 to 40 are inputs with n starting
        // again at 1. Each group has eight cells to a row, 38 pixels apart, with rows 57 pixels
        // apart. For k = 34 that gives input n = 10, x = 38 * (9 % 8) = 38, y = 57 * 1 + 1 = 58
        // and the element "09".
        for (int k = 1; k <= 40; ++k) {
            const bool isMix = k <= 24;
            QWidget *group = isMix ? mix : input;
            const int n = isMix ? k : k - 24;
            const int x = 38 * ((n - 1) % 8);
            const int y = 57 * ((n - 1) / 8) + (isMix ? 0 : 1);
            // An address starts with the element as two hexadecimal digits, counted from 0,
            // followed by the module and the parameter. The picture is numbered from 1 instead, so
            // cell n uses picture n and element n - 1.
            const QString element = QString::asprintf("%02X", n - 1);
            const QString block = isMix ? QStringLiteral("kMixFadeTime") : QStringLiteral("kInputFadeTime");
            // Both groups draw on the same numbered pictures. The focus policy set by the helper
            // is taken back here, so a click on the switch does not take the keyboard focus away
            // from another control.
            button(group, QStringLiteral("fade_nsw_%1.png").arg(n), {x, y, 37, 11},
                   element + block + QStringLiteral("/kFadeLevelOn"))
                ->setFocusPolicy(Qt::NoFocus);
            // Row 0 is the fade time at y + 13 and row 1 the start offset at y + 37. With a height
            // of 13 the lower slider ends at y + 50, which for the third mix row (y = 114) is
            // exactly the frame's height of 164.
            for (int row = 0; row < 2; ++row) {
                auto *s = slider(group, {x + 1, y + 13 + 24 * row, 35, 13}, 0, 6000, 10,
                                 element + block
                                     + (row ? QStringLiteral("/kFadeStartOffset") : QStringLiteral("/kFadeTime")));
                setColours(s, QColor(165, 207, 211), QColor(49, 50, 119));
            }
        }

        // The output port window's mode buttons and OMNI rows.
        QFrame *mode = pictureFrame(&panel, QStringLiteral("lumo_opa_bak_att_mode.png"), QRect(716, 6, 234, 49));
        auto *output = button(mode, QStringLiteral("lumo_opa_nsw_output.png"), {93, 23, 63, 16}, QString());
        button(mode, QStringLiteral("lumo_opa_nsw_slot.png"), {162, 23, 63, 16}, QString());
        // The two mode buttons have no address, so no console value will ever set them. The chosen
        // one is switched on by hand.
        output->setOn(true);
        QFrame *omni = pictureFrame(&panel, QStringLiteral("lumo_opa_bak_att_out_2.png"), QRect(716, 60, 224, 140));
        // The popups and name labels are kept by row, because the sources and names are filled in
        // after binding and the popup in row 1 is opened at the end.
        QList<CPopup_orbix *> popups;
        QList<QLabel *> names;
        for (int n = 0; n < 8; ++n) {
            const int y = 25 + 15 * n;
            auto *popup = new CPopup_orbix(omni);
            popup->setGeometry(25, y, 58, 11);
            setColours(popup, Qt::black, QColor(30, 20, 49));
            popup->setTableId(17);
            popup->setLabelSize(QSize(48, 16));
            popup->setButtonTextColor(Qt::white);
            // The two ranges taken out of the list leave every source chosen further down
            // available: 34 lies below 37, 100 and 140 lie between 92 and 185, and 191 is just
            // past 190. A new test source should avoid 37 to 92 and 185 to 190.
            popup->removeMenuRange(185, 190);
            popup->removeMenuRange(37, 92);
            popup->setGroupOverride(QStringLiteral("1;24;8;4;48;8;24;8;4;2;2"));
            popups << popup;
            auto *name = new QLabel(omni);
            name->setGeometry(87, y, 41, 11);
            setColours(name, QColor(255, 165, 165), QColor(30, 20, 49));
            name->setAutoFillBackground(true);
            names << name;
            // The eight rows use elements 9 to 16, written in hexadecimal, so the last row is "10"
            // and not "16". The values fed after binding use the same numbers as plain integers, 9
            // + n.
            const QString element = QString::asprintf("%02X", 9 + n);
            button(omni, QStringLiteral("lumo_opa_nsw_phase.png"), {131, y, 41, 11},
                   element + QStringLiteral("kSetupOutPortPhase/kPhase"));
            // The range of -9 to 0 covers the values -n that are fed to the eight rows below,
            // which run from 0 to -7.
            auto *level = slider(omni, {174, y, 41, 11}, -9, 0, 1,
                                 element + QStringLiteral("kSetupOutPortAttLevel/kOutPortLevel"));
            level->setFormatLabel(QStringLiteral("%0.0f"));
            setColours(level, Qt::white, Qt::black);
        }
        auto *omniLabel = new QLabel(QStringLiteral("OMNI OUT"), omni);
        omniLabel->setGeometry(13, 10, 64, 11);
        setColours(omniLabel, QColor(153, 153, 153), QColor(31, 32, 42));
        omniLabel->setAutoFillBackground(true);

        // Binding takes the whole widget tree under the panel, so it comes after the last control
        // has been created and before the first value is fed. On failure QCOMPARE leaves the test
        // function here, and none of the later checks run.
        QCOMPARE(model.bindWidgetTree(&panel, 0), S_OK);
        // Some of everything: switches on, times, phases, levels and sources.
        const int mixFade = moduleId(u"kMixFadeTime");
        const int inputFade = moduleId(u"kInputFadeTime");
        // Each key is {module, parameter, element}, with the element equal to the one in the
        // cell's address. In the fade modules parameter 0 is the switch, 1 the time and 2 the
        // start offset. Cell i = 5 is off with time 125 and offset 25, while i = 12 is on with
        // time 300 and offset 0.
        for (int i = 0; i < 24; ++i) {
            fromConsole(model, {mixFade, 0, i}, i % 3 == 0);
            fromConsole(model, {mixFade, 1, i}, 25 * i);
            fromConsole(model, {mixFade, 2, i}, i % 4 == 0 ? 0 : 5 * i);
        }
        for (int i = 0; i < 16; ++i)
            fromConsole(model, {inputFade, 0, i}, i % 2);
        fromConsole(model, {moduleId(u"kSceneFadeTimeEnable"), 0, 0}, 1);
        fromConsole(model, {moduleId(u"kSceneFadeTimeEnable"), 2, 0}, 2);
        // One raw source number per output row. The 0 in the third row is the case without a
        // source.
        const int sources[] = {5, 100, 0, 27, 140, 34, 191, 12};
        for (int n = 0; n < 8; ++n) {
            fromConsole(model, {moduleId(u"kSetupOutPortPhase"), 0, 9 + n}, n % 3 == 1);
            fromConsole(model, {moduleId(u"kSetupOutPortAttLevel"), 0, 9 + n}, -n);
            // The popups have no address, so their selection is set directly. Row 1 with source
            // 100 reads CH8' in the popup and CH8 in the name label, where the apostrophe is
            // removed. Source 0 leaves the name empty.
            popups[n]->setRawSelection(sources[n]);
            // As the window's name observers would show them.
            names[n]->setText(sources[n] ? popups[n]->entryText(sources[n]).remove('\'') : QString());
        }

        panel.show();
        // Waits until the window is really on screen and fails the test on a timeout, so that the
        // key presses below do not reach a window that is still being set up.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // One slider in the middle of typing.
        auto *typing = input->findChildren<CTextSlider_orbix *>().at(3);
        // The first key goes to the slider itself. The rest go to the QLineEdit that is found as
        // its child once editing has begun, so the two calls cannot be swapped. No Return key
        // follows, which keeps the editor open for the grab. Index 3 in the list is the start
        // offset of the second input, as each input adds a time slider and then an offset slider.
        QTest::keyClick(typing, '1');
        QTest::keyClicks(typing->findChild<QLineEdit *>(), QStringLiteral("2.5"));

        const QImage shot = panel.grab().toImage();
        // The grabbed image counts device pixels, so this comparison holds at a device pixel ratio
        // of 1.
        QCOMPARE(shot.size(), panel.size());
        QCOMPARE(popups[1]->entryText(100), QStringLiteral("CH8'"));
        // An unset variable gives an empty array, and then nothing is written while all the checks
        // still run. The image format follows from the suffix of the name, so the name needs an
        // extension.
        const QByteArray path = qgetenv("ORBIX_WIDGET_PANEL_PNG");
        if (!path.isEmpty())
            QVERIFY(shot.save(QString::fromLocal8Bit(path)));

        // showMenu() has to return while the list is still open, since the menu is fetched and
        // grabbed in the next steps. The pointer is verified before it is used.
        popups[1]->showMenu();
        QMenu *menu = popups[1]->openMenu();
        QVERIFY(menu);
        if (!path.isEmpty()) {
            QString menuPath = QString::fromLocal8Bit(path);
            // The suffix goes in before the last dot, so /tmp/panel.png becomes
            // /tmp/panel-menu.png and keeps its image format.
            menuPath.insert(menuPath.lastIndexOf('.'), QStringLiteral("-menu"));
            QVERIFY(menu->grab().save(menuPath));
        }
        menu->close();
    }

    // The controls of the recall safe, output isolation, surround and GEQ windows.
    void windowControlsPanel()
    {
        CConsoleMemAPI_orbix model;
        QWidget panel;
        panel.setObjectName(QStringLiteral("controls"));
        panel.resize(1180, 470);
        QFont font(QStringLiteral("Tarnhold Dot Font 1"));
        font.setPointSize(NS_Utilities::adjustFontSizeForMac(8));
        panel.setFont(font);
        setColours(&panel, Qt::white, QColor(67, 68, 78));
        panel.setAutoFillBackground(true);

        // Recall safe: row labels, name editors and safe buttons beside the bit grid.
        QFrame *safe = pictureFrame(&panel, QStringLiteral("lumo_recl_bgcolour.png"), QRect(8, 24, 300, 264));
        caption(&panel, QStringLiteral("INPUT SAFE PARAMETERS"), {10, 8});
        const QStringList headings{"ALL", "ATT", "EQ", "GATE", "COMP", "DLY", "FDR", "ON", "MIX"};
        // This count sets the number of label rows, the rows of the grid and the length of the
        // table of words fed to it. The list of names and the grid's line heights each hold twelve
        // entries too and must change along with it.
        constexpr int kRows = 12;
        QList<QLabel *> rowLabels;
        for (int r = 0; r < kRows; ++r) {
            const int y = 15 * r + 2 * (r / 4) + 20;
            auto *label = new QLabel(QStringLiteral("CH%1").arg(r + 1), safe);
            label->setGeometry(1, y, 47, 13);
            label->setIndent(2);
            setColours(label, QColor(165, 207, 211), QColor(31, 32, 42));
            label->setAutoFillBackground(true);
            rowLabels << label;
            // The pointer from qPrintable() belongs to a temporary and is valid until the end of
            // this statement. That is enough for the constructor call but not for keeping it in a
            // variable.
            auto *name = new CNameEditor_orbix(safe, qPrintable(QStringLiteral("name_edit_%1").arg(r + 1)));
            name->setGeometry(50, y, 35, 12);
            name->setFrame(false);
            name->setColours(QColor(0, 255, 0), QColor(30, 20, 49));
            name->setText(QStringList{"Kick", "Snr", "HH", "Tom1", "Tom2", "OH L", "OH R", "Bass", "Gtr", "Keys", "Vox",
                                      "Amb"}[r]);
            // The two columns of safe buttons are bound to the fade switches of the input and mix
            // modules, element r for row r. The values fed to parameter 0 of these modules after
            // binding are what lights them.
            auto *ha = button(safe, QStringLiteral("lumo_recl_tsw_on.png"), {89, y, 20, 13},
                              QString::asprintf("%02XkInputFadeTime/kFadeLevelOn", r));
            ha->setFocusPolicy(Qt::NoFocus);
            auto *ch = button(safe, QStringLiteral("lumo_recl_tsw_on.png"), {110, y, 20, 13},
                              QString::asprintf("%02XkMixFadeTime/kFadeLevelOn", r));
            ch->setFocusPolicy(Qt::NoFocus);
        }
        auto *grid = new CGrid_orbix(safe, "input_safe_cGrid");
        // The names can mislead: the horizontal count is the number of rows and the vertical count
        // the number of columns. This grid has 12 rows with the nine columns listed in the
        // headings.
        grid->setHorCount(kRows);
        grid->setVerCount(9);
        grid->setCellWidths(QStringLiteral("28"));
        grid->setGridWidths(QStringLiteral("2,2,2,2,2,2,2,2,2"));
        // One entry per row. The 4 after every third 2 makes the gap between blocks of four rows
        // that the label positions allow for.
        grid->setGridHeights(QStringLiteral("2,2,2,4,2,2,2,4,2,2,2,4"));
        // The numbers are column, row, width and height. This disables columns 3 to 5 in rows 8 to
        // 11, which is why row 9, column 3 is checked as disabled at the end.
        grid->setDisabledRects(QStringLiteral("(3, 8, 3, 4)"));
        grid->setCursorThickness(2);
        grid->setBallImg(NS_Utilities::loadPixmap(QStringLiteral("lumo_recl_bal_g.png")));
        grid->setOrientation(0);
        grid->setNamedAddress(QStringLiteral("FEkInputFadeTime/kFadeTime"));
        // For rows 0 to 11 the list gives the bit of the row's word that each column shows.
        // Columns 0 to 4 use bits 0 to 4, then column 5 uses bit 6, column 6 bit 5, column 7 bit 9
        // and column 8 bit 7. The word 0x246 has bits 1, 2, 6 and 9 set and so marks ATT, EQ, DLY
        // and ON.
        grid->setBitOrder(QStringLiteral("0,11:0,1,2,3,4,6,5,9,7"));
        // The size comes from sizeHint(), so this call follows the counts, widths and heights it
        // depends on. The headings below need this position as well.
        grid->setGeometry(QRect(QPoint(132, 20), grid->sizeHint()));
        grid->setAutoUpdates(true);
        QPalette gridPal = grid->palette();
        gridPal.setColor(QPalette::Highlight, QColor(240, 160, 48));
        grid->setPalette(gridPal);
        for (int c = 0; c < 9; ++c) {
            // The cell's rectangle is in the grid's coordinates. The headings and buttons are
            // children of the surrounding frame, so it is moved by the grid's position first.
            const QRect cell = grid->index2PixelRect(QPoint(c, 0)).translated(grid->pos());
            auto *heading = caption(safe, headings[c], {0, 4}, QColor(165, 207, 211));
            // The caption was measured in the panel's font. After the change to 7 pixels it has to
            // be measured again, or the centring below would use the old width.
            QFont small = heading->font();
            small.setPixelSize(7);
            heading->setFont(small);
            heading->adjustSize();
            // Odd columns are placed 8 pixels lower than even ones, which keeps neighbouring
            // headings apart even where a text is wider than its 28 pixel column.
            heading->move(cell.center().x() - heading->width() / 2, c % 2 ? 11 : 3);
            // The two rows at 218 and 233 belong to the SET ALL and CLEAR ALL captions. Their
            // buttons take position and width from the cell above, so they follow any change to
            // the grid's columns. The first column has a picture of its own.
            for (int row = 0; row < 2; ++row) {
                button(safe,
                       c ? QStringLiteral("lumo_recl_tsw_all_s.png") : QStringLiteral("lumo_recl_tsw_all_all.png"),
                       {cell.x(), 218 + 15 * row, cell.width(), 11}, QString())
                    ->setOnStateTrigger(0);
            }
        }
        for (int row = 0; row < 2; ++row) {
            for (int x : {89, 110})
                button(safe, QStringLiteral("lumo_recl_tsw_all_safe.png"), {x, 218 + 15 * row, 20, 11}, QString())
                    ->setOnStateTrigger(0);
        }
        caption(safe, QStringLiteral("SET ALL"), {8, 220});
        caption(safe, QStringLiteral("CLEAR ALL"), {8, 235});
        // Row 4 gets the highlight by hand, as no cursor handler is connected here. It has to
        // agree with the row the key presses reach before the grab.
        setColours(rowLabels[4], QColor(51, 102, 214), QColor(204, 204, 204));

        // The top row and the other block: a disabled PASTE, SETUP, GEQ safes.
        caption(&panel, QStringLiteral("SELECTIVE RECALL  /  OUTPUT ISOLATION  /  OTHER SAFE"), {10, 296});
        auto *paste = button(&panel, QStringLiteral("lumo_recl_nsw_paste.png"), {10, 312, 63, 16}, QString());
        // This strip has a fourth state for the disabled look, so the helper's count of 3 is
        // replaced before the button is disabled.
        paste->setProperty("nSubImages", 4);
        paste->setHasDisableImage(true);
        paste->setOnStateTrigger(0);
        paste->setEnabled(false);
        button(&panel, QStringLiteral("lumo_recl_nsw_setup.png"), {78, 312, 63, 16}, QString())->setOnStateTrigger(0);
        // Two columns and three rows, filled from left to right. Unit 4 lands at x = 49, y = 349
        // with element "03". The indicators that follow use the same arithmetic with x starting at
        // 100.
        for (int n = 1; n <= 6; ++n)
            button(&panel, QStringLiteral("lumo_recl_tsw_geq_%1.png").arg(n),
                   {10 + 39 * ((n - 1) % 2), 334 + 15 * ((n - 1) / 2), 37, 11},
                   QString::asprintf("%02XkMatrixFadeTime/kFadeLevelOn", n - 1))
                ->setFocusPolicy(Qt::NoFocus);
        // Isolation indicators: lit for an isolated unit, dark for the others.
        for (int n = 1; n <= 6; ++n) {
            auto *led = new CPixmapSwitcher_orbix(&panel);
            led->setGeometry(100 + 39 * ((n - 1) % 2), 334 + 15 * ((n - 1) / 2), 37, 11);
            led->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("lumo_recl_led_geq_%1.png").arg(n)));
            led->setnSubImages(2);
            // The indicators have no address, so their picture is chosen directly. Units 1 and 4
            // get image 0 and the other four get image 1.
            led->setCurrentImage(n % 3 == 1 ? 0 : 1);
        }
        for (int n = 1; n <= 3; ++n) {
            auto *led = new CPixmapSwitcher_orbix(&panel);
            led->setGeometry(180, 334 + 15 * (n - 1), 51, 11);
            led->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("lumo_recl_led_effect_%1.png").arg(n)));
            led->setnSubImages(2);
            led->setCurrentImage(n == 2 ? 0 : 1);
        }

        // Surround: the panner with its speaker signs, readout and divergence column.
        caption(&panel, QStringLiteral("SURROUND  CH 1"), {330, 8});
        auto *panner = new CSurround_orbix(&panel, "surround_left");
        panner->setGeometry(330, 50, 232, 232);
        panner->setBackgroundImage(NS_Utilities::loadPixmap(QStringLiteral("brev_srnd_srnd_bak_graph.png")));
        panner->setBallImage(NS_Utilities::loadPixmap(QStringLiteral("brev_srnd_srnd_bal_green.png")));
        panner->setnSubImages(2);
        // The address names a module without a parameter, because the panner follows two of them.
        // The X and Y values are fed separately after binding.
        panner->setNamedAddress(QStringLiteral("FEkInputSurround"));
        // The strip has four pictures, so each state lies between 0 and 3, and all four values
        // appear among the six signs.
        const int states[] = {0, 2, 0, 1, 3, 1};
        for (int i = 0; i < 6; ++i) {
            auto *sign = new StateDisplayWidget_orbix(&panel);
            // Three signs go above the panner and three below it. The x positions are 330, 431 and
            // 533, where the last includes one extra pixel.
            sign->setGeometry(330 + 101 * (i % 3) + (i % 3 == 2 ? 1 : 0), i < 3 ? 28 : 292, 29, 11);
            sign->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("brev_srnd_srnd_sin_speakersign.png")));
            sign->setnSubImages(4);
            sign->setValue(states[i]);
        }
        auto *position = new CLabelDisplay_orbix(&panel, "left_surr_display");
        position->setGeometry(398, 312, 96, 13);
        position->setCombinedImage(
            NS_Utilities::loadPixmap(QStringLiteral("brev_srnd_srnd_bak_txtbox_panposition.png")));
        position->setnSubImages(2);
        setColours(position, QColor(165, 207, 211), QColor(30, 20, 49));
        // The readout has no address and shows whatever text the panner sends. Connected before
        // the position is fed, it ends up with the text that is checked after the panel is shown.
        connect(panner, SIGNAL(textualPositionChange(const QString &)), position, SLOT(setText(const QString &)));
        auto *divergence = dial(&panel, QStringLiteral("brev_srnd_srnd_knb_left.png"), {580, 62, 42, 40},
                                QStringLiteral("00kInputFadeTime/kFadeStartOffset"));
        divergence->setInverted(true);
        caption(&panel, QStringLiteral("DIV"), {591, 34});
        valueDisplay(&panel, {580, 48, 42, 11}, divergence, QStringLiteral("brev_srnd_srnd_bak_txtbox_knob.png"));
        auto *rear = dial(&panel, QStringLiteral("brev_srnd_srnd_knb_left.png"), {580, 152, 42, 40},
                          QStringLiteral("01kInputFadeTime/kFadeStartOffset"));
        caption(&panel, QStringLiteral("REAR"), {587, 124});
        valueDisplay(&panel, {580, 138, 42, 11}, rear, QStringLiteral("brev_srnd_srnd_bak_txtbox_knob.png"));
        auto *link = button(&panel, QStringLiteral("brev_srnd_srnd_nsw_link_s.png"), {580, 106, 42, 11},
                            QStringLiteral("00kDCAFadeTime/kFadeLevelOn"));
        link->setProperty("nSubImages", 4);
        auto *lfe = dial(&panel, QStringLiteral("brev_srnd_srnd_knb_right_45.png"), {580, 226, 42, 40},
                         QStringLiteral("02kInputFadeTime/kFadeStartOffset"));
        // The disabled dial is still bound and is fed a value like the other two. Its display is a
        // separate widget and has to be disabled separately.
        lfe->setEnabled(false);
        caption(&panel, QStringLiteral("LFE"), {592, 198});
        auto *lfeDisplay
            = valueDisplay(&panel, {580, 212, 42, 11}, lfe, QStringLiteral("brev_srnd_srnd_bak_txtbox_knob.png"));
        lfeDisplay->setEnabled(false);
        auto *lfeOn = button(&panel, QStringLiteral("brev_srnd_srnd_nsw_on_l.png"), {580, 270, 42, 11},
                             QStringLiteral("01kDCAFadeTime/kFadeLevelOn"));
        lfeOn->setProperty("nSubImages", 4);
        lfeOn->setHasDisableImage(true);
        lfeOn->setEnabled(false);

        // GEQ: unit buttons, faders with their values, PEQ dials and the curves.
        caption(&panel, QStringLiteral("GEQ  UNIT"), {650, 8});
        // The selector holds one number for all twenty unit buttons. Each button has its index as
        // clip value, so the value 3 belongs to button 4. A pressed button sends its number to the
        // selector, whose valueChanged signal then reaches all the buttons.
        CValueRangeProxy_orbix selector;
        selector.setRange(0, 19);
        selector.setValue(3);
        for (int k = 1; k <= 20; ++k) {
            // Two rows of ten, 19 pixels apart. Unit 15 is at x = 740 + 19 * 4 = 816 and y = 26.
            auto *unit = button(&panel, QStringLiteral("lumo_geq_nsw_%1.png").arg(k),
                                {740 + 19 * ((k - 1) % 10), 6 + 20 * ((k - 1) / 10), 16, 16}, QString());
            unit->setFocusPolicy(Qt::NoFocus);
            unit->setBoolClipValue(k - 1);
            // The pictures from unit 13 on have a fourth, disabled state. Units 13 to 17 stay
            // enabled and 18 to 20 show the disabled look.
            if (k > 12) {
                unit->setProperty("nSubImages", 4);
                unit->setHasDisableImage(true);
                unit->setEnabled(k < 18);
            }
            connect(&selector, SIGNAL(valueChanged(int)), unit, SLOT(setNonBoolValue(int)));
            connect(unit, SIGNAL(valueChanged(int)), &selector, SLOT(setValue(int)));
            unit->setSelectionObject(&selector);
        }
        auto *curve = new CGEQCurve_orbix(&panel, "the_curve");
        curve->setGeometry(650, 50, 520, 81);
        curve->setBackgroundImage(NS_Utilities::loadPixmap(QStringLiteral("lumo_geq_greq_bak_graph.png")));
        setColours(curve, QColor(149, 187, 244), Qt::black);
        curve->setNamedAddress(QStringLiteral("FEkGEQ/kGEQGain1"));
        QFrame *faders = pictureFrame(&panel, QStringLiteral("lumo_recl_bgcolour.png"), QRect(650, 136, 520, 120));
        QList<CFader_orbix *> gainFaders;
        for (int k = 1; k <= 26; ++k) {
            // The faders stand 19 pixels apart while each value field is 32 wide, so the fields
            // alternate between two heights to avoid overlapping. Both are centred on x0 + 16,
            // which keeps each field under its fader.
            const int x0 = 4 + 19 * (k - 1);
            auto *fader = new CFader_orbix(faders);
            fader->setGeometry(x0 + 8, 6, 16, 79);
            fader->setnSubImages(2);
            fader->setThumbImage(NS_Utilities::loadPixmap(QStringLiteral("lumo_geq_greq_skb.png")));
            fader->setFocusPolicy(Qt::ClickFocus);
            // The element is written in hexadecimal, so the last of the 26 faders has "19". These
            // are the same parameters as the levels in the first test, here in a model of their
            // own.
            fader->setNamedAddress(QString::asprintf("%02XkSetupOutPortAttLevel/kOutPortLevel", k - 1));
            QPalette fp = fader->palette();
            fp.setColor(QPalette::Dark, QColor(90, 94, 112));
            fader->setPalette(fp);
            auto *value = valueDisplay(faders, {x0, k % 2 ? 88 : 102, 32, 11}, fader);
            value->setFrameShape(QFrame::NoFrame);
            gainFaders << fader;
        }
        caption(&panel, QStringLiteral("PEQ"), {650, 262}, QColor(240, 160, 48));
        const QStringList kinds{"Q", "F", "G"};
        for (int band = 0; band < 4; ++band) {
            // Each band is a column and each kind a row, with the value field 13 pixels above its
            // dial. The address is put together from both: the second band and kind "G" give
            // FEkPEQ/kEQ2G. The gain dials use a picture with a centre mark.
            for (int kind = 0; kind < 3; ++kind) {
                const int x = 680 + 54 * band;
                const int y = 276 + 56 * kind;
                auto *d
                    = dial(&panel,
                           kind == 2 ? QStringLiteral("lumo_peq_knb_m_gr_center.png")
                                     : QStringLiteral("lumo_peq_knb_m_gr_noled.png"),
                           {x + 2, y + 13, 33, 31}, QStringLiteral("FEkPEQ/kEQ%1%2").arg(band + 1).arg(kinds[kind]));
                // The model's tables of qualities, frequencies and PEQ gains.
                d->setTableId(kind == 0 ? 9 : kind == 1 ? 10 : -7);
                valueDisplay(&panel, {x, y, 37, 11}, d);
            }
            caption(&panel, QStringLiteral("BAND %1").arg(band + 1), {681 + 54 * band, 262});
        }
        for (int kind = 0; kind < 3; ++kind)
            caption(&panel, kinds[kind], {664, 290 + 56 * kind});
        auto *eqCurve = new CEqCurve_orbix(&panel, "the_eqCurve");
        eqCurve->setGeometry(900, 276, 270, 81);
        // The graph picture is cut to the control's own size of 270 by 81, since the same picture
        // also serves the 520 pixel wide curve above.
        eqCurve->setBackgroundImage(
            NS_Utilities::loadPixmap(QStringLiteral("lumo_geq_greq_bak_graph.png")).copy(0, 0, 270, 81));
        eqCurve->setHandleImage(NS_Utilities::loadPixmap(QStringLiteral("lumo_geq_greq_btn_peq_handle.png")));
        eqCurve->setProperty("nHandleImages", 9);
        eqCurve->setBlendFactor(0.6);
        setColours(eqCurve, QColor(149, 187, 244), Qt::black);
        eqCurve->setNamedAddress(QStringLiteral("FEkPEQ"));

        QCOMPARE(model.bindWidgetTree(&panel, 0), S_OK);
        // Some of everything: grid words, safes, a panner position, knob and fader values.
        const int inputFade = moduleId(u"kInputFadeTime");
        const int mixFade = moduleId(u"kMixFadeTime");
        // One word per grid row, read through the bit order given to the grid. 0x1 marks the ALL
        // column, 0x200 is bit 9 and so column 7, and 0x0 leaves the row empty.
        const int words[kRows] = {0x1, 0x1, 0x246, 0x200, 0x1, 0x0, 0x2a0, 0x1, 0x82, 0x1, 0x0, 0x200};
        for (int r = 0; r < kRows; ++r) {
            fromConsole(model, {inputFade, 1, r}, words[r]);
            fromConsole(model, {inputFade, 0, r}, r % 3 == 0);
            fromConsole(model, {mixFade, 0, r}, r % 4 != 1);
        }
        for (int n = 0; n < 6; ++n)
            fromConsole(model, {moduleId(u"kMatrixFadeTime"), 0, n}, n % 2);
        // Negative X is left and negative Y is front: -22 and -35 must come out as "L22 F35" in
        // the readout.
        fromConsole(model, {moduleId(u"kInputSurround"), parameterNumber(u"kInputSurround", u"kSurroundX"), 0}, -22);
        fromConsole(model, {moduleId(u"kInputSurround"), parameterNumber(u"kInputSurround", u"kSurroundY"), 0}, -35);
        fromConsole(model, {inputFade, 2, 0}, 4200);
        fromConsole(model, {inputFade, 2, 1}, 1500);
        fromConsole(model, {inputFade, 2, 2}, 3000);
        fromConsole(model, {moduleId(u"kDCAFadeTime"), 0, 0}, 1);
        // One level per fader, by element. The entry at index 9 is -3, the value checked on
        // gainFaders[9]. The list must keep at least 26 entries for the loop below.
        const int gains[]
            = {0, -1, -2, -3, -3, -2, -1, 0, -1, -3, -5, -6, -5, -4, -2, -1, 0, 0, -1, -2, -4, -6, -8, -9, -7, -4};
        for (int k = 0; k < 26; ++k)
            fromConsole(model, {moduleId(u"kSetupOutPortAttLevel"), 0, k}, gains[k]);
        // A graphic EQ with a low cut, a dip and a presence lift; a parametric one with a
        // low shelf, a narrow cut and a wide lift.
        const int geq = moduleId(u"kGEQ");
        // The curve is the sum of three bumps around the raw value 48. The first term dominates at
        // band 1 and gives 34, the second is deepest at band 12 and gives 40, and the third peaks
        // at band 24 and gives 58. lround() is needed because a plain cast cuts towards zero: band
        // 5 is about -2.83 and must become 45, not 46.
        for (int k = 1; k <= 31; ++k) {
            const double shape = -14 * std::exp(-(k - 1) / 2.5) - 8 * std::exp(-std::pow((k - 12) / 2.0, 2))
                + 10 * std::exp(-std::pow((k - 24) / 3.0, 2));
            fromConsole(model, {geq, parameterNumber(u"kGEQ", QStringLiteral("kGEQGain%1").arg(k)), 0},
                        48 + int(std::lround(shape)));
        }
        const int peq = moduleId(u"kPEQ");
        // Feeds one parameter of the parametric EQ by name. The sixth band set below has no dial
        // on this panel, so its setting shows in the curve alone, which is bound to the whole
        // module.
        const auto band = [&](const QString &name, int value) {
            fromConsole(model, {peq, parameterNumber(u"kPEQ", name), 0}, value);
        };
        band(QStringLiteral("kEQ1Type"), 1);
        band(QStringLiteral("kEQ1G"), 240);
        band(QStringLiteral("kEQ3G"), 90);
        band(QStringLiteral("kEQ3Q"), 36);
        band(QStringLiteral("kEQ6G"), 250);
        band(QStringLiteral("kEQ6Q"), 4);
        // The grid gets the focus so that it is drawn as the active control.
        grid->setFocus();

        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The grid's cursor on row 5 as the pointer would leave it, the label highlighted.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(grid, Qt::Key_Down);
        // Four steps down and one to the right from the first cell lead to column 1, row 4. QPoint
        // holds the column first, whereas valueAt() and isCellEnabled() take the row first. So
        // valueAt(2, 1) reads row 2, whose word 0x246 has bit 1 set.
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->cursor(), QPoint(1, 4));
        QCOMPARE(position->text(), QStringLiteral("L22 F35"));
        QCOMPARE(grid->valueAt(2, 1), 1);
        QVERIFY(!grid->isCellEnabled(9, 3));
        QCOMPARE(gainFaders[9]->value(), -3);

        const QImage shot = panel.grab().toImage();
        QCOMPARE(shot.size(), panel.size());
        const QByteArray path = qgetenv("ORBIX_WIDGET_PANEL_PNG");
        if (!path.isEmpty()) {
            QString controlsPath = QString::fromLocal8Bit(path);
            // panel.png becomes panel-controls.png, so this test does not overwrite the picture
            // saved by the first one.
            controlsPath.insert(controlsPath.lastIndexOf('.'), QStringLiteral("-controls"));
            QVERIFY(shot.save(controlsPath));
        }
    }

    // The grids, meters, strip and effect controls of the meter, patch, group, strip and
    // effect windows, bound, meters at levels, the film turning.
    void consoleWindowsPanel()
    {
        CConsoleMemAPI_orbix model;
        QWidget panel;
        panel.resize(1180, 660);
        setColours(&panel, QColor(200, 204, 216), QColor(58, 58, 71));
        panel.setAutoFillBackground(true);
        // Shortens the loading of pictures from plain string literals, which also lets the file
        // names be kept in a simple array further down.
        const auto picture = [](const char *name) {
            return NS_Utilities::loadPixmap(QString::fromLatin1(name));
        };

        // A mute IN grid: groups against the 64 inputs, its header above.
        caption(&panel, QStringLiteral("MUTE GROUPS (IN)"), {10, 4}, QColor(240, 160, 48));
        pictureFrame(&panel, QStringLiteral("panel_group_header.png"), QRect(10, 20, 896, 20));
        auto *groups = new CGrid_orbix(&panel, "groups");
        // The width of 896 gives each of the 64 columns 14 pixels, in line with the header picture
        // of the same width. The height of 118 does not divide evenly by 8, so the row captions
        // multiply before dividing: row 3 sits at 41 + 354 / 8 = 85.
        groups->setGeometry(10, 40, 896, 118);
        groups->setHorCount(8);
        groups->setVerCount(64);
        groups->setBallImg(picture("brev_dcamga_dcag_bal_red.png"));
        // Here each element supplies a column and each bit of its word a row, the other way round
        // from the recall safe grid, where an element was a row.
        groups->setNamedAddress(QStringLiteral("FEkInputMute/kMuteAssign"));
        for (int row = 0; row < 8; ++row)
            caption(&panel, QStringLiteral("%1").arg(row + 1), {912, 41 + row * 118 / 8}, QColor(167, 207, 211));

        // A patch grid: 16 channels against 24 sources, FX columns masked, a block disabled.
        caption(&panel, QStringLiteral("PATCH"), {10, 166}, QColor(240, 160, 48));
        pictureFrame(&panel, QStringLiteral("panel_patch_header.png"), QRect(40, 182, 360, 20));
        auto *patch = new CGrid_orbix(&panel, "patch");
        patch->setHorCount(16);
        patch->setVerCount(24);
        // Each row holds one source number and not a word of bits. Source 4 for channel 4 marks
        // column 3, as sources count from 1 and columns from 0.
        patch->setPlainNumbers(true);
        patch->setGridHeights(QStringLiteral("2,2,2,4,").repeated(4));
        patch->setBallImg(picture("brev_ptch_bal_blue.png"));
        // The mask covers columns 20 to 23 in all rows, and the disabled block columns 16 to 19 in
        // rows 12 to 15. The last four channels are later patched to sources 21 and 22, which fall
        // into the masked columns.
        patch->setMaskedRects(QStringLiteral("(20, 0, 4, 16)"));
        patch->setDisabledRects(QStringLiteral("(16, 12, 4, 4)"));
        patch->setNamedAddress(QStringLiteral("FEkPatchInInput/kPatchIn"));
        patch->setGeometry(QRect(QPoint(40, 202), patch->sizeHint()));
        // The captions take their height from the grid's own cells, so they follow the wider gap
        // after every fourth row. This needs the counts and line heights to be set already.
        for (int row = 0; row < 16; ++row)
            caption(&panel, QStringLiteral("CH%1").arg(row + 1), {8, 203 + patch->index2PixelRect({0, row}).top()},
                    QColor(167, 207, 211));

        // Meter cells: level meters over their clips, a pair row of hearts.
        caption(&panel, QStringLiteral("METERS"), {420, 166}, QColor(240, 160, 48));
        QList<CMeter_orbix *> levels;
        for (int k = 0; k < 12; ++k) {
            auto *clip = new CMeter_orbix(&panel);
            clip->setGeometry(425 + 20 * k, 184, 11, 3);
            clip->setMeterImage(picture("brev_metr_lmt_sigmameter.png"));
            clip->setMeterBgndImage(picture("brev_metr_bak_sigma.png"));
            clip->setMeterSelector(CMeter_orbix::kSelectorClip);
            clip->setNamedAddress(QString::asprintf("%02xkMeterSigmaClip/kMeterInput1_24", k));
            auto *level = new CMeter_orbix(&panel);
            level->setGeometry(425 + 20 * k, 190, 11, 121);
            level->setMeterImage(picture("brev_metr_lmt_levelmeter.png"));
            level->setMeterBgndImage(picture("brev_metr_bak_meter.png"));
            level->setNamedAddress(QString::asprintf("%02xkMeterInputRaw/kMeterInPostFader", k));
            levels << level;
            // One heart for two neighbouring meters, bound to the even element of the pair. The
            // pair switches fed later use elements 2 and 6, so the second and fourth hearts light
            // up.
            if (k % 2 == 0) {
                auto *heart = new StateDisplayWidget_orbix(&panel);
                heart->setGeometry(431 + 20 * k, 314, 8, 7);
                heart->setCombinedImage(picture("brev_metr_bak_pairheart.png"));
                heart->setnSubImages(2);
                heart->setNamedAddress(QString::asprintf("%02xkInputPair/kPair", k));
            }
        }
        auto *gr = new CMeter_orbix(&panel);
        gr->setGeometry(670, 190, 11, 111);
        gr->setMeterImage(picture("brev_metr_lmt_gr.png"));
        gr->setMeterBgndImage(picture("brev_metr_lmt_comp_gr.png"));
        gr->setMeterSelector(CMeter_orbix::kSelectorGainReduction);
        gr->setNamedAddress(QStringLiteral("00kMeterInputRaw/kMeterInCompGR"));

        // A stereo strip's sections: +48V, HA gain, gate and comp meters, select, lamp
        // column, fader meter, number label and its sends.
        caption(&panel, QStringLiteral("STRIP"), {700, 166}, QColor(240, 160, 48));
        QWidget *strip = new QWidget(&panel);
        strip->setGeometry(700, 182, 240, 370);
        auto *phantomL = new C48V_orbix(strip);
        phantomL->setGeometry(2, 1, 35, 11);
        phantomL->setCombinedImage(picture("brev_stin_layr_nsw_48v.png"));
        phantomL->setnSubImages(4);
        // The control depends on two parameters: the patch of its channel, through the address,
        // and the phantom switch named in the extra information. Values for both are fed after
        // binding.
        phantomL->setXtraInfo(QStringLiteral("kRX812/kRX812Phantom1"));
        phantomL->setNamedAddress(QStringLiteral("FCkPatchInInput"));
        auto *phantomR = new C48V_orbix(strip);
        phantomR->setGeometry(41, 1, 35, 11);
        phantomR->setCombinedImage(picture("brev_stin_layr_nsw_48v.png"));
        phantomR->setnSubImages(4);
        phantomR->setXtraInfo(QStringLiteral("kRX812/kRX812Phantom1"));
        phantomR->setNamedAddress(QStringLiteral("FBkPatchInInput"));
        // Side 0 is the left channel with the element code FC and side 1 the right one with FB, 39
        // pixels further on. The values for the left channel are fed to element 48.
        for (int side = 0; side < 2; ++side) {
            auto *gain = new C48VDial_orbix(strip);
            gain->setGeometry(2 + 39 * side, 16, 33, 31);
            gain->setCombinedImage(picture("brev_stin_layr_knb_left_61plusdisabled.png"));
            gain->setnSubImages(62);
            gain->setDisabledImageIndex(61);
            gain->setXtraInfo(QStringLiteral("kRX812/kRX812Gain1"));
            gain->setNamedAddress(side ? QStringLiteral("FBkPatchInInput") : QStringLiteral("FCkPatchInInput"));
            auto *threshold = new CThresholdMeter_orbix(strip);
            threshold->setGeometry(2 + 39 * side, 52, 35, 10);
            threshold->setCombinedImage(picture("brev_stin_layr_lmt_gate.png"));
            threshold->setThresholdLevel(4095);
            // A threshold meter follows three parameters: the state that switches the section on,
            // the threshold, and the meter value given by the ordinary address.
            threshold->setStateNamedAddress(QStringLiteral("FEkInputGate/kGateOn"));
            threshold->setThresholdNamedAddress(QStringLiteral("FEkInputGate/kGateThreshold"));
            threshold->setNamedAddress(side ? QStringLiteral("FBkMeterInputRaw/kMeterInGateGR")
                                            : QStringLiteral("FCkMeterInputRaw/kMeterInGateGR"));
            auto *comp = new CThresholdMeter_orbix(strip);
            comp->setGeometry(6 + 39 * side, 66, 30, 8);
            comp->setCombinedImage(picture("brev_stin_layr_lmt_comp.png"));
            comp->setnSubImages(7);
            comp->setMeterThresholdTableId(6);
            comp->setStateNamedAddress(QStringLiteral("FEkInputComp/kCompOn"));
            comp->setThresholdNamedAddress(QStringLiteral("FEkInputComp/kCompThreshold"));
            comp->setNamedAddress(side ? QStringLiteral("FBkMeterInputRaw/kMeterInCompGR")
                                       : QStringLiteral("FCkMeterInputRaw/kMeterInCompGR"));
            auto *select = new CSelectButton_orbix(strip);
            select->setGeometry(2 + 39 * side, 80, 35, 11);
            select->setCombinedImage(picture("brev_stin_layr_nsw_select.png"));
            select->setProperty("selBaseOffset", 48);
            select->setNamedAddress(side ? QStringLiteral("FDkBackupKeySelect/kKeySelectSelCh")
                                         : QStringLiteral("FEkBackupKeySelect/kKeySelectSelCh"));
            auto *fader = new CMeter_orbix(strip);
            fader->setGeometry(53 + 8 * side, 96, 3, 160);
            fader->setMeterImage(picture("brev_stin_layr_lmt_fader.png"));
            fader->setMeterSelector(3);
            fader->setNamedAddress(side ? QStringLiteral("FBkMeterInputRaw") : QStringLiteral("FCkMeterInputRaw"));
        }
        auto *lamps = new CStateDisplayMulti_orbix(strip);
        lamps->setGeometry(69, 96, 6, 178);
        lamps->setProperty("pixImgOnList", picture("brev_stin_layr_txt_groupsafe.png"));
        lamps->setProperty("pixImgOffList", picture("brev_stin_layr_txt_groupsafe_back.png"));
        // The 18 lamps are shared by four parameters: eight for the DCA word, eight for the mute
        // word, and one each for recall safe and mute safe. The groups end after lamps 8 and 16,
        // and the next ones start at pixels 80 and 161.
        lamps->setProperty("iTtlNumber", 18);
        lamps->setProperty("strItemGroups", QStringLiteral("8;16"));
        lamps->setProperty("strItemStarts", QStringLiteral("80;161"));
        lamps->setXtraInfo(QStringLiteral("00kInputMute/kMuteAssign;0100kSetupRecallSafeIn/kRecallSafeOn;"
                                          "0100kMuteSafeInput/kMuteSafeOn"));
        lamps->setNamedAddress(QStringLiteral("FCkInputDCA/kDCAAssign"));
        auto *number = new CHotspotLabel_orbix(strip);
        number->setGeometry(0, 280, 77, 14);
        number->setCombinedImage(picture("brev_stin_layr_bak_stin_number.png"));
        number->setAlignment(Qt::AlignCenter);
        setColours(number, Qt::white, QColor(48, 50, 64));
        number->setText(QStringLiteral("STIN 1"));
        auto *sends = new CCompositeAux_orbix(strip);
        // The height is the sum of the parts set below: 9 for the header plus the six layers, 33 +
        // 4 * 35 + 32 = 205, which makes 214. A change to a layer has to be carried over here.
        sends->setGeometry(100, 0, 77, 214);
        sends->setMargin(29);
        sends->setHeaderHeight(9);
        sends->setHeaderList(QStringLiteral("1;3;3;3;3;3"));
        sends->setLayerList(QStringLiteral("33;35;35;35;35;32"));
        sends->setBackgroundPixmap(picture("brev_stin_layr_bak_ch_mixst_all.png"));
        // There are four pictures for a send, one for each combination of on or off with pre or
        // post. The values fed later produce all four.
        sends->setSendOnPostImage(picture("brev_stin_layr_lmt_send_on_post_single.png"));
        sends->setSendOffPreImage(picture("brev_stin_layr_lmt_send_off_pre_single.png"));
        sends->setSendOnPreImage(picture("brev_stin_layr_lmt_send_on_pre_single.png"));
        sends->setSendOffPostImage(picture("brev_stin_layr_lmt_send_off_post_single.png"));
        sends->setNailPostImage(picture("brev_stin_layr_lmt_send_nail_post.png"));
        sends->setNailPreImage(picture("brev_stin_layr_lmt_send_nail_pre.png"));
        sends->setAddressingMode(1);
        // The %1 is left in the address on purpose. One control covers many mixes, and the number
        // of the mix belongs in that place.
        sends->setNamedAddress(QStringLiteral("FCkInputToMix/kMix%1Level"));
        sends->setFixed(true, 8, 4);

        // The effect editors' controls: curve, pull-down, category dials, meters,
        // selector and the tape film.
        caption(&panel, QStringLiteral("EFFECTS"), {10, 462}, QColor(240, 160, 48));
        auto *graph = new CHRNGraph_orbix(&panel);
        graph->setGeometry(10, 478, 400, 118);
        graph->setBackgroundImage(picture("brev_heron_HRNGraphbackground.png"));
        graph->setNamedAddress(QStringLiteral("FEkEffect"));
        auto *tape = new CPullDownMenu_orbix(&panel);
        tape->setGeometry(420, 478, 90, 14);
        tape->setCombinedImage(picture("brev_spbx_SXPDMenuSwiss70.png"));
        tape->setnSubImages(4);
        tape->setMenuItemList(QStringLiteral("Swiss 70;Swiss 78;Swiss 85;America 70"));
        tape->setNamedAddress(QStringLiteral("01kEffect/kEffectParam1"));
        for (int t = 0; t < 4; ++t) {
            auto *knob = new CDial_orbix(&panel);
            knob->setGeometry(420 + 38 * t, 498, 33, 31);
            knob->setCombinedImage(picture("brev_spbx_SXVoB_L.png"));
            knob->setnSubImages(51);
            // The strip holds four sets of 51 pictures. Each knob is given another set number and
            // one of the parameters 2 to 5.
            knob->setnImageCategories(4);
            knob->setCurrentImage(t);
            knob->setNamedAddress(QStringLiteral("01kEffect/kEffectParam%1").arg(2 + t));
        }
        auto *vu = new CPixmapMeter_orbix(&panel);
        vu->setGeometry(420, 536, 127, 43);
        vu->setCombinedImage(picture("brev_spbx_SXVuMeter1_1.png"));
        vu->setnSubImages(60);
        vu->setNamedAddress(QStringLiteral("01kMeterEffectRaw/kMeterVU1"));
        auto *bar = new CPixmapMeter_orbix(&panel);
        bar->setGeometry(420, 583, 60, 6);
        bar->setCombinedImage(picture("brev_spbx_SXLevelMeter1_1.png"));
        bar->setnSubImages(18);
        bar->setnImageCategories(4);
        bar->setCurrentImage(2);
        bar->setNamedAddress(QStringLiteral("01kMeterEffectRaw/kMeterVU3"));
        auto *heronMeter = new CPixmapMeter_orbix(&panel);
        heronMeter->setGeometry(560, 478, 11, 75);
        heronMeter->setCombinedImage(picture("brev_heron_HRNLevelMeter_L.png"));
        heronMeter->setnSubImages(12);
        heronMeter->setNamedAddress(QStringLiteral("00kMeterEffectRaw/kMeterVU1"));
        auto *flat = button(&panel, QStringLiteral("brev_heron_HRNFlatSWOn.png"), {580, 478, 37, 15}, QString());
        flat->setnSubImages(2);
        flat->setProperty("operation", QStringLiteral("Push"));
        QButtonGroup *selector = new QButtonGroup(&panel);
        const char *radios[] = {"brev_vnts_VantorGR.png", "brev_vnts_VantorPush10.png", "brev_vnts_VantorPush20.png",
                                "brev_vnts_VantorOff.png"};
        for (int k = 0; k < 4; ++k) {
            const QPixmap states = picture(radios[k]);
            auto *radio = new CRadioButton_orbix(&panel);
            radio->setGeometry(630, 478 + 31 * k, 29, 29);
            // The states are stacked in the picture at heights 0, 29 and 58, but the second
            // argument takes the part at 58 and the third the one at 29. Keep this order when a
            // picture is replaced.
            radio->setPixmaps(states.copy(0, 0, 29, 29), states.copy(0, 58, 29, 29), states.copy(0, 29, 29, 29));
            selector->addButton(radio, k);
        }
        // A QButtonGroup is exclusive by default, so this click checks the second button and
        // clears any other.
        selector->button(1)->click();
        auto *film = new CMovieWidget_orbix(&panel);
        film->setGeometry(10, 610, 530, 37);
        film->setImageFileNameList(QStringLiteral("tapeAnimOld.mng;tapeAnimNew.mng"));
        // The macro must expand to a string literal, because QStringLiteral does not accept a
        // variable. It gives the folder in which the two films are looked up.
        film->setPathPrefix(QStringLiteral(ORBIX_PANEL_FILMS));

        QCOMPARE(model.bindWidgetTree(&panel, 0), S_OK);
        // Assignments, patches, names of the strip's console, effect settings.
        const int mute = moduleId(u"kInputMute");
        // Bit 0 is set for every seventh input, bit 3 where e % 5 is 1, and bit 7 from input 48
        // on. Input 21 meets the first two and gets 0x9, which marks rows 0 and 3. Input 1 gets
        // 0x8, the cell checked with valueAt(3, 1).
        for (int e = 0; e < 64; ++e)
            fromConsole(model, {mute, 0, e}, (e % 7 == 0 ? 0x1 : 0) | (e % 5 == 1 ? 0x8 : 0) | (e >= 48 ? 0x80 : 0));
        const int patchIn = moduleId(u"kPatchInInput");
        // The first twelve channels form a diagonal with sources 1 to 12. The last four alternate
        // between 21 and 22.
        for (int e = 0; e < 16; ++e)
            fromConsole(model, {patchIn, 0, e}, e < 12 ? e + 1 : 21 + e % 2);
        // The two channels of the strip get different sources on purpose: with 5 the left phantom
        // button must be enabled, while the right one must not be.
        fromConsole(model, {patchIn, 0, 48}, 5);
        fromConsole(model, {patchIn, 0, 49}, 121);
        fromConsole(model, {moduleId(u"kRX812"), parameterNumber(u"kRX812", u"kRX812Phantom1"), 0x4C}, 1);
        fromConsole(model, {moduleId(u"kRX812"), parameterNumber(u"kRX812", u"kRX812Gain1"), 0x4C}, 50);
        fromConsole(model, {moduleId(u"kInputGate"), 0, 48}, 1);
        fromConsole(model, {moduleId(u"kInputComp"), 0, 48}, 1);
        fromConsole(model, {moduleId(u"kInputDCA"), 0, 48}, 0x05);
        // This has to follow the loop above, which already gave element 48 the value 0x80. Now bit
        // 0 is set as well, which also marks the first row of the mute grid in that column.
        fromConsole(model, {mute, 0, 48}, 0x81);
        fromConsole(model, {moduleId(u"kMuteSafeInput"), 0, 48}, 1);
        fromConsole(model, {moduleId(u"kBackupKeySelect"), parameterNumber(u"kBackupKeySelect", u"kKeySelectSelCh"), 1},
                    49);
        fromConsole(model, {moduleId(u"kInputPair"), 0, 2}, 1);
        fromConsole(model, {moduleId(u"kInputPair"), 0, 6}, 1);
        const int toMix = moduleId(u"kInputToMix");
        // The levels are spread over 0 to 70 by the remainder: mix 1 gets 17 and mix 5 gets 85 -
        // 71 = 14. Mix 1 is on and post, 3 is off and post, 4 is on and pre, 12 is off and pre, so
        // each send picture is used.
        for (int n = 1; n <= 24; ++n) {
            fromConsole(model, {toMix, parameterNumber(u"kInputToMix", QStringLiteral("kMix%1Level").arg(n)), 48},
                        (n * 17) % 71);
            fromConsole(model, {toMix, parameterNumber(u"kInputToMix", QStringLiteral("kMix%1On").arg(n)), 48},
                        n % 3 != 0);
            fromConsole(model, {toMix, parameterNumber(u"kInputToMix", QStringLiteral("kMix%1Pre").arg(n)), 48},
                        n % 4 == 0);
        }
        const int effect = moduleId(u"kEffect");
        // Feeds one numbered parameter of an effect unit. Unit 0 is the one shown in the graph,
        // and unit 1 drives the pull-down menu, the four knobs and the meters beside them.
        const auto fx = [&](int unit, int n, int value) {
            fromConsole(model, {effect, parameterNumber(u"kEffect", QStringLiteral("kEffectParam%1").arg(n)), unit},
                        value);
        };
        // Sets parameters 4, 8, 12, 16, 20 and 24, one for each of six bands. The calls after it
        // fill in values around them.
        for (int band = 0; band < 6; ++band)
            fx(0, 4 + 4 * band, 1);
        fx(0, 1, 0);
        fx(0, 2, 20);
        fx(0, 6, 40), fx(0, 7, 100), fx(0, 5, 70);
        fx(0, 10, 60), fx(0, 11, 30), fx(0, 9, 90);
        fx(0, 14, 80), fx(0, 15, 64);
        fx(0, 18, 100), fx(0, 19, 96), fx(0, 17, 40);
        fx(0, 21, 2), fx(0, 22, 115), fx(0, 23, 40);
        fx(1, 1, 2);
        for (int t = 0; t < 4; ++t)
            fx(1, 2 + t, 25 + 25 * t);
        // Meters as the console streams them: a ramp across the channels.
        for (int k = 0; k < levels.size(); ++k)
            levels[k]->parameterChanged(levels[k]->parameterKey(), 300 + 320 * k);
        // The level first jumps to 4095 and then falls to 2500. The peak has to stay at the higher
        // value, which the check on peak() confirms. The meters are called directly with their own
        // key, and that key is read after binding.
        levels[9]->parameterChanged(levels[9]->parameterKey(), 4095);
        levels[9]->parameterChanged(levels[9]->parameterKey(), 2500);
        gr->parameterChanged(gr->parameterKey(), 1500);
        vu->parameterChanged(vu->parameterKey(), 2900);
        bar->parameterChanged(bar->parameterKey(), 3000);
        heronMeter->parameterChanged(heronMeter->parameterKey(), 2600);
        // The strip's meters were not kept in variables, so they are found through their common
        // base class and given the same value.
        for (auto *meter : strip->findChildren<CMeterBase_orbix *>())
            meter->parameterChanged(meter->parameterKey(), 2800);

        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(groups->valueAt(3, 1), 1);
        QCOMPARE(patch->valueAt(3, 3), 1);
        QVERIFY(phantomL->isEnabled());
        QVERIFY(!phantomR->isEnabled());
        // Index 0 is mix 1, which was switched on because 1 % 3 is not 0.
        QVERIFY(sends->sendOn(0));
        QCOMPARE(levels[9]->peak(), 4095);
        QVERIFY(film->isPlaying());
        const int frame = film->frameNumber();
        // The film advances through the event loop, which this macro keeps running while it tries
        // again until the frame changes or its timeout expires. A plain QVERIFY would compare at
        // once and fail.
        QTRY_VERIFY(film->frameNumber() != frame);

        const QImage shot = panel.grab().toImage();
        QCOMPARE(shot.size(), panel.size());
        const QByteArray path = qgetenv("ORBIX_WIDGET_PANEL_PNG");
        if (!path.isEmpty()) {
            QString consolePath = QString::fromLocal8Bit(path);
            // panel.png becomes panel-console.png, the fourth picture that one run can leave
            // behind.
            consolePath.insert(consolePath.lastIndexOf('.'), QStringLiteral("-console"));
            QVERIFY(shot.save(consolePath));
        }
    }
};

// Supplies main() with the application object that widgets need and runs the test class. As the
// class is declared in a source file and not in a header, the generated moc file has to be
// included after it.
QTEST_MAIN(tst_WidgetPanel)
#include "tst_widgetpanel.moc"
