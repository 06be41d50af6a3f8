/*
 * A dialog that edits one base attribute: its name, type, alias, required flag, description and
 * default value, a grid of alias and value properties, and an optional rule that writes the
 * attribute to a file. The rule lives in spFile, one row per attribute keyed by IdBaseAttrib and
 * written through st_PG_MD_InFile. spAttrib lists the attributes of the same base type for the
 * file-name and extension lookups. The caller sets IdBaseAttrib and IdBaseType and calls OpenFile
 * before showing the dialog. OK runs accept, which validates the form, writes or drops the rule,
 * copies the properties back into Props and closes the dialog.
 */
#include "metadata/basetypes/tfmbaseattrib.h"

#include "metadata/basetypes/attribdialogparts.h"
#include "metadata/basetypes/tfrmattribprops.h"
#include "platform/core/exception.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/editors/buttonedit.h"
#include "platform/grid/editors/dbcheckedit.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/editors/fielddatalink.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using qv::data::FieldType;

// Adds a field to ds with its caption and required flag; callers do not keep the returned pointer.
qv::data::Field *baseAttribFileField(qv::data::DataSet *ds, const char *name, FieldType type, int size,
                                     const QString &label, bool required = false)
{
    auto *f = new qv::data::Field(ds, QString::fromLatin1(name), type, size);
    f->setDisplayLabel(label);
    f->setRequired(required);
    return f;
}

// Shared text of the insert and update calls. The last argument is filled with 0 for insert and 1
// for update, while the delete call passes 2 as @Action.
const QString baseAttribFileWrite = QStringLiteral(
    "EXEC st_PG_MD_InFile :IdBaseAttrib, :FPath, :FNamePart, :IdNameAttrib, :IdExtAttrib, :FExtension, :CharSet, "
    ":PostProcessed, %1");

} // namespace

std::function<void(QDialog &)> TfmBaseAttrib::OnDefaultDialogShown;

TfmBaseAttrib::TfmBaseAttrib(QWidget *parent, qv::data::Connection *connection)
    : QDialog(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("fmBaseAttrib"));
    setWindowTitle(tr("Базовый атрибут"));
    // createControls must come first, because createFileOutput places its editors in pnFile and
    // connects cbFile, and both are made there.
    createControls();
    createFileOutput();
    // The aliases and values already used offer themselves in the property cells.
    Properties->LoadKnownValues(attribdialog::ConnectionOf(m_connection),
                                QStringLiteral("SELECT DISTINCT PropertyAlias, PropertyValue FROM vw_MD_BaseAttribsProps"));
    // Starts with no default value. enableFileControls then disables the file editors, since
    // cbFile starts unchecked.
    SetDefault(QVariant());
    enableFileControls();
}

TfmBaseAttrib::~TfmBaseAttrib()
{
    // Drops the charset link to edCharSet and dsFile first, while both child objects still exist.
    m_charSetLink.reset();
}

