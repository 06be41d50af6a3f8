#pragma once

// Support of the attribute dialog tests: the base-type card's look-up lists (attribute types, base
// types, relation types) as the card hands them in, the test's attribute controls registered, and a
// style base type of each test's own: a text attribute marked "fIsStyleBody", one style instance, a
// method that picks it, and two related attributes of type A to it (with and without the method).

#include "metadatatest.h"

#include "qel_common/basetypemodel/tattribproperty.h"

#include <QStringList>

#include <memory>
#include <utility>

namespace qv::data {
class DataSource;
class Query;
}

class AttribDialogsTest : public MetadataTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A property list of (alias, value) rows with ids 1, 2, ...
    static TAttribPropertyList properties(const QList<std::pair<QString, QString>> &rows);
    static QList<std::pair<QString, QString>> rowsOf(const TAttribPropertyList &props);

    std::unique_ptr<qv::data::Query> attribTypes, baseTypes, relationTypes;
    qv::data::DataSource *attribTypesSource = nullptr;
    qv::data::DataSource *baseTypesSource = nullptr;
    qv::data::DataSource *relationTypesSource = nullptr;

    int styleType = 0;
    int styleBody = 0;
    int styleInstance = 0;
    int otherStyleInstance = 0;
    int styleMethod = 0;
    QString styleBodyAlias;
    QString styleLinkAlias;         // related attribute of type A with the method
    QString styleLinkNoMethodAlias; // related attribute of type A without one
    const QString styleText = QStringLiteral("<rvxml><styles><textstyles/></styles></rvxml>");
};
