#pragma once

#include "qel_common/basetypemodel/tattribproperty.h"

#include <QString>

// The part that base and related attributes share. Attributes are owned by one holder (a
// description, an editor row) and are not copied.
class TSomeAttrib {
public:
    TSomeAttrib(const TSomeAttrib &) = delete;
    TSomeAttrib &operator=(const TSomeAttrib &) = delete;

    int Id = 0;                 // IdBaseAttrib or IdDerivedAttrib; 0 or less for one not yet stored
    TAttribPropertyList Props;  // owned
    QString Alias;              // unique within its base type by convention (not checked)
    QString Name;
    QString Descript;

protected:
    TSomeAttrib(int id, const QString &alias, const QString &name, const QString &descript);
    ~TSomeAttrib();
};
