#pragma once

#include <cpairform_orbix.h>
#include <teditorwindow_orbix.h>

// The form of the channel pairing dialog.
class Pairing : public CPairForm_orbix
{
    Q_OBJECT

public:
    explicit Pairing(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
};

// The channel pairing dialog: makes an input channel and its neighbour a pair (the even
// channel with the next one), copying one's settings to the other or resetting both; or,
// for a channel already paired, asks whether to break the pair. The opener sets the
// property "channel" and runs execute(), which ends by scheduling the dialog's deletion
// on every path.
class PairingIEditorExtensions : public TEditorWindow_orbix<Pairing>
{
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setChannel)
    Q_PROPERTY(QString pairAddress READ pairAddress WRITE setPairAddress)
    Q_PROPERTY(int chNameTableOffs READ chNameTableOffs WRITE setchNameTableOffs)

public:
    // The dialog keeps no plug-in object: context's owner is not kept.
    PairingIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent,
                             Qt::WindowFlags flags = Qt::Dialog);

    int channel() const { return m_channel; }
    QString pairAddress() const { return m_pairAddress; }
    int chNameTableOffs() const { return m_chNameTableOffs; }

public slots:
    void setChannel(int channel) { m_channel = channel; }
    void setPairAddress(const QString &address) { m_pairAddress = address; }
    void setchNameTableOffs(int offset) { m_chNameTableOffs = offset; }

protected:
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
    void attachModel(IMemAPI *model) override;
    HRESULT runDialog() override;

private:
    // The pairing run: the check, the question or the dialog, then the console calls.
    void pairOrBreak(IMemAPI &model);
    QString channelName(IMemAPI &model, int channel, bool namingMode) const;

    int m_channel = 0;
    QString m_pairAddress;
    int m_chNameTableOffs = 0;
};
