#pragma once

#include "qel_common/editors/tdxinplaceqellookupedit.h"

namespace qv::data {
class DataSource;
class Field;
}

// The data-aware lookup editor with the second button: bound to DataField of DataSource, listing
// ListFieldName of ListSource by KeyFieldName (or the field's own lookup definition). Its buttons are
// hidden whenever it has no field, the field's data set cannot be modified or the field is read-only, and
// the second button then fires nothing.
class TdxQELDBLookupEdit : public TdxInplaceQELLookupEdit {
    Q_OBJECT
    Q_PROPERTY(qv::data::DataSource *DataSource READ DataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(qv::data::DataSource *ListSource READ ListSource WRITE setListSource)
    Q_PROPERTY(QString KeyFieldName READ KeyFieldName WRITE setKeyFieldName)
    Q_PROPERTY(QString ListFieldName READ ListFieldName WRITE setListFieldName)

public:
    explicit TdxQELDBLookupEdit(QWidget *parent = nullptr);
    ~TdxQELDBLookupEdit() override;

    qv::data::DataSource *DataSource() const;
    void setDataSource(qv::data::DataSource *source);
    QString DataField() const;
    void setDataField(const QString &name);
    qv::data::DataSource *ListSource() const;
    void setListSource(qv::data::DataSource *source);
    QString KeyFieldName() const;
    void setKeyFieldName(const QString &name);
    QString ListFieldName() const;
    void setListFieldName(const QString &name);
    qv::data::Field *Field() const;

    void DoButtonClick() override;

private:
    // Sets HideButtons from the binding.
    void refreshButtons();
    bool fieldWritable() const;
};
