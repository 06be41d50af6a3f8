#pragma once

#include "qel_common/basetypemodel/tattribproperty.h"

#include <QChar>
#include <QDialog>
#include <QVariant>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TdxQELLookupEdit;
class TfrmAttribProps;

namespace qv::data {
class Connection;
class DataSource;
class Query;
}
namespace qv::grid {
class DBLookupComboBox;
}

// The related attribute dialog ("Связанный атрибут"): name, related base type, relation type, alias,
// description, default method and properties of one related attribute. It writes nothing to the
// database.
//
// How the base-type card uses it:
//   TfmDerivedAttrib dlg(card);
//   dlg.SetLists(card's base-type list, card's relation-type list);  // IdBaseType/BaseTypeName,
//                                                                    // IdRelationType/RelationTypeName
//   dlg.SetProps(&attrib.Props);                                     // works on a copy
//   fill edName, SetTypeKey, SetRelatKey, edAlias, edDescript, SetDefKey;
//   if (dlg.exec() == QDialog::Accepted) read edName, TypeKey(), RelatKey() (the relation-type list
//   stands on its row, RelationPower), edAlias, edDescript, DefKey() (0 when cleared); Props already
//   holds the rows.
class TfmDerivedAttrib : public QDialog {
    Q_OBJECT
public:
    // connection: where the methods are read (the data module's connection when none is given).
    explicit TfmDerivedAttrib(QWidget *parent = nullptr, qv::data::Connection *connection = nullptr);
    ~TfmDerivedAttrib() override;

    TAttribPropertyList *Props = nullptr;

    QLineEdit *edName;
    TdxQELLookupEdit *edType;
    qv::grid::DBLookupComboBox *edRelat;
    QLineEdit *edAlias;
    QPlainTextEdit *edDescript;
    TdxQELLookupEdit *edDef;
    TfrmAttribProps *Properties;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    qv::data::Query *spMethods;
    qv::data::DataSource *dsMethods;

    static constexpr int DescriptMaxLength = 250;

    // The chooser of the two look-up buttons: the node's id, 0 when cancelled (SelectBaseTypeItem).
    std::function<int(QChar ItemType)> SelectItem;

    // The card's base-type and relation-type lists (not owned).
    void SetLists(qv::data::DataSource *baseTypes, qv::data::DataSource *relationTypes);
    // The attribute's property list (not owned): copied in now, handed back on OK.
    void SetProps(TAttribPropertyList *props);

    // The look-up keys as integers, 0 when empty; and setting them (0 or less: empty).
    int TypeKey() const;
    int RelatKey() const;
    int DefKey() const;
    void SetTypeKey(int id);
    void SetRelatKey(int id);
    void SetDefKey(int id);

    // The button of "Связанный тип": a different type chosen reopens the base-type list, then is set.
    void TypeButtonClick();
    // The button of "Значение по умолчанию": a chosen method becomes the default.
    void DefButtonClick();

    // The checks of OK, in order; raises the first failure (the dialog stays open), else accepts.
    void DoOK();
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();

    qv::data::Connection *m_connection;
};
