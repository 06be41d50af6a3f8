/*
 * Constructs and destroys the shared attribute part; Props starts default-built.
 */
#include "qel_common/basetypemodel/tsomeattrib.h"

TSomeAttrib::TSomeAttrib(int id, const QString &alias, const QString &name, const QString &descript)
    : Id(id), Alias(alias), Name(name), Descript(descript)
{
}

TSomeAttrib::~TSomeAttrib() = default;
