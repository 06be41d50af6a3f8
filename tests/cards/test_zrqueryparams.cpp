// The parameters of a card grid control's queries: which source wins, the types that untyped parameters
// take, and whether a value changed.

#include "cards/related/zrqueryparams.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"

#include <gtest/gtest.h>

namespace {

using qv::data::FieldType;

TEST(QueryParams, EachNameTakesItsValueFromTheFirstSourceThatApplies)
{
    qv::data::DataSet master;
    new qv::data::Field(&master, QStringLiteral("IdInstance"), FieldType::Integer);
    new qv::data::Field(&master, QStringLiteral("Title"), FieldType::String, 20);
    master.open();
    master.append();
    master.fieldByName(u"IdInstance")->setValue(77);
    master.fieldByName(u"Title")->setValue(QStringLiteral("Мастер"));
    master.post();

    TZRQueryParamSource source;
    source.IdInstance = 5;
    source.Tag = 9;
    source.AttribAlias = QStringLiteral("Article.Authors");
    source.IdBaseType = 3;
    source.ControlValue = [](const QString &alias) -> QVariant {
        if (alias == QStringLiteral("Article.Title"))
            return QStringLiteral("Заголовок");
        return qv::nullVariant();
    };
    struct Case {
        const char *name;
        bool withMaster;
        QVariant value;
        FieldType type;
    };
    const std::vector<Case> cases{
        // A master column of the name wins over the name's ending.
        {"idinstance", true, 77, FieldType::Integer},
        {"TITLE", true, QStringLiteral("Мастер"), FieldType::String},
        {"idinstance", false, 5, FieldType::Integer},
        {"ParentIdInstance", true, 5, FieldType::Integer},
        {"IdDerivedAttrib", false, 9, FieldType::Integer},
        {"AttribAlias", false, QStringLiteral("Article.Authors"), FieldType::WideString},
        {"DerivedType", false, 3, FieldType::Integer},
        {"BaseTypeDerived", false, 3, FieldType::Integer},
        // A card control's alias; an unknown name is an integer parameter holding Null.
        {"Article.Title", false, QStringLiteral("Заголовок"), FieldType::WideString},
        {"Nothing", false, QVariant(), FieldType::Integer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        source.Master = c.withMaster ? &master : nullptr;
        qv::data::Parameter param(QString::fromLatin1(c.name));
        FillQueryParam(param, source);
        EXPECT_EQ(param.dataType(), c.type);
        if (c.value.isValid())
            EXPECT_EQ(param.value(), c.value);
        else
            EXPECT_TRUE(qv::isNullOrEmpty(param.value()));
    }
    // Without a way to find controls an unknown name keeps its value and becomes an integer.
    source.ControlValue = nullptr;
    source.Master = nullptr;
    qv::data::Parameter kept(QStringLiteral("Other"));
    kept.setValue(4);
    EXPECT_FALSE(FillQueryParam(kept, source));
    EXPECT_EQ(kept.value().toInt(), 4);
    EXPECT_EQ(kept.dataType(), FieldType::Integer);
    // A closed master gives Null; the Tag counts only above 0.
    master.close();
    source.Master = &master;
    qv::data::Parameter fromClosed(QStringLiteral("IdInstance"));
    FillQueryParam(fromClosed, source);
    EXPECT_TRUE(qv::isNullOrEmpty(fromClosed.value()));
    source.Master = nullptr;
    source.Tag = 0;
    qv::data::Parameter noTag(QStringLiteral("IdDerivedAttrib"), FieldType::Integer);
    noTag.setValue(1);
    FillQueryParam(noTag, source);
    EXPECT_EQ(noTag.value().toInt(), 1);
}

TEST(QueryParams, FillQueryParamsTellsWhetherAnyValueChanged)
{
    qv::data::Parameters params;
    params.parseSql(QStringLiteral("select * from t where a = :IdInstance and b = :DerivedType"));
    TZRQueryParamSource source;
    source.IdInstance = 1;
    source.IdBaseType = 2;
    EXPECT_TRUE(FillQueryParams(params, source));
    EXPECT_FALSE(FillQueryParams(params, source));
    source.IdBaseType = 3;
    EXPECT_TRUE(FillQueryParams(params, source));
    EXPECT_EQ(params.paramByName(u"DerivedType")->value().toInt(), 3);
}

} // namespace
