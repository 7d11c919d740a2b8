// A panel with every control, bound to the console model and dressed in the plug-ins'
// pictures, grabbed offscreen as the windows will look. Set ORBIX_WIDGET_PANEL_PNG to a
// file name to keep the picture (and <name>-menu.png for an open popup list):
//   ORBIX_WIDGET_PANEL_PNG=/tmp/panel.png build/debug/tests/tst_widgetpanel
#include "widgettestsupport.h"

#include <ceqcurve_orbix.h>
#include <cgrid_orbix.h>
#include <clabeldisplay_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <consolememapi.h>
#include <cpixmapswitcher_orbix.h>
#include <cpopup_orbix.h>
#include <csurround_orbix.h>
#include <ctextslider_orbix.h>
#include <cthtabwidget_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <cvaluerangeproxy.h>
#include <statedisplaywidget_orbix.h>
#include <nsutilities.h>
#include <picturerepository.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>

#include <cmath>

using namespace WidgetTest;

namespace {

const QString kScene = QStringLiteral(":/orbix/scene/pictures");
const QString kOutputPort = QStringLiteral(":/orbix/outputportAtt/pictures");
const QString kPanel = QStringLiteral(":/orbix/widgetpanel/pictures");

void setColours(QWidget *widget, const QColor &text, const QColor &background)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Window, background);
    widget->setPalette(pal);
}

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

COnOffButton_orbix *button(QWidget *parent, const QString &picture, const QRect &geometry, const QString &address)
{
    auto *b = new COnOffButton_orbix(parent);
    b->setGeometry(geometry);
    b->setCombinedImage(NS_Utilities::loadPixmap(picture));
    b->setProperty("nSubImages", 3);
    b->setFocusPolicy(Qt::ClickFocus);
    b->setNamedAddress(address);
    return b;
}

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
    if (!picture.isEmpty()) {
        label->setCombinedImage(NS_Utilities::loadPixmap(picture));
        label->setnSubImages(2);
    }
    QObject::connect(control, SIGNAL(textualValueChange(const QString &)), label, SLOT(setText(const QString &)));
    QObject::connect(label, SIGNAL(valueChanged(double)), control, SLOT(acceptNum(double)));
    return label;
}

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

