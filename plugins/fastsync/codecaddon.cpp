// liborbix_fastsync_addon: no entries and no windows; it makes the fast-sync codec for
// whoever asks the editor for the codec's class id.
#include "vcodec.h"

#include <caddonbase_orbix.h>

namespace {

// The plug-in object's own id; no entry carries it, and no object is made for it.
[[maybe_unused]] constexpr V_GUID_orbix kCodecAddOnClassId{0xA058913C, 0xD9D0, 0x499E, 0xB2, 0xED, 0xF4,
                                                           0x92,       0xB6,   0xD3,   0xAA, 0x85};

constexpr TAddOnDefinition_orbix kDefinition{.className = "CodecAddOn", .variant = TAddOnVariant_orbix::Small};

} // namespace

class CodecAddOn final : public CAddOnBase_orbix
{
public:
    CodecAddOn()
        : CAddOnBase_orbix(kDefinition)
    { }

protected:
    HRESULT showPage(QWidget *, int) override { return E_NOTIMPL; }
    void *newObject(const V_GUID_orbix &classId) override
    {
        return classId == swapGuidByteOrder(kFastSyncCodecClassId) ? VCodec::create() : nullptr;
    }
};

ORBIX_ADDON_FACTORY(CodecAddOn)
