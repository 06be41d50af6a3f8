// Feeds arbitrary text to the reader of advanced parameter descriptions and to the remembered list
// texts. The first byte chooses: even reads a description (it may refuse the text, but only with
// qv::Exception), odd splits a list text with an exclusion marker, writes it and must read the same keys
// and the same exclusion back.

#include "platform/core/exception.h"
#include "qel_common/reportparams/rememberedparams.h"
#include "qel_common/reportparams/tparamrec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size - 1));
    if (data[0] % 2 == 0) {
        try {
            std::unique_ptr<TParamAdvanced> adv = TParamRec::ReadAdvanced(text);
            if (adv && adv->Kind > atCustom)
                std::abort();
        } catch (const qv::Exception &) {
        }
        return 0;
    }
    const QString marker = QStringLiteral("-1");
    bool excluded = false;
    const QStringList keys = ParamListKeys(text, marker, excluded);
    const QString written = ParamListText(keys, marker, excluded);
    bool excludedAgain = false;
    const QStringList again = ParamListKeys(written, marker, excludedAgain);
    // An empty key list is written as an empty text, which drops the marker with it.
    if (again != keys || (excludedAgain != excluded && !keys.isEmpty()))
        std::abort();
    return 0;
}
