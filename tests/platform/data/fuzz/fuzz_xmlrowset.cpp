// Feeds arbitrary bytes to the XML rowset reader as a data set: it must open and give every value of
// every record, or raise a qv::Exception; never crash, hang or leak.

#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/xmlrowset/xmlrowset.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        qv::data::XmlRowsetDataSet ds;
        ds.setXml(QString::fromUtf8(bytes));
        ds.open();
        for (ds.first(); !ds.eof(); ds.next()) {
            for (qv::data::Field *f : ds.fields())
                (void)f->displayText();
        }
    } catch (const qv::Exception &) {
    }
    try {
        (void)qv::data::ReadXmlRowset(bytes);
    } catch (const qv::Exception &) {
    }
    return 0;
}
