#pragma once

#include "genericeditor_global.h"
#include "tcomobject_orbix.h"

#include <ipersiststream.h>

#include <cstdint>

class CompIMPInitialise;

// The component's IPersistStream: the session is the console model's document. A model
// that cannot write the host's stream itself fills a data stream that is framed here
// with a 4-byte big-endian length.
class ORBIX_GENERICEDITOR_EXPORT CompIPersistStream : public TComObject_orbix<IPersistStream>
{
public:
    // The largest document: what GetSizeMax announces and what Load accepts.
    static constexpr std::uint32_t kMaxDocumentSize = 0x1000000;

    // component is the outer object (null: stands alone, and answers E_FAIL).
    CompIPersistStream(CompIMPInitialise *component, TOuterObject_orbix outer);

    HRESULT GetClassID(CLSID *classId) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream *stream) override;
    HRESULT Save(IStream *stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER *size) override;

private:
    static HRESULT innerQuery(IUnknown *object, REFIID iid, void **out);
    bool ready() const;
    HRESULT postLoad(IStream *stream);

    CompIMPInitialise *const m_component;
};
