#pragma once

#include <teditorwindow_orbix.h>

#include <QVariant>

// The window class of a dialog on the pair form (channel pairing, GEQ linking): made by
// the editor for one run, for the neighbour the opener names in the Qt property
// "channel"; "chNameTableOffs" is the place of channel 0 in the console's name table.
// It keeps no plug-in object, has no private data and binds nothing when the model
// comes: its run makes its own watchers. The window class declares the properties.
template<class Form> class TPairDialog_orbix : public TEditorWindow_orbix<Form>
{
public:
    TPairDialog_orbix(const TEditorWindowContext_orbix &context, QWidget *parent, const char *name,
                      Qt::WindowFlags flags)
        : TEditorWindow_orbix<Form>(withoutOwner(context), parent, name, flags)
    { }

    int channel() const { return m_channel; }
    void setChannel(int channel) { m_channel = channel; }
    int chNameTableOffs() const { return m_chNameTableOffs; }
    void setchNameTableOffs(int offset) { m_chNameTableOffs = offset; }

protected:
    HRESULT savePrivateState(QVariant &) override { return E_FAIL; }
    HRESULT restorePrivateState(const QVariant &) override { return E_FAIL; }
    void attachModel(IMemAPI *) override { }

    int m_channel = 0;
    int m_chNameTableOffs = 0;

private:
    static TEditorWindowContext_orbix withoutOwner(TEditorWindowContext_orbix context)
    {
        context.owner = nullptr;
        return context;
    }
};
