// Feeds arbitrary bytes to the AMF decoder as an envelope, an AMF 3 and an AMF 0 value.
// Whatever decodes must encode again and decode back.
#include "BrisvelAddress.h"
#include "Decoder.h"
#include "Deed.h"
#include "Encoder.h"
#include "Photo.h"
#include "ReaAccount.h"
#include "ReaDetails.h"
#include "TarvAddress.h"

#include <cstdint>
#include <cstdlib>

namespace {

void reencode(const QByteArray &bytes, amf::Result<amf::Value> (*decode)(QByteArrayView))
{
    const auto again = decode(bytes);
    if (!again.ok())
        std::abort(); // the encoder wrote something the decoder refuses
}

amf::Result<amf::Value> decode3(QByteArrayView d)
{
    return amf::Decoder::decodeAmf3(d);
}

amf::Result<amf::Value> decode0(QByteArrayView d)
{
    return amf::Decoder::decodeAmf0(d);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Typed objects of these aliases decode into records, as in the app.
    ReaAccount::_initRemoteClassAlias();
    ReaDetails::_initRemoteClassAlias();
    Deed::_initRemoteClassAlias();
    Photo::_initRemoteClassAlias();
    BrisvelAddress::_initRemoteClassAlias();
    TarvAddress::_initRemoteClassAlias();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));

    const auto packet = amf::Decoder::decodePacket(input);
    if (packet.ok()) {
        const auto again = amf::Decoder::decodePacket(amf::Encoder::encodePacket(packet.value));
        if (!again.ok() || again.value.bodies.size() != packet.value.bodies.size())
            std::abort();
    }

    const auto v3 = amf::Decoder::decodeAmf3(input);
    if (v3.ok()) {
        (void)v3.value.toVariant();
        reencode(amf::Encoder::encodeAmf3(v3.value), decode3);
    }

    const auto v0 = amf::Decoder::decodeAmf0(input);
    if (v0.ok()) {
        reencode(amf::Encoder::encodeAmf0(v0.value), decode0);
        reencode(amf::Encoder::encodeAmf0(v0.value, amf::Encoder::Amf0Mode::Plain), decode0);
    }
    return 0;
}
