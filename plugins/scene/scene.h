#pragma once

#include <cguithreadhop_orbix.h>
#include <hresult.h>

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <initializer_list>
#include <vector>

class COnOffButton_orbix;
class CTextSlider_orbix;
class CTHTabWidget_orbix;
class IMemAPI;
class QButtonGroup;
class QCloseEvent;
class QFrame;
class QGridLayout;
class QMouseEvent;
class QStackedWidget;
class QUuid;

// The scene window's form: a tab widget over a page stack of four pages. The first three
// pages show windows of other plug-ins, asked for when a page first becomes current; the
// fourth is the fade time page, built here: per channel a fade switch and two sliders
// (fade time, start offset), the scene-wide fade switches and the set-all and clear-all
// commands of the input and the output side.
class Scene : public QWidget
{
    Q_OBJECT

public:
    enum Page { SceneMemoryPage = 0, SelectiveRecallPage, RecallSafePage, FadeTimePage, PageCount };

    explicit Scene(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~Scene() override;

    // The console model of the window; none in the form.
    virtual IMemAPI *getMemAPI() const;
    // Opens another plug-in's window by class id and entry; E_FAIL in the form.
    virtual HRESULT createPageWidget(const QUuid &classId, int entry, QWidget **window);
    // May the window close? It always may; an unsaved scene is pointed out first.
    virtual bool queryClose(bool warn);

    // The page last made current, or -1.
    int currentPage() const { return m_currentPage; }

    // The fade switches of one group, by id 0 to count - 1.
    QButtonGroup *input_BGroup;
    QButtonGroup *stin_BGroup;
    QButtonGroup *fxrtn_BGroup;
    QButtonGroup *mix_BGroup;
    QButtonGroup *matrix_BGroup;
    QButtonGroup *stereo_BGroup;
    QButtonGroup *dca_BGroup;

public slots:
    void showMaximized();
    virtual void postInitialize();
    // The console's pair mode: the input switches are numbered for it.
    virtual void handle_VerticalChange(int v);
    virtual void slotAboutToShow(int iSlotToShow);
    virtual void slotTabChanged(int page);
    virtual void setAllInput();
    virtual void clearAllInput();
    virtual void setAllOutput();
    virtual void clearAllOutput();
    virtual void goSetupPageLib(const QUuid &uuid, int iLib, QWidget *pParent, QPointer<QWidget> *pWidget);
    virtual void languageChange();

signals:
    void tabChanged(int page);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // The relabelling of the input switches, on the GUI thread.
    void relabelInputChannels(int pairMode);

    QGridLayout *SceneLayout;
    CTHTabWidget_orbix *SceneTab;
    QStackedWidget *widgetStack;
    QWidget *page_SceneMemory;
    QWidget *page_SelectiveRecall;
    QWidget *page_RecallSafe;
    QWidget *page_FadeTime;
    QGridLayout *page_FadeTimeLayout;
    QFrame *frame48;
    COnOffButton_orbix *fading_Button;
    COnOffButton_orbix *panning_Button;
    COnOffButton_orbix *allinput_Button;
    COnOffButton_orbix *allinput_Button_2;
    COnOffButton_orbix *setAll_Input;
    COnOffButton_orbix *clearAll_Input;
    COnOffButton_orbix *setAll_Output;
    COnOffButton_orbix *clearAll_Output;

    // Moves another plug-in's window into its page as a plain child.
    virtual void embedPageWindow(QWidget *window, QWidget *page);

    // Other plug-ins' windows in the first three pages; null until one came back. Only
    // followed: each dies with its page, or earlier from outside, and is then asked for
    // again.
    QPointer<QWidget> sceneMemoryWindow;
    QPointer<QWidget> selectiveRecallWindow;
    QPointer<QWidget> recallSafeWindow;

private:
    struct TChannelGroup;
    static const TChannelGroup kChannelGroups[];
    // A channel's controls: fade switch, fade time and start offset.
    struct TChannelControls
    {
        COnOffButton_orbix *fade;
        CTextSlider_orbix *fadeTime;
        CTextSlider_orbix *offset;
        const TChannelGroup *group;
        int number; // 1-based within its group
    };

    void buildFadeTimePage();
    // The fade switches of a side to value, as one undo step.
    void switchAll(std::initializer_list<QButtonGroup *> side, int value);

    std::vector<TChannelControls> m_channels;
    int m_currentPage = -1;
    // The pair mode last reported, and the way to the GUI thread for the relabelling.
    TValueHop_orbix<int> m_pairModeHop;
};
