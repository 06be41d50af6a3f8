/*
 * Default parts of the driver interface: a statement without markers, and answers for drivers that
 * cannot cancel or describe.
 */
#include "platform/data/drivers/driver.h"

namespace qv::data {

SqlStatement SqlStatement::plain(const QString &text)
{
    SqlStatement s;
    // One piece and no markers keeps parts one longer than markers.
    s.parts.append(text);
    s.original = text;
    return s;
}

Driver::~Driver() = default;

bool Driver::cancel()
{
    return false;
}

QList<FieldType> Driver::describeParameters(const SqlStatement &)
{
    return {};
}

} // namespace qv::data
