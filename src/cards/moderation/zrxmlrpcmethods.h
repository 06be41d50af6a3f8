#pragma once

#include <QString>

// The remote methods and master-detail relations of the forum server's lists. A list kind is the
// Tag of its data set (0 categories ... 14 social statuses).

enum class TZRXmlRpcOperation { List, Add, Update, Delete, Count };

// The method of a list kind for an operation; empty when the kind has no such method (or the tag is
// outside the table).
QString XmlRpcMethodName(int tag, TZRXmlRpcOperation operation);

// The relations of a list kind: the component name of its master and of its detail data set, and the
// member by which a detail row refers to a row of this list. Empty where there is none.
struct TZRXmlRpcRelation {
    QString masterDataSet;
    QString detailDataSet;
    QString detailKeyField;
};
TZRXmlRpcRelation XmlRpcRelation(int tag);

// Registers the row types of the frames' data sets, "VariantArray" (array of Variant) and
// "ArrayOfVarinatArray" (array of VariantArray); repeated calls do nothing.
void RegisterXmlRpcArrayTypes();