void TfmBaseAttrib::createControls()
{
    edName = attribdialog::NewLineEdit(this, "edName", 100);
    edType = new qv::grid::DBLookupComboBox(this);
    edType->setObjectName(QStringLiteral("edType"));
    edType->setKeyField(QStringLiteral("IdBaseAttribType"));
    edType->setListField(QStringLiteral("BaseAttribTypeName"));
    // The card and the default-value editor read the type from the list's current row: it follows the choice.
    connect(edType, &qv::grid::DBLookupComboBox::keyChosen, this, [this] { edType->setKeyValue(edType->keyValue()); });
    edAlias = attribdialog::NewLineEdit(this, "edAlias", 100);
    edAllowNull = new QCheckBox(tr("Обязательный атрибут "), this);
    edAllowNull->setObjectName(QStringLiteral("edAllowNull"));
    edDescript = attribdialog::NewDescriptMemo(this, DescriptMaxLength);
    edDefault = new qv::grid::ButtonEdit(this);
    edDefault->setObjectName(QStringLiteral("edDefault"));
    edDefault->setReadOnly(true);
    edDefault->addButton(QStringLiteral("×"));
    edDefault->addButton(QStringLiteral("…"));
    edDefault->button(0)->setToolTip(tr("Очистить значение"));
    edDefault->button(1)->setToolTip(tr("Изменить значение"));
    // Button 0 clears the default and button 1 opens its editor; both go through GuardedCall, the
    // same wrapper that accept uses.
    connect(edDefault, &qv::grid::ButtonEdit::buttonClicked, this, [this](int index) {
        GuardedCall([&] { index == 0 ? ClearDefault() : EditDefault(); });
    });
    Properties = new TfrmAttribProps(this);
    Properties->setFixedHeight(160);

    auto *form = new QFormLayout;
    form->addRow(tr("Название атрибута"), edName);
    form->addRow(tr("Тип атрибута"), edType);
    form->addRow(tr("Псевдоним атрибута"), edAlias);
    form->addRow(QString(), edAllowNull);
    form->addRow(tr("Описание атрибута"), edDescript);
    form->addRow(tr("Значение по умолчанию"), edDefault);

    QHBoxLayout *buttons = attribdialog::NewOkCancelRow(this, btnOK, btnCancel);
    cbFile = new QCheckBox(tr("Сохранять в файл"), this);
    cbFile->setObjectName(QStringLiteral("cbFile"));
    // Stays off until OpenFile finds a saved attribute, one whose IdBaseAttrib is above 0.
    cbFile->setEnabled(false);
    pnFile = new QWidget(this);
    pnFile->setObjectName(QStringLiteral("pnFile"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Properties);
    layout->addWidget(cbFile);
    layout->addWidget(pnFile);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog take its layout's size, so it grows and shrinks with its
    // content.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);
}

void TfmBaseAttrib::createFileOutput()
{
    spFile = new TQELADOQuery(this);
    spFile->setObjectName(QStringLiteral("spFile"));
    spFile->setConnection(attribdialog::ConnectionOf(m_connection));
    // One rule row per attribute, found by its key through the :id parameter.
    spFile->setKeyField(QStringLiteral("IdBaseAttrib"));
    spFile->setSqlText(QStringLiteral("SELECT * FROM vw_APP_PG_MD_InFile WHERE IdBaseAttrib = :id"));
    spFile->parameters().paramByName(u"id")->setDataType(FieldType::Integer);
    spFile->setSQLInsert({baseAttribFileWrite.arg(0)});
    spFile->setSQLUpdate({baseAttribFileWrite.arg(1)});
    // The rule of this attribute, named by its key (a delete without it would name no rule).
    spFile->setSQLDelete({QStringLiteral("EXEC st_PG_MD_InFile :IdBaseAttrib, @Action = 2")});
    baseAttribFileField(spFile, "IdBaseAttrib", FieldType::Integer, 0, tr("Атрибут"), true);
    baseAttribFileField(spFile, "FNamePart", FieldType::String, 100, tr("Префикс файла"));
    baseAttribFileField(spFile, "FExtension", FieldType::String, 100, tr("Расширение файла"));
    baseAttribFileField(spFile, "FPath", FieldType::String, 250, tr("Каталог"), true);
    baseAttribFileField(spFile, "CharSet", FieldType::String, 100, tr("Кодировка"));
    baseAttribFileField(spFile, "IdNameAttrib", FieldType::Integer, 0, tr("Атрибут с именем файла"));
    baseAttribFileField(spFile, "IdExtAttrib", FieldType::Integer, 0, tr("Атрибут с расширением файла"));
    baseAttribFileField(spFile, "PostProcessed", FieldType::Boolean, 0, tr("Генерация в конце сеанса"));
    // A new rule row takes the current attribute's key, which the insert call sends as
    // :IdBaseAttrib.
    spFile->OnNewRecord = [this](qv::data::DataSet *ds) {
        ds->fieldByName(u"IdBaseAttrib")->setValue(IdBaseAttrib);
    };
    dsFile = new qv::data::DataSource(this, spFile);

    spAttrib = new qv::data::Query(this);
    spAttrib->setObjectName(QStringLiteral("spAttrib"));
    spAttrib->setConnection(attribdialog::ConnectionOf(m_connection));
    spAttrib->setReadOnly(true);
    // A read-only list of the attributes that share IdBaseType, sorted by name, which feeds both
    // file-name lookups.
    spAttrib->setSql({QStringLiteral("SELECT IdBaseAttrib, BaseAttribName FROM vw_MD_BaseAttribs WHERE IdBaseType = :Id"),
                      QStringLiteral("ORDER BY BaseAttribName")});
    spAttrib->parameters().paramByName(u"Id")->setDataType(FieldType::Integer);
    dsAttrib = new qv::data::DataSource(this, spAttrib);

    const auto dbEdit = [this](const char *name, const char *field, int maxLength) {
        auto *e = new qv::grid::DBEdit(pnFile);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(dsFile);
        e->setDataField(QString::fromLatin1(field));
        e->setMaxLength(maxLength);
        return e;
    };
    edFPath = dbEdit("edFPath", "FPath", 250);
    edFNamePart = dbEdit("edFNamePart", "FNamePart", 100);
    edFExtension = dbEdit("edFExtension", "FExtension", 100);
    edCharSet = new QComboBox(pnFile);
    edCharSet->setObjectName(QStringLiteral("edCharSet"));
    // Editable so that any encoding can be typed; NoInsert keeps typed text out of the list, which
    // only fillCharSets fills.
    edCharSet->setEditable(true);
    edCharSet->setInsertPolicy(QComboBox::NoInsert);
    edCharSet->lineEdit()->setMaxLength(100);
    // QComboBox is not a data-aware editor, so a FieldDataLink ties it to the CharSet field by
    // hand. Record and activity changes redraw the text, and writing back stores the trimmed text,
    // or Null when that text is empty.
    m_charSetLink = std::make_unique<qv::grid::FieldDataLink>(edCharSet);
    m_charSetLink->setFieldName(QStringLiteral("CharSet"));
    m_charSetLink->setDataSource(dsFile);
    m_charSetLink->OnDataChange = [this] { showCharSet(); };
    m_charSetLink->OnActiveChange = [this] { showCharSet(); };
    m_charSetLink->OnUpdateData = [this] {
        const QString text = edCharSet->currentText().trimmed();
        m_charSetLink->field()->setValue(text.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(text));
    };
    // Typed or chosen text starts an edit of the rule row and hands the text to the field at once.
    // The m_showingCharSet guard stops this when the code itself sets the text, which would
    // otherwise put the row into Edit on mere display. When edit() refuses, nothing is written.
    connect(edCharSet, &QComboBox::currentTextChanged, this, [this] {
        if (m_showingCharSet || !m_charSetLink->field())
            return;
        if (m_charSetLink->edit()) {
            m_charSetLink->setModified();
            m_charSetLink->updateRecord();
        }
    });
    const auto lookup = [this](const char *name, const char *field) {
        auto *e = new qv::grid::DBLookupComboBox(pnFile);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(dsFile);
        e->setDataField(QString::fromLatin1(field));
        e->setListSource(dsAttrib);
        e->setKeyField(QStringLiteral("IdBaseAttrib"));
        e->setListField(QStringLiteral("BaseAttribName"));
        return e;
    };
    edNameAttrib = lookup("edNameAttrib", "IdNameAttrib");
    edExtAttrib = lookup("edExtAttrib", "IdExtAttrib");
    edPostProcessed = new qv::grid::DBCheckEdit(pnFile);
    edPostProcessed->setObjectName(QStringLiteral("edPostProcessed"));
    edPostProcessed->setText(tr("Генерация в конце сеанса"));
    edPostProcessed->setDataSource(dsFile);
    edPostProcessed->setDataField(QStringLiteral("PostProcessed"));

    auto *grid = new QGridLayout(pnFile);
    // The left margin indents the file editors under cbFile; columns 1 and 3 hold editors and
    // share the spare width.
    grid->setContentsMargins(16, 0, 0, 0);
    grid->addWidget(new QLabel(tr("Каталог"), pnFile), 0, 0);
    grid->addWidget(edFPath, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Префикс"), pnFile), 1, 0);
    grid->addWidget(edFNamePart, 1, 1);
    grid->addWidget(new QLabel(tr("Расширение"), pnFile), 1, 2);
    grid->addWidget(edFExtension, 1, 3);
    grid->addWidget(new QLabel(tr("Кодировка"), pnFile), 2, 0);
    grid->addWidget(edCharSet, 2, 1);
    grid->addWidget(new QLabel(tr("Имя файла"), pnFile), 3, 0);
    grid->addWidget(edNameAttrib, 3, 1);
    grid->addWidget(new QLabel(tr("Атрибут с расширением"), pnFile), 3, 2);
    grid->addWidget(edExtAttrib, 3, 3);
    grid->addWidget(edPostProcessed, 4, 0, 1, 4);
    for (QWidget *w : {static_cast<QWidget *>(edCharSet), static_cast<QWidget *>(edNameAttrib),
                       static_cast<QWidget *>(edExtAttrib)})
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    connect(cbFile, &QCheckBox::toggled, this, [this] { enableFileControls(); });
}

void TfmBaseAttrib::showCharSet()
{
    // The flag is set while the combo text follows the field, so the currentTextChanged handler
    // does not write the text straight back. With no field the box is emptied.
    m_showingCharSet = true;
    const qv::data::Field *f = m_charSetLink->field();
    edCharSet->setCurrentText(f ? f->asString() : QString());
    m_showingCharSet = false;
}

void TfmBaseAttrib::enableFileControls()
{
    // Only the seven editors follow cbFile; pnFile and its labels stay enabled.
    const bool on = cbFile->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(edFPath), static_cast<QWidget *>(edFNamePart),
                       static_cast<QWidget *>(edFExtension), static_cast<QWidget *>(edCharSet),
                       static_cast<QWidget *>(edNameAttrib), static_cast<QWidget *>(edExtAttrib),
                       static_cast<QWidget *>(edPostProcessed)})
        w->setEnabled(on);
}

