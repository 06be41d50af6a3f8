#pragma once

#include "platform/grid/editors/fielddatalink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace qv::grid {

// A data-aware check box: checked when the field holds ValueChecked (true for Boolean fields), unchecked
// for ValueUnchecked, grey for any other value; a click puts the record into edit and writes the value.
class DBCheckEdit : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(qv::data::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString ValueChecked READ valueChecked WRITE setValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ valueUnchecked WRITE setValueUnchecked)

public:
    explicit DBCheckEdit(QWidget *parent = nullptr);
    ~DBCheckEdit() override;

    data::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(data::DataSource *source) { m_link.setDataSource(source); }
    const QString &dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    const QString &valueChecked() const { return m_checked; }
    void setValueChecked(const QString &v);
    const QString &valueUnchecked() const { return m_unchecked; }
    void setValueUnchecked(const QString &v);
    FieldDataLink &link() { return m_link; }

protected:
    void nextCheckState() override;

private:
    void showFieldValue();

    FieldDataLink m_link;
    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
};

// A data-aware image combo box: item i stands for value i of its values, shows image i of its images
// and the description; choosing an item writes its value.
class DBImageComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(qv::data::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    explicit DBImageComboBox(QWidget *parent = nullptr);
    ~DBImageComboBox() override;

    data::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(data::DataSource *source) { m_link.setDataSource(source); }
    const QString &dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    FieldDataLink &link() { return m_link; }
    void addImageItem(const QVariant &value, const QIcon &icon, const QString &description);

private:
    void showFieldValue();

    FieldDataLink m_link;
    QVariantList m_values;
    bool m_showing = false;
};

// A data-aware picture: shows the picture stored in a blob field, scaled into the control when Stretch is
// set. Read-only (pictures are changed by the windows that load them).
class DBPictureEdit : public QLabel {
    Q_OBJECT
    Q_PROPERTY(qv::data::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool Stretch READ stretch WRITE setStretch)

public:
    explicit DBPictureEdit(QWidget *parent = nullptr);
    ~DBPictureEdit() override;

    data::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(data::DataSource *source) { m_link.setDataSource(source); }
    const QString &dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    bool stretch() const { return m_stretch; }
    void setStretch(bool on);
    FieldDataLink &link() { return m_link; }
    // Whether the field holds a picture that could be read.
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFieldValue();
    void showScaled();

    FieldDataLink m_link;
    QPixmap m_picture;
    bool m_stretch = true;
};

} // namespace qv::grid
