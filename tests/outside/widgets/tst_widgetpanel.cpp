// A panel with every control, bound to the console model and dressed in the plug-ins'
// pictures, grabbed offscreen as the windows will look. Set ORBIX_WIDGET_PANEL_PNG to a
// file name to keep the picture (and <name>-menu.png for an open popup list):
//   ORBIX_WIDGET_PANEL_PNG=/tmp/panel.png build/debug/tests/tst_widgetpanel
#include "widgettestsupport.h"

#include <conoffbutton_orbix.h>
#include <consolememapi.h>
#include <cpopup_orbix.h>
#include <ctextslider_orbix.h>
#include <cthtabwidget_orbix.h>
#include <nsutilities.h>
#include <picturerepository.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>

using namespace WidgetTest;

namespace {

const QString kScene = QStringLiteral(":/orbix/scene/pictures");
const QString kOutputPort = QStringLiteral(":/orbix/outputportAtt/pictures");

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

} // namespace

class tst_WidgetPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        NS_Utilities::registerPictureFolder(kScene);
        NS_Utilities::registerPictureFolder(kOutputPort);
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
};

QTEST_MAIN(tst_WidgetPanel)
#include "tst_widgetpanel.moc"
