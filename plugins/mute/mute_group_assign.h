#pragma once

#include <cguithreadhop_orbix.h>

#include <QWidget>

class CGrid_orbix;
class COnOffButton_orbix;
class IMemAPI;
class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class StateDisplayWidget_orbix;

// The mute group assign form: on the IN side the 64 input channels, on the OUT side the
// 24 mixes, 8 matrices and STEREO A and B, each against the eight mute groups, with the
// mute masters on the left, the mute safes under the channels and a clear button per
// group on the right. The grids scroll sideways in views that init() puts around them.
class MUTE_Group_Assign : public QWidget
{
    Q_OBJECT

public:
    explicit MUTE_Group_Assign(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~MUTE_Group_Assign() override;

    // The console model of the window; none in the form.
    virtual IMemAPI *getMemAPI() const;

    QScrollArea *inScrollView = nullptr;
    QScrollArea *outScrollView = nullptr;

public slots:
    // Clears group row index + 1 of the grid after the question.
    virtual void clear_Mute_InputGrid(int index);
    virtual void clear_Mute_OutputGrid(int index);
    virtual void setText(const QString &str);
    virtual void postInitialize(IMemAPI &server);
    // Any change of an assign word: the grid draws the assignments anew (any thread).
    virtual void updateMuteOutputGrid(int v);
    virtual void updateMuteInputGrid(int v);
    virtual void initInputMuteSafeButtons();
    // The keyboard cursor of a grid moved: its view keeps the cell in sight.
    virtual void kbCursorMoved(int x, int y);
    virtual void languageChange();

protected:
    QLabel *mutg_in_display;
    QLabel *mutg_split;
    QLabel *mutg_out_display;
    QHBoxLayout *layout18;
    QHBoxLayout *layout31;

    QFrame *mutg_in_group;
    QButtonGroup *mutg_in_muteBGroup;
    COnOffButton_orbix *mutg_in_mute[8];
    QFrame *mutg_in_grid;
    StateDisplayWidget_orbix *mutg_in_label;
    CGrid_orbix *mutg_in_cGrid;
    QLabel *textLabel3_2;
    QButtonGroup *mutg_in_buttonGroup;
    QFrame *mutg_in_buttonPanel;
    QFrame *frame24;
    QButtonGroup *mutg_in_clearGroup;

    QFrame *mutg_out_group;
    QButtonGroup *mutg_out_muteBGroup;
    COnOffButton_orbix *mutg_out_mute[8];
    QFrame *mutg_out_grid;
    QLabel *textLabel4_2;
    QButtonGroup *mutg_out_buttonGroup;
    QFrame *mutg_out_buttonPanel;
    CGrid_orbix *mutg_out_cGrid;
    QLabel *mutg_out_label;
    QFrame *frame25;
    QButtonGroup *mutg_out_clearGroup;
    QFrame *frame62;

private:
    void buildOutRow();
    void buildInRow();
    void init();

    CGuiThreadHop_orbix m_inGridHop;
    CGuiThreadHop_orbix m_outGridHop;
};