void TfmBaseAttrib::SetAttribTypes(qv::data::DataSource *types)
{
    edType->setListSource(types);
}

QVariant TfmBaseAttrib::TypeKey() const
{
    return edType->keyValue();
}

void TfmBaseAttrib::SetTypeKey(const QVariant &key)
{
    edType->selectKey(key);
}

void TfmBaseAttrib::SetProps(TAttribPropertyList *props)
{
    // The pointer is kept so that DoOK can write the grid back into the list. A null pointer shows
    // an empty grid and makes DoOK skip that write.
    Props = props;
    if (props)
        Properties->SetProperties(*props);
    else
        Properties->SetProperties(TAttribPropertyList{});
}

bool TfmBaseAttrib::FindProperty(const QString &Alias, QString *Value) const
{
    return Properties->FindProperty(Alias, Value);
}

void TfmBaseAttrib::OpenFile()
{
    // Uses IdBaseAttrib and IdBaseType as they are now, so both must be set before the call. Each
    // query is closed before its parameter is set and it is opened again.
    spFile->close();
    spFile->parameters().paramByName(u"id")->setValue(IdBaseAttrib);
    spFile->open();
    spAttrib->close();
    spAttrib->parameters().paramByName(u"Id")->setValue(IdBaseType);
    spAttrib->open();
    const qv::data::Field *key = spFile->fieldByName(u"IdBaseAttrib");
    // Checked only when a stored row exists for this very key and the key is positive. A new
    // attribute with IdBaseAttrib 0 therefore opens unchecked, and with cbFile disabled below.
    cbFile->setChecked(!spFile->isEmpty() && key->value().toInt() == IdBaseAttrib && IdBaseAttrib > 0);
    // Runs after spFile opens, so its closing showCharSet shows the loaded row's encoding.
    fillCharSets();
    cbFile->setEnabled(IdBaseAttrib > 0);
    enableFileControls();
}

