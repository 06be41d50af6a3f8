#pragma once

#include "qel_common/basetypemodel/tattribproperty.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TQELADOQuery;
class TfrmAttribProps;

namespace qv::data {
class Connection;
class DataSource;
class Query;
}
namespace qv::grid {
class ButtonEdit;
class DBCheckEdit;
class DBEdit;
class DBLookupComboBox;
class FieldDataLink;
}

// The base attribute dialog ("Базовый атрибут"): name, attribute type, alias, required flag, description,
// default value and properties of one base attribute, and the page generator's file-output rule of a
// stored attribute.
//
// How the base-type card uses it:
//   TfmBaseAttrib dlg(card);
//   dlg.SetAttribTypes(card's attribute-type list);     // IdBaseAttribType, BaseAttribTypeName, DataType,
//                                                       // ControlClass
//   dlg.IdBaseAttrib = ...; dlg.IdBaseType = ...;
//   dlg.SetProps(&attrib.Props);                        // works on a copy, see below
//   fill edName, edType (SetTypeKey), edAlias, edAllowNull, edDescript; dlg.SetDefault(value);
//   if (stored attribute) dlg.OpenFile();               // file-output rule, enables "Сохранять в файл"
//   if (dlg.exec() == QDialog::Accepted) read edName, TypeKey() and the list's current row, edAlias,
//                                                       // edAllowNull, edDescript, DefaultValue; Props
//                                                       // already holds the rows.
// The property rows are edited on a copy: only OK hands them back into *Props (a cancelled dialog
// leaves the list as it was). The file-output rule is written or deleted by OK itself.
class TfmBaseAttrib : public QDialog {
    Q_OBJECT
public:
    // connection: where the dialog reads and writes (the data module's connection when none is given).
    explicit TfmBaseAttrib(QWidget *parent = nullptr, qv::data::Connection *connection = nullptr);
    ~TfmBaseAttrib() override;

    // Set by the card before the dialog is shown.
    int IdBaseAttrib = 0;
    int IdBaseType = 0;
    TAttribPropertyList *Props = nullptr;
    // Kept by the dialog: the default being edited (Null for none) and, while the rich-text editor runs,
    // its text.
    QVariant DefaultValue;
    QString DefaultText;

    QLineEdit *edName;
    qv::grid::DBLookupComboBox *edType;
    QLineEdit *edAlias;
    QCheckBox *edAllowNull;
    QPlainTextEdit *edDescript;
    qv::grid::ButtonEdit *edDefault; // button 0 clears, button 1 edits
    TfrmAttribProps *Properties;
    QCheckBox *cbFile;
    QWidget *pnFile;
    qv::grid::DBEdit *edFPath;
    qv::grid::DBEdit *edFNamePart;
    qv::grid::DBEdit *edFExtension;
    QComboBox *edCharSet;
    qv::grid::DBLookupComboBox *edNameAttrib;
    qv::grid::DBLookupComboBox *edExtAttrib;
    qv::grid::DBCheckEdit *edPostProcessed;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    TQELADOQuery *spFile;
    qv::data::Query *spAttrib;
    qv::data::DataSource *dsFile;
    qv::data::DataSource *dsAttrib;

    static constexpr int DescriptMaxLength = 250;

    // The card's attribute-type list (not owned); edType lists it and moves its current row to the
    // chosen type.
    void SetAttribTypes(qv::data::DataSource *types);
    // The chosen attribute type's id (Null for none) and choosing one.
    QVariant TypeKey() const;
    void SetTypeKey(const QVariant &key);
    // The attribute's property list (not owned): its rows are copied into the dialog now and handed back
    // on OK.
    void SetProps(TAttribPropertyList *props);

    // DefaultValue := Value (Unassigned becomes Null); edDefault shows "<Значение установлено>" and the
    // clear button for a value with a non-empty text, else "<Пусто>" without the clear button.
    void SetDefault(const QVariant &Value);
    // The clear button: after "Очистить значение?" SetDefault(Null).
    void ClearDefault();
    // The edit button: the rich-text route when the attribute has the property "RVF_STYLE_ALIAS" (exact
    // letter case), else the plain route with the card's attribute control of the kind.
    void EditDefault();
    // The plain route: the dialog "Значение по умолчанию" around the attribute control of the type's
    // ControlClass (or the kind's default control); true when the user pressed OK.
    bool EditPlainDefault();
    // The rich-text route with the style related attribute StyleAlias.
    void EditStyledDefault(const QString &StyleAlias);
    // The style instance for the style related attribute StyleAlias (0 when none was found or chosen);
    // BodyAlias gets the style type's attribute that holds the style.
    int FindStyleInstance(const QString &StyleAlias, QString &BodyAlias);
    // The callbacks of the content editor: kind 3 is answered with IdBaseType, others are left unanswered
    // (invalid QVariant); the text of flag 0 becomes DefaultText.
    QVariant OnEditorRequest(int Kind);
    void OnEditorText(int Flag, const QString &Text);
    // True and the value of the first property whose alias is exactly Alias.
    bool FindProperty(const QString &Alias, QString *Value = nullptr) const;

    // Opens the file-output rule of the stored attribute IdBaseAttrib and enables "Сохранять в файл".
    void OpenFile();
    // The texts offered by "Кодировка".
    QStringList CharSets() const;

    // The checks and writes of OK, in order; raises the first failure (the dialog stays open). Accepts
    // the dialog when everything passed.
    void DoOK();
    void accept() override;

    // Runs on the plain default dialog right before it is shown modally (tests answer it through it).
    static std::function<void(QDialog &)> OnDefaultDialogShown;

private:
    void createControls();
    void createFileOutput();
    void enableFileControls();
    void fillCharSets();
    void showCharSet();

    qv::data::Connection *m_connection;
    std::unique_ptr<qv::grid::FieldDataLink> m_charSetLink;
    bool m_showingCharSet = false;
};