class tst_WidgetPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        NS_Utilities::registerPictureFolder(kScene);
        NS_Utilities::registerPictureFolder(kOutputPort);
        NS_Utilities::registerPictureFolder(kPanel);
    }

    void panelShowsEveryControl()
    {
        CConsoleMemAPI_orbix model;
        QWidget panel;
        panel.setObjectName(QStringLiteral("panel"));
        panel.resize(960, 420);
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
        tabs->changeTab(3);
        QWidget *page = stack->widget(3);
        QFrame *fade = pictureFrame(page, QStringLiteral("fade_bak.png"), QRect(0, 0, 660, 370));
        button(fade, QStringLiteral("fade_nsw_enable.png"), {51, 20, 37, 11}, "00kSceneFadeTimeEnable/kFadeLevelOn");
        button(fade, QStringLiteral("fade_nsw_enable.png"), {229, 20, 37, 11}, "00kSceneFadeTimeEnable/kFadePanOn");
        auto *all = button(fade, QStringLiteral("fade_tsw_allinputchannel.png"), {269, 14, 81, 11},
                           "00kSceneFadeTimeEnable/kFadePanMode");
        all->setBoolClipValue(2);
        all->setOnStateTrigger(0);
        auto *same = button(fade, QStringLiteral("fade_tsw_sameasfading.png"), {269, 26, 81, 11},
                            "00kSceneFadeTimeEnable/kFadePanMode");
        same->setBoolClipValue(1);
        same->setOnStateTrigger(0);
        for (int side = 0; side < 2; ++side) {
            button(fade, QStringLiteral("fade_psw_setall.png"), {224 + 342 * side, 53, 51, 11}, QString())
                ->setOnStateTrigger(0);
            button(fade, QStringLiteral("fade_psw_clearall.png"), {277 + 342 * side, 53, 51, 11}, QString())
                ->setOnStateTrigger(0);
        }
        QFrame *mix = pictureFrame(fade, QStringLiteral("fade_mix_bak.png"), QRect(356, 84, 303, 164));
        QFrame *input = pictureFrame(fade, QStringLiteral("fade_input_bak.png"), QRect(15, 83, 303, 279));
        for (int k = 1; k <= 40; ++k) {
            const bool isMix = k <= 24;
            QWidget *group = isMix ? mix : input;
            const int n = isMix ? k : k - 24;
            const int x = 38 * ((n - 1) % 8);
            const int y = 57 * ((n - 1) / 8) + (isMix ? 0 : 1);
            const QString element = QString::asprintf("%02X", n - 1);
            const QString block = isMix ? QStringLiteral("kMixFadeTime") : QStringLiteral("kInputFadeTime");
            button(group, QStringLiteral("fade_nsw_%1.png").arg(n), {x, y, 37, 11},
                   element + block + QStringLiteral("/kFadeLevelOn"))
                ->setFocusPolicy(Qt::NoFocus);
            for (int row = 0; row < 2; ++row) {
                auto *s = slider(group, {x + 1, y + 13 + 24 * row, 35, 13}, 0, 6000, 10,
                                 element + block + (row ? QStringLiteral("/kFadeStartOffset") : QStringLiteral("/kFadeTime")));
                setColours(s, QColor(165, 207, 211), QColor(49, 50, 119));
            }
        }

        // The output port window's mode buttons and OMNI rows.
        QFrame *mode = pictureFrame(&panel, QStringLiteral("lumo_opa_bak_att_mode.png"), QRect(716, 6, 234, 49));
        auto *output = button(mode, QStringLiteral("lumo_opa_nsw_output.png"), {93, 23, 63, 16}, QString());
        button(mode, QStringLiteral("lumo_opa_nsw_slot.png"), {162, 23, 63, 16}, QString());
        output->setOn(true);
        QFrame *omni = pictureFrame(&panel, QStringLiteral("lumo_opa_bak_att_out_2.png"), QRect(716, 60, 224, 140));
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
            popup->removeMenuRange(185, 190);
            popup->removeMenuRange(37, 92);
            popup->setGroupOverride(QStringLiteral("1;24;8;4;48;8;24;8;4;2;2"));
            popups << popup;
            auto *name = new QLabel(omni);
            name->setGeometry(87, y, 41, 11);
            setColours(name, QColor(255, 165, 165), QColor(30, 20, 49));
            name->setAutoFillBackground(true);
            names << name;
            const QString element = QString::asprintf("%02X", 9 + n);
            button(omni, QStringLiteral("lumo_opa_nsw_phase.png"), {131, y, 41, 11},
                   element + QStringLiteral("kSetupOutPortPhase/kPhase"));
            auto *level = slider(omni, {174, y, 41, 11}, -9, 0, 1, element + QStringLiteral("kSetupOutPortAttLevel/kOutPortLevel"));
            level->setFormatLabel(QStringLiteral("%0.0f"));
            setColours(level, Qt::white, Qt::black);
        }
        auto *omniLabel = new QLabel(QStringLiteral("OMNI OUT"), omni);
        omniLabel->setGeometry(13, 10, 64, 11);
        setColours(omniLabel, QColor(153, 153, 153), QColor(31, 32, 42));
        omniLabel->setAutoFillBackground(true);

        QCOMPARE(model.bindWidgetTree(&panel, 0), S_OK);
        // Some of everything: switches on, times, phases, levels and sources.
        const int mixFade = moduleId(u"kMixFadeTime");
        const int inputFade = moduleId(u"kInputFadeTime");
        for (int i = 0; i < 24; ++i) {
            fromConsole(model, {mixFade, 0, i}, i % 3 == 0);
            fromConsole(model, {mixFade, 1, i}, 25 * i);
            fromConsole(model, {mixFade, 2, i}, i % 4 == 0 ? 0 : 5 * i);
        }
        for (int i = 0; i < 16; ++i)
            fromConsole(model, {inputFade, 0, i}, i % 2);
        fromConsole(model, {moduleId(u"kSceneFadeTimeEnable"), 0, 0}, 1);
        fromConsole(model, {moduleId(u"kSceneFadeTimeEnable"), 2, 0}, 2);
        const int sources[] = {5, 100, 0, 27, 140, 34, 191, 12};
        for (int n = 0; n < 8; ++n) {
            fromConsole(model, {moduleId(u"kSetupOutPortPhase"), 0, 9 + n}, n % 3 == 1);
            fromConsole(model, {moduleId(u"kSetupOutPortAttLevel"), 0, 9 + n}, -n);
            popups[n]->setRawSelection(sources[n]);
            // As the window's name observers would show them.
            names[n]->setText(sources[n] ? popups[n]->entryText(sources[n]).remove('\'') : QString());
        }

        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // One slider in the middle of typing.
        auto *typing = input->findChildren<CTextSlider_orbix *>().at(3);
        QTest::keyClick(typing, '1');
        QTest::keyClicks(typing->findChild<QLineEdit *>(), QStringLiteral("2.5"));

        const QImage shot = panel.grab().toImage();
        QCOMPARE(shot.size(), panel.size());
        QCOMPARE(popups[1]->entryText(100), QStringLiteral("CH8'"));
        const QByteArray path = qgetenv("ORBIX_WIDGET_PANEL_PNG");
        if (!path.isEmpty())
            QVERIFY(shot.save(QString::fromLocal8Bit(path)));

        popups[1]->showMenu();
        QMenu *menu = popups[1]->openMenu();
        QVERIFY(menu);
        if (!path.isEmpty()) {
            QString menuPath = QString::fromLocal8Bit(path);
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
            auto *name = new CNameEditor_orbix(safe, qPrintable(QStringLiteral("name_edit_%1").arg(r + 1)));
            name->setGeometry(50, y, 35, 12);
            name->setFrame(false);
            name->setColours(QColor(0, 255, 0), QColor(30, 20, 49));
            name->setText(QStringList{"Kick", "Snr", "HH", "Tom1", "Tom2", "OH L", "OH R", "Bass", "Gtr", "Keys",
                                      "Vox", "Amb"}[r]);
            auto *ha = button(safe, QStringLiteral("lumo_recl_tsw_on.png"), {89, y, 20, 13},
                              QString::asprintf("%02XkInputFadeTime/kFadeLevelOn", r));
            ha->setFocusPolicy(Qt::NoFocus);
            auto *ch = button(safe, QStringLiteral("lumo_recl_tsw_on.png"), {110, y, 20, 13},
                              QString::asprintf("%02XkMixFadeTime/kFadeLevelOn", r));
            ch->setFocusPolicy(Qt::NoFocus);
        }
        auto *grid = new CGrid_orbix(safe, "input_safe_cGrid");
        grid->setHorCount(kRows);
        grid->setVerCount(9);
        grid->setCellWidths(QStringLiteral("28"));
        grid->setGridWidths(QStringLiteral("2,2,2,2,2,2,2,2,2"));
        grid->setGridHeights(QStringLiteral("2,2,2,4,2,2,2,4,2,2,2,4"));
        grid->setDisabledRects(QStringLiteral("(3, 8, 3, 4)"));
        grid->setCursorThickness(2);
        grid->setBallImg(NS_Utilities::loadPixmap(QStringLiteral("lumo_recl_bal_g.png")));
        grid->setOrientation(0);
        grid->setNamedAddress(QStringLiteral("FEkInputFadeTime/kFadeTime"));
        grid->setBitOrder(QStringLiteral("0,11:0,1,2,3,4,6,5,9,7"));
        grid->setGeometry(QRect(QPoint(132, 20), grid->sizeHint()));
        grid->setAutoUpdates(true);
        QPalette gridPal = grid->palette();
        gridPal.setColor(QPalette::Highlight, QColor(240, 160, 48));
        grid->setPalette(gridPal);
        for (int c = 0; c < 9; ++c) {
            const QRect cell = grid->index2PixelRect(QPoint(c, 0)).translated(grid->pos());
            auto *heading = caption(safe, headings[c], {0, 4}, QColor(165, 207, 211));
            QFont small = heading->font();
            small.setPixelSize(7);
            heading->setFont(small);
            heading->adjustSize();
            heading->move(cell.center().x() - heading->width() / 2, c % 2 ? 11 : 3);
            for (int row = 0; row < 2; ++row) {
                button(safe, c ? QStringLiteral("lumo_recl_tsw_all_s.png") : QStringLiteral("lumo_recl_tsw_all_all.png"),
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
        setColours(rowLabels[4], QColor(51, 102, 214), QColor(204, 204, 204));

        // The top row and the other block: a disabled PASTE, SETUP, GEQ safes.
        caption(&panel, QStringLiteral("SELECTIVE RECALL  /  OUTPUT ISOLATION  /  OTHER SAFE"), {10, 296});
        auto *paste = button(&panel, QStringLiteral("lumo_recl_nsw_paste.png"), {10, 312, 63, 16}, QString());
        paste->setProperty("nSubImages", 4);
        paste->setHasDisableImage(true);
        paste->setOnStateTrigger(0);
        paste->setEnabled(false);
        button(&panel, QStringLiteral("lumo_recl_nsw_setup.png"), {78, 312, 63, 16}, QString())->setOnStateTrigger(0);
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
        panner->setNamedAddress(QStringLiteral("FEkInputSurround"));
        const int states[] = {0, 2, 0, 1, 3, 1};
        for (int i = 0; i < 6; ++i) {
            auto *sign = new StateDisplayWidget_orbix(&panel);
            sign->setGeometry(330 + 101 * (i % 3) + (i % 3 == 2 ? 1 : 0), i < 3 ? 28 : 292, 29, 11);
            sign->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("brev_srnd_srnd_sin_speakersign.png")));
            sign->setnSubImages(4);
            sign->setValue(states[i]);
        }
        auto *position = new CLabelDisplay_orbix(&panel, "left_surr_display");
        position->setGeometry(398, 312, 96, 13);
        position->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("brev_srnd_srnd_bak_txtbox_panposition.png")));
        position->setnSubImages(2);
        setColours(position, QColor(165, 207, 211), QColor(30, 20, 49));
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
        lfe->setEnabled(false);
        caption(&panel, QStringLiteral("LFE"), {592, 198});
        auto *lfeDisplay = valueDisplay(&panel, {580, 212, 42, 11}, lfe, QStringLiteral("brev_srnd_srnd_bak_txtbox_knob.png"));
        lfeDisplay->setEnabled(false);
        auto *lfeOn = button(&panel, QStringLiteral("brev_srnd_srnd_nsw_on_l.png"), {580, 270, 42, 11},
                             QStringLiteral("01kDCAFadeTime/kFadeLevelOn"));
        lfeOn->setProperty("nSubImages", 4);
        lfeOn->setHasDisableImage(true);
        lfeOn->setEnabled(false);

        // GEQ: unit buttons, faders with their values, PEQ dials and the curves.
        caption(&panel, QStringLiteral("GEQ  UNIT"), {650, 8});
        CValueRangeProxy_orbix selector;
        selector.setRange(0, 19);
        selector.setValue(3);
        for (int k = 1; k <= 20; ++k) {
            auto *unit = button(&panel, QStringLiteral("lumo_geq_nsw_%1.png").arg(k),
                                {740 + 19 * ((k - 1) % 10), 6 + 20 * ((k - 1) / 10), 16, 16}, QString());
            unit->setFocusPolicy(Qt::NoFocus);
            unit->setBoolClipValue(k - 1);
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
            const int x0 = 4 + 19 * (k - 1);
            auto *fader = new CFader_orbix(faders);
            fader->setGeometry(x0 + 8, 6, 16, 79);
            fader->setnSubImages(2);
            fader->setThumbImage(NS_Utilities::loadPixmap(QStringLiteral("lumo_geq_greq_skb.png")));
            fader->setFocusPolicy(Qt::ClickFocus);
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
            for (int kind = 0; kind < 3; ++kind) {
                const int x = 680 + 54 * band;
                const int y = 276 + 56 * kind;
                auto *d = dial(&panel,
                               kind == 2 ? QStringLiteral("lumo_peq_knb_m_gr_center.png")
                                         : QStringLiteral("lumo_peq_knb_m_gr_noled.png"),
                               {x + 2, y + 13, 33, 31},
                               QStringLiteral("FEkPEQ/kEQ%1%2").arg(band + 1).arg(kinds[kind]));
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
        const int words[kRows] = {0x1, 0x1, 0x246, 0x200, 0x1, 0x0, 0x2a0, 0x1, 0x82, 0x1, 0x0, 0x200};
        for (int r = 0; r < kRows; ++r) {
            fromConsole(model, {inputFade, 1, r}, words[r]);
            fromConsole(model, {inputFade, 0, r}, r % 3 == 0);
            fromConsole(model, {mixFade, 0, r}, r % 4 != 1);
        }
        for (int n = 0; n < 6; ++n)
            fromConsole(model, {moduleId(u"kMatrixFadeTime"), 0, n}, n % 2);
        fromConsole(model, {moduleId(u"kInputSurround"), parameterNumber(u"kInputSurround", u"kSurroundX"), 0}, -22);
        fromConsole(model, {moduleId(u"kInputSurround"), parameterNumber(u"kInputSurround", u"kSurroundY"), 0}, -35);
        fromConsole(model, {inputFade, 2, 0}, 4200);
        fromConsole(model, {inputFade, 2, 1}, 1500);
        fromConsole(model, {inputFade, 2, 2}, 3000);
        fromConsole(model, {moduleId(u"kDCAFadeTime"), 0, 0}, 1);
        const int gains[] = {0, -1, -2, -3, -3, -2, -1, 0, -1, -3, -5, -6, -5, -4, -2, -1, 0, 0, -1, -2, -4, -6, -8, -9, -7, -4};
        for (int k = 0; k < 26; ++k)
            fromConsole(model, {moduleId(u"kSetupOutPortAttLevel"), 0, k}, gains[k]);
        // A graphic EQ with a low cut, a dip and a presence lift; a parametric one with a
        // low shelf, a narrow cut and a wide lift.
        const int geq = moduleId(u"kGEQ");
        for (int k = 1; k <= 31; ++k) {
            const double shape = -14 * std::exp(-(k - 1) / 2.5) - 8 * std::exp(-std::pow((k - 12) / 2.0, 2))
                                 + 10 * std::exp(-std::pow((k - 24) / 3.0, 2));
            fromConsole(model, {geq, parameterNumber(u"kGEQ", QStringLiteral("kGEQGain%1").arg(k)), 0},
                        48 + int(std::lround(shape)));
        }
        const int peq = moduleId(u"kPEQ");
        const auto band = [&](const QString &name, int value) {
            fromConsole(model, {peq, parameterNumber(u"kPEQ", name), 0}, value);
        };
        band(QStringLiteral("kEQ1Type"), 1);
        band(QStringLiteral("kEQ1G"), 240);
        band(QStringLiteral("kEQ3G"), 90);
        band(QStringLiteral("kEQ3Q"), 36);
        band(QStringLiteral("kEQ6G"), 250);
        band(QStringLiteral("kEQ6Q"), 4);
        grid->setFocus();

        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The grid's cursor on row 5 as the pointer would leave it, the label highlighted.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(grid, Qt::Key_Down);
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
            controlsPath.insert(controlsPath.lastIndexOf('.'), QStringLiteral("-controls"));
            QVERIFY(shot.save(controlsPath));
        }
    }
};

QTEST_MAIN(tst_WidgetPanel)
#include "tst_widgetpanel.moc"
