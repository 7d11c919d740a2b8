#pragma once

#include <cguithreadhop_orbix.h>
#include <recallform.h>

#include <QDialog>
#include <QList>
#include <QPointer>

#include <array>

class CGrid_orbix;
class CNameEditor_orbix;
class COnOffButton_orbix;
class CPixmapSwitcher_orbix;
class IMemAPI;
class QFrame;
class QLabel;
class QScrollArea;

// A console parameter named by numbers, as the dialog reads and writes it directly.
struct TParamId
{
    int moduleId;
    int index;
    int parameter;
};

// The isolate switch, the short name and the pair flag of output channel c (0-35).
TParamId isolateOnParam(int c);
TParamId shortNameParam(int c);
TParamId pairParam(int c);
// Short names as one value: four 8-bit characters, the first in the top byte. Read up
// to the first zero byte; written from the first four characters, spaces after the last.
QString unpackShortName(int value);
int packShortName(const QString &name);

// Carries a row button's toggled(bool) to the dialog with the button's row.
class SafeOnOffButtonSignalBridge : public QObject
{
    Q_OBJECT

public:
    SafeOnOffButtonSignalBridge(QObject *parent, int row);

public slots:
    void slotToggled(bool on);

signals:
    void toggled(int row, bool on);

private:
    const int m_row;
};

// The output isolation setup dialog: per output channel whether it is isolated, which
// of ten parameter groups are, and its short name. Everything is held while the dialog
// runs and written to the console only by OK; Cancel writes nothing.
class OutputIsolationSetup : public QDialog
{
    Q_OBJECT

public:
    explicit OutputIsolationSetup(QWidget *parent = nullptr, const char *name = nullptr, bool modal = true,
                                  Qt::WindowFlags flags = {});
    ~OutputIsolationSetup() override;

    // The grid, its rows and the indicators, for the console model; once per dialog.
    virtual void buildOutputGrid();
    virtual void updateGeqIndicatorVisibility();
    virtual void updateEffectIndicatorVisibility();
    virtual IMemAPI *getMemAPI() const;
    virtual void updateIsolationIndicators();

    // Whether output channel c is isolated: its row on, and ALL or INSERT set.
    bool isIsolated(int c) const;

    void accept() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // What the window's hosts and tests look at.
    CGrid_orbix *outputGrid() const { return output_safe_cGrid; }
    QScrollArea *outputScrollView() const { return m_scroll; }
    const QList<COnOffButton_orbix *> &rowButtons() const { return m_rowButtons; }
    const QList<QLabel *> &labels() const { return m_labels; }
    const QList<CNameEditor_orbix *> &nameEditors() const { return m_nameEditors; }
    int highlightedRow() const { return m_highlight.row(); }
    CPixmapSwitcher_orbix *geqIndicator(int unit) const;
    CPixmapSwitcher_orbix *effectIndicator(int unit) const;

public slots:
    virtual void outputGridKbCursorMoved(int x, int y);
    virtual void outputCursorMoved(int column, int row);
    virtual void outputGridPatchUpdated(int row, int column, bool on);
    // Any thread; the indicators change on the GUI thread.
    virtual void numActiveFxChanged(int);
    virtual void safeOnOffButtonToggled(int row, bool on);
    virtual void output_set_all_ch_safe_onoff_clicked();
    virtual void output_clr_all_ch_safe_onoff_clicked();
    virtual void output_set_all_all_clicked();
    virtual void output_clr_all_all_clicked();
    virtual void output_set_all_eq_clicked();
    virtual void output_clr_all_eq_clicked();
    virtual void output_set_all_comp_clicked();
    virtual void output_clr_all_comp_clicked();
    virtual void output_set_all_delay_clicked();
    virtual void output_clr_all_delay_clicked();
    virtual void output_set_all_fader_clicked();
    virtual void output_clr_all_fader_clicked();
    virtual void output_set_all_on_clicked();
    virtual void output_clr_all_on_clicked();
    virtual void output_set_all_tomatrix_clicked();
    virtual void output_clr_all_tomatrix_clicked();
    virtual void output_set_all_chtomix_clicked();
    virtual void output_clr_all_chtomix_clicked();
    virtual void output_set_all_insert_clicked();
    virtual void output_clr_all_insert_clicked();
    virtual void output_set_all_patch_clicked();
    virtual void output_clr_all_patch_clicked();

protected slots:
    virtual void languageChange();

protected:
    // The model the dialog was built for; null before.
    void setModel(IMemAPI *model) { m_model = model; }

    QFrame *output_frame;
    QFrame *output_frame_2;
    QFrame *output_labels_frame;
    CGrid_orbix *output_safe_cGrid;
    COnOffButton_orbix *cancelButton;
    COnOffButton_orbix *okButton;

private:
    void createChannelLabels();
    void createRowButtons();
    void createNameEditors();
    void setAllRowButtons(bool on);
    void setColumn(int column, bool on);
    void showIndicatorVisibility();
    // What the user changed in the dialog: those rows and names alone are written by OK,
    // so that the console's own changes meanwhile stay.
    bool switchChanged(int row) const;
    bool nameChanged(int row) const;
    // The old values of the OK writes, as one undo step, when there are any.
    void recordCommitUndo(IMemAPI *model);

    IMemAPI *m_model = nullptr;
    QScrollArea *m_scroll = nullptr;
    QList<COnOffButton_orbix *> m_rowButtons;
    QList<QLabel *> m_labels;
    QList<CNameEditor_orbix *> m_nameEditors;
    // The switches and names as read when the dialog opened.
    QList<bool> m_readSwitches;
    QList<QString> m_shownNames;
    std::array<CPixmapSwitcher_orbix *, 20> m_geqIndicators{};
    std::array<CPixmapSwitcher_orbix *, 8> m_effectIndicators{};
    CGuiThreadHop_orbix m_activeEffectsHop;
    NSRecallRows::CRowHighlight m_highlight;
};