void TfmBaseAttrib::fillCharSets()
{
    // Collects the encodings that any rule already uses, trimmed and without repeats, adds the two
    // built-in names if they are missing, and sorts ignoring case. Example: stored "utf-8" and "
    // Windows-1251" give "KOI-8R", "utf-8", "Windows-1251", after the leading empty item.
    QStringList sets;
    std::unique_ptr<qv::data::Query> query = CreateHelperQuery(attribdialog::ConnectionOf(m_connection), true);
    query->setSqlText(QStringLiteral("SELECT DISTINCT CharSet FROM vw_APP_PG_MD_InFile WHERE CharSet IS NOT NULL"));
    query->open();
    for (query->first(); !query->eof(); query->next()) {
        const QString text = query->field(0)->asString().trimmed();
        if (!text.isEmpty() && !sets.contains(text))
            sets.append(text);
    }
    for (const QString &builtIn : {QStringLiteral("Windows-1251"), QStringLiteral("KOI-8R")}) {
        if (!sets.contains(builtIn))
            sets.append(builtIn);
    }
    sets.sort(Qt::CaseInsensitive);
    // clear and addItems change the current text, and the flag keeps those changes from editing
    // the rule row; showCharSet then restores the field's value.
    m_showingCharSet = true;
    edCharSet->clear();
    edCharSet->addItem(QString()); // an empty value is allowed
    edCharSet->addItems(sets);
    m_showingCharSet = false;
    showCharSet();
}

