#pragma once

#include "qel_common/arraydataset/tarraydataset.h"

#include <QString>
#include <QVariant>

class QWidget;
class QLabel;

namespace qv::data {
class DataSource;
class Field;
enum class FieldType;
}

// The pieces every forum moderation frame is made of: its cached array data sets and their fields, the
// edit pages of data-aware editors, and the row rules shared by several frames.

// A data set of a forum list: named (the relation table's component name), tagged with its list kind,
// rows of "ArrayOfVarinatArray", cached updates, starting empty.
void XmlRpcSetupDataSet(TArrayDataSet &dataSet, const QString &name, int tag);

// A data field with its caption (display label); strings carry their size. Date-times are shown
// "dd.mm.yyyy hh:nn".
qv::data::Field *XmlRpcAddField(TArrayDataSet &dataSet, const QString &name, qv::data::FieldType type, int size = 0,
                                const QString &caption = QString(), bool readOnly = false, bool visible = true);
// A lookup field: the result field of lookupDataSet at the row whose lookupKey equals keyField.
qv::data::Field *XmlRpcAddLookup(TArrayDataSet &dataSet, const QString &name, const QString &caption,
                                 qv::data::DataSet *lookupDataSet, const QString &keyField, const QString &lookupKey,
                                 const QString &resultField);

// A user's full name for a loaded row: last, first and second name joined by single spaces (empty parts
// left out) into the row's "full_name".
void XmlRpcSetFullName(const TArrayDataSet &users, TVariantArray &row);

// The votes rule: on loading, the shown result votes_correction := votes + votes_correction; on
// sending, votes_correction := shown result - votes. Missing numbers count as 0.
void XmlRpcVotesLoaded(const TArrayDataSet &dataSet, TVariantArray &row);
QVariant XmlRpcVotesToSend(const TArrayDataSet &dataSet, const TVariantArray &values);

// Builds an edit page: captions on the left, data-aware editors on the right, one line each (memos
// two), placed by position so that the frame's panel fitting sees them.
class TZRXmlRpcPageBuilder {
public:
    TZRXmlRpcPageBuilder(QWidget *page, qv::data::DataSource *source);
    QWidget *Edit(const QString &caption, const QString &field);
    QWidget *Memo(const QString &caption, const QString &field);
    QWidget *Check(const QString &caption, const QString &field);
    QWidget *DateTime(const QString &caption, const QString &field, bool withTime);
    // A lookup combo on listSource (key "id", shown "title"): Delete clears it; "Редактировать" beside it
    // (returned through editButton) when wanted.
    QWidget *Lookup(const QString &caption, const QString &field, qv::data::DataSource *listSource,
                    QWidget **editButton = nullptr, const QString &listField = QStringLiteral("title"));
    // A read-only label showing a field.
    QWidget *Text(const QString &caption, const QString &field);

private:
    QWidget *place(const QString &caption, QWidget *editor, int lines);
    QWidget *m_page;
    qv::data::DataSource *m_source;
    int m_y = 8;
};
