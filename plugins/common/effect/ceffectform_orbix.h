#pragma once

#include <cguithreadhop_orbix.h>

#include <QWidget>

#include <atomic>

class IMemAPI;

// What the forms of the add-on effect editors share: their font, the unit (0-7) the window
// edits, the slots the console's watchers call and the closing of the window once fewer
// effects are active than its unit needs. The window (AddOnEffect_IEditorExtensions) adds the console
// model and the check of the unit's effect.
class CEffectForm_orbix : public QWidget
{
    Q_OBJECT

public:
    explicit CEffectForm_orbix(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~CEffectForm_orbix() override;

    // The console model of the window; none in the form.
    virtual IMemAPI *getMemAPI() const;
    // Read on any thread.
    virtual int unitIndex() const;
    // Once the console reported the number of active effects, a unit it leaves no
    // effect for closes the window.
    void setUnitIndex(int unit);

    // Once per window, on the GUI thread only: the form's caption, then " [Unit n]
    // [Locked]" with n = unit % 8 + 1. False when it was locked before or not called
    // on the GUI thread.
    bool lockCaption(int unit);
    bool captionLocked() const { return m_captionLocked; }

    // The plug-in locked the window to its unit through model; a form that shows more of
    // the unit than its controls do reads it here.
    virtual void unitLocked(IMemAPI &model);

protected:
    // Sets the form up in the order every effect form takes: its widgets, their texts and
    // addresses, its size (as drawn, or its minimum size hint where that is larger), their
    // connections, its first state. Called last in the form's constructor, so that the
    // form's own parts run.
    void setUpForm(const QSize &designed);
    // The parts setUpForm() runs; a form overrides those it has.
    virtual void buildWidgets() { }
    virtual void connectWidgets() { }
    virtual void init() { }

public slots:
    // The captions and addresses of the form's widgets.
    virtual void languageChange() { }
    // The watcher of the number of active effects ("00kNumActiveFx/kActiveFx").
    virtual void postInitialize(IMemAPI *m);
    // Empty in the form; the window checks the unit's effect.
    virtual void effectChanged();
    virtual void effectTypeChanged(int);
    virtual void addOnEnableChanged(int);
    virtual void effectUtilityChanged(int);
    // Any thread: the window closes when its unit is not below the number of active
    // effects, a check made on the GUI thread.
    virtual void numActiveFxChanged(int numActiveFx);

private:
    void checkActiveEffects();

    std::atomic<int> m_unitIndex{0};
    // -1 until the console reports it.
    std::atomic<int> m_activeEffects{-1};
    bool m_captionLocked = false;
    CGuiThreadHop_orbix m_activeEffectsHop{this, &CEffectForm_orbix::checkActiveEffects};
};
