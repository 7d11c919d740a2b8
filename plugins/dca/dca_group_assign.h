#pragma once

#include <cguithreadhop_orbix.h>

#include <QWidget>

class CGrid_orbix;
class CNameEditor_orbix;
class IMemAPI;
class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class StateDisplayWidget_orbix;

// The DCA group assign form, the twin of the mute form: the 64 input channels against
// DCA 1-8, the outputs against DCA 7 and 8 only, the DCA groups' short names on the left
// and a clear button per group on the right. The grids scroll sideways in views that
// init() puts around them.
class DCA_Group_Assign : public QWidget
{
    Q_OBJECT

public:
    explicit DCA_Group_Assign(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~DCA_Group_Assign() override;

    // The console model of the window; none in the form.
    virtual IMemAPI *getMemAPI() const;

    QScrollArea *inScrollView = nullptr;
    QScrollArea *outScrollView = nullptr;

public slots:
    // Clears the DCA row index of the grid after the question.
    virtual void clear_Dca_InputGrid(int index);
    virtual void clear_Dca_OutputGrid(int index);
    virtual void setText(const QString &str);
    virtual void postInitialize(IMemAPI &server);
    // Any change of an assign word: the grid draws the assignments anew (any thread).
    virtual void updateDcaInputGrid(int v);
    virtual void updateDcaOutputGrid(int v);
    // The keyboard cursor of a grid moved: its view keeps the cell in sight.
    virtual void kbCursorMoved(int x, int y);
    virtual void languageChange();

protected:
    // The editor shows and edits the short name of DCA n (1-8); nothing without editor.
    void bindDcaNameEditor(CNameEditor_orbix *editor, int n);

    QLabel *dcag_in_display;
    QLabel *dcag_split;
    QLabel *dcag_out_display;
    QHBoxLayout *layout6;
    QHBoxLayout *layout12;

    QFrame *dcag_in_group;
    CNameEditor_orbix *dcag_in_name[8];
    QFrame *dcag_in_grid;
    StateDisplayWidget_orbix *dcag_in_label;
    CGrid_orbix *dcag_in_cGrid;
    QLabel *textLabel3;
    QLabel *textLabel4;
    QFrame *frame11;
    QButtonGroup *dcag_in_buttonGroup;

    QFrame *dcag_out_group;
    CNameEditor_orbix *dcag_out_name1;
    CNameEditor_orbix *dcag_out_name2;
    QFrame *dcag_out_grid;
    QLabel *textLabel1;
    QLabel *textLabel1_2;
    CGrid_orbix *dcag_out_cGrid;
    QLabel *dcag_out_label;
    QFrame *frame12;
    QButtonGroup *dcag_out_buttonGroup;
    QFrame *frame39;

private:
    void buildOutRow();
    void buildInRow();
    void init();

    CGuiThreadHop_orbix m_inGridHop;
    CGuiThreadHop_orbix m_outGridHop;
};