QStringList TfmBaseAttrib::CharSets() const
{
    // Skips the empty first item, so only real encoding names are returned.
    QStringList sets;
    for (int i = 0; i < edCharSet->count(); ++i) {
        if (!edCharSet->itemText(i).isEmpty())
            sets.append(edCharSet->itemText(i));
    }
    return sets;
}

void TfmBaseAttrib::DoOK()
{
    // Checks run in form order and stop at the first empty field, which gets the focus. CheckRows
    // then validates the property grid and may raise as well.
    if (edName->text().isEmpty())
        attribdialog::RaiseRequired(edName, tr("Название атрибута"));
    // edType is tested by its shown text, not by its key.
    if (edType->currentText().isEmpty())
        attribdialog::RaiseRequired(edType, tr("Тип атрибута"));
    if (edAlias->text().isEmpty())
        attribdialog::RaiseRequired(edAlias, tr("Псевдоним атрибута"));
    Properties->CheckRows();

    // When unchecked, an existing rule for a saved attribute is deleted, after any pending edits
    // are cancelled.
    if (!cbFile->isChecked()) {
        if (spFile->active() && !spFile->isEmpty() && spFile->fieldByName(u"IdBaseAttrib")->value().toInt() > 0) {
            if (spFile->state() != qv::data::DataSetState::Browse)
                spFile->cancel();
            // Cancelling an unposted insert can leave the data set empty, so emptiness is tested
            // again before deleting.
            if (!spFile->isEmpty())
                spFile->deleteRecord();
        }
    } else if (spFile->active() && (spFile->state() == qv::data::DataSetState::Edit ||
                                    spFile->state() == qv::data::DataSetState::Insert)) {
        // When checked and being edited, the editors' contents are pushed into the row first. A
        // row whose path, prefix, extension and encoding are all Null is discarded, even if the
        // lookups or PostProcessed were set; any other row is posted. A row in Browse state writes
        // nothing.
        spFile->updateRecord();
        bool allNull = true;
        for (const char16_t *name : {u"FPath", u"FNamePart", u"FExtension", u"CharSet"})
            allNull = allNull && spFile->fieldByName(name)->isNull();
        if (allNull)
            spFile->cancel();
        else
            spFile->post();
    }

    // Any exception above skips both this copy and the closing, though a rule already deleted or
    // posted stays that way.
    if (Props)
        Properties->ApplyTo(*Props);
    QDialog::accept();
}

void TfmBaseAttrib::accept()
{
    // OK and Enter reach this override through the button's connection. DoOK runs inside
    // GuardedCall, and the dialog closes only when DoOK reaches its end.
    GuardedCall([this] { DoOK(); });
}
