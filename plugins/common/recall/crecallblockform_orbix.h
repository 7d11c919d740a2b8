#pragma once

#include <QList>
#include <QWidget>

class CGrid_orbix;
class COnOffButton_orbix;
class IMemAPI;

// What the recall safe and selective recall forms share: their input and output grids,
// their safe buttons and the commands of the SET ALL and CLR ALL buttons on them, each
// one undo step of the console model.
class CRecallBlockForm_orbix : public QWidget
{
    Q_OBJECT

public:
    explicit CRecallBlockForm_orbix(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~CRecallBlockForm_orbix() override;

    // The console model of the window; none in the form.
    virtual IMemAPI *getMemAPI() const;

    CGrid_orbix *inputGrid() const { return input_safe_cGrid; }
    CGrid_orbix *outputGrid() const { return output_safe_cGrid; }
    const QList<COnOffButton_orbix *> &otherSafeButtonList() const { return otherSafeButtons; }

public slots:
    virtual void other_set_all_clicked();
    virtual void other_clr_all_clicked();
    virtual void input_set_all_ch_safe_onoff_clicked();
    virtual void input_clr_all_ch_safe_onoff_clicked();
    virtual void input_set_all_all_clicked();
    virtual void input_clr_all_all_clicked();
    virtual void input_set_all_att_clicked();
    virtual void input_clr_all_att_clicked();
    virtual void input_set_all_eq_clicked();
    virtual void input_clr_all_eq_clicked();
    virtual void input_set_all_gate_clicked();
    virtual void input_clr_all_gate_clicked();
    virtual void input_set_all_comp_clicked();
    virtual void input_clr_all_comp_clicked();
    virtual void input_set_all_delay_clicked();
    virtual void input_clr_all_delay_clicked();
    virtual void input_set_all_fader_clicked();
    virtual void input_clr_all_fader_clicked();
    virtual void input_set_all_on_clicked();
    virtual void input_clr_all_on_clicked();
    virtual void input_set_all_mixsend_clicked();
    virtual void input_clr_all_mixsend_clicked();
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

protected:
    // Sets or clears a column of the output or input grid for every channel.
    void setColumn(bool output, int column, bool on);

    CGrid_orbix *input_safe_cGrid = nullptr;
    CGrid_orbix *output_safe_cGrid = nullptr;
    QList<COnOffButton_orbix *> otherSafeButtons;
    QList<COnOffButton_orbix *> inputSafeButtons;
    QList<COnOffButton_orbix *> outputSafeButtons;
};
