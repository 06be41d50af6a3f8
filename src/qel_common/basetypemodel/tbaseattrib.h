#pragma once

#include "qel_common/basetypemodel/tsomeattrib.h"
#include "qel_common/data/basetype.h"

#include <QDomNode>
#include <QVariant>

#include <memory>

// A base attribute: a value of one of the seven kinds that every instance of its base type holds.
class TBaseAttrib : public TSomeAttrib {
public:
    // DataType stays btFloat unless the caller sets it; IsGraphic and IsRVF are false.
    TBaseAttrib(int idBaseAttrib, int idBaseAttribType, const QString &name, const QString &descript, bool allowNull,
                const QString &alias, const QVariant &defaultValue);
    // Reads an item element of BaseAttribs. An unknown or missing DataType gives btString; a default
    // value that is no decimal of a decimal attribute raises qv::Exception.
    static std::unique_ptr<TBaseAttrib> CreateFromNode(const QDomNode &element);

    // The attribute type (a row of vw_APP_BaseAttribTypes). The data module's look-ups put the
    // attribute's IdBaseType here instead.
    int IdBaseAttribType = 0;
    bool AllowNull = true;
    QVariant DefaultValue;  // of the attribute's kind; Null when there is none
    TBaseType DataType = btFloat;
    bool IsGraphic = false;  // carries the property "graphic" = "True"; filled by the data module only
    bool IsRVF = false;      // carries the property "RVF_STYLE_ALIAS"; filled by the data module only
};
