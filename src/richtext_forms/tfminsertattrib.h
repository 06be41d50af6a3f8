#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qv::data {
class Query;
class SqlDataSet;
} // namespace qv::data

// The insert-attribute dialog ("Вставка атрибута") that the attribute fields and the attribute
// placeholders of rich text share: the attribute, for a related attribute the attribute of the linked
// instance that is shown and, for a multiple relation, the group name; and the deletion lock.
class TfmInsertAttrib : public QDialog {
    Q_OBJECT

public:
    // One row of an attribute list.
    struct Row {
        int IdAttrib = 0;
        QString Alias;
        QString Name;
        int IdType = 0;
        bool Multiple = false;
    };

    explicit TfmInsertAttrib(bool derived, QWidget *parent = nullptr);
    ~TfmInsertAttrib() override;

    // Reads the attributes of the base type (the data module's lists of insertable base or related
    // attributes) and, for related attributes, the shown attributes of the first one.
    void Open(int IdBaseType);
    // The rows of the attribute list and of the display list.
    const QList<Row> &Attribs() const { return m_attribs; }
    const QList<Row> &Displays() const { return m_displays; }
    void SetGroupNames(const QStringList &names);
    // Whether the group name is asked: the chosen related attribute's relation is multiple.
    bool GroupAsked() const;

    QString ChosenAlias() const;
    QString ChosenDisplayAlias() const;

    QLabel *lbAttrib = nullptr;
    QComboBox *cbAttrib = nullptr;
    QLabel *lbDisplay = nullptr;
    QComboBox *cbDisplay = nullptr;
    QLabel *lbGroup = nullptr;
    QComboBox *cbGroup = nullptr;
    QCheckBox *chLocked = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;
    // The shown attributes of the linked base type (a detail of the chosen related attribute).
    qv::data::Query *qrDisplay = nullptr;

private:
    void attribChanged();
    static QList<Row> readRows(qv::data::SqlDataSet &set, bool withRelation);

    bool m_derived;
    QList<Row> m_attribs;
    QList<Row> m_displays;
};

// Shows the dialog; on OK gives the alias, the lock, for related attributes the shown alias and, for a
// multiple relation, the group name (true). The out texts are cleared first.
bool ShowInsertAttribDialog(int IdBaseType, bool Derived, QString &Alias, bool &Locked, const QStringList &GroupNames,
                            QString &GroupName, QString &DisplayAlias);
