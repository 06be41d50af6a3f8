// Loading, editing and storing the base type of the base-type card.

#include "metadata/basetypes/tfmbaseattrib.h"
#include "metadata/basetypes/tfmderivedattrib.h"
#include "metadata/basetypes/tfmmethod.h"
#include "metadata/basetypes/tfmmethodres.h"
#include "metadata/basetypes/tfmtypecard.h"
#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/basetypemodel/basetypedocument.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tbasemethod.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/datamodule/tmetadatalookups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using qv::grid::TreeListNode;

namespace {

// The null marker the card hands to look-ups, keys and fields that must read as empty rather than
// as a zero id.
QVariant typeCardNull()
{
    return QVariant::fromValue(nullptr);
}

bool typeCardIsNull(const QVariant &value)
{
    // Both an invalid variant and a null one count as "no value"; look-ups that find no row are
    // tested with this before their result is used.
    return !value.isValid() || value.isNull();
}

// A missing child gives an empty string; present, when asked for, tells a missing element apart
// from an empty one.
QString typeCardChildText(const QDomElement &parent, const char *name, bool *present = nullptr)
{
    const QDomElement child = parent.firstChildElement(QString::fromLatin1(name));
    if (present)
        *present = !child.isNull();
    return child.text();
}

// Rows keep their item object as a raw pointer in the node's data; the *Of accessors read it back.
QVariant typeCardPointer(void *object)
{
    return QVariant::fromValue(object);
}

} // namespace

void TfmTypeCard::writeDebugFile(const QString &Name) const
{
    // Outside debug mode nothing is written, so the calls in ReloadType and storeInTransaction
    // cost nothing there.
    if (!dm->IsDebugMode())
        return;
    // The file in the debug folder is overwritten each time: xml_src.xml holds the document as
    // loaded, xml_dbg.xml the one sent to ApplyXML. A file that cannot be opened is skipped
    // without an error.
    QFile file(QDir(Tdm::DebugFolder()).filePath(Name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(m_doc->Bytes());
}

void TfmTypeCard::SetIdBaseType(int Id)
{
    // Same id: no question, no check-out change and no reload.
    if (Id == IdBaseType)
        return;
    // May save, or throw the silent abort on Cancel; the abort leaves IdBaseType and the check-out
    // as they were.
    AskSaveChanges();
    // Made for the id being left, before IdBaseType changes; a view-only card made no check-out,
    // so it gives none back.
    if (!ReadOnly)
        dm->SetBaseTypeCheckOut(IdBaseType, 2);
    IdBaseType = Id;
    // Both -1 and 0 show as a new type.
    pKod->setText(Id <= 0 ? tr("Новый тип") : tr("Код: ") + QString::number(Id));
    ReloadType();
    // Without the lock the card only shows the type.
    if (!ReadOnly && Id > 0 && !dm->SetBaseTypeCheckOut(Id, 0))
        SetReadOnlyMode();
}

void TfmTypeCard::ReloadType()
{
    THourglass hourglass;
    // Restores m_loading on every way out, an exception included, so a failed load does not leave
    // the card in loading mode.
    struct LoadingGuard {
        bool &flag;
        bool saved;
        ~LoadingGuard() { flag = saved; }
    } guard{m_loading, m_loading};
    m_loading = true;

    edName->clear();
    edAlias->clear();
    edGroup->setKeyValue(typeCardNull());
    try {
        QString xml;
        // The -1 of a fresh card is asked for as 0, the same as a new type.
        dm->GetBaseTypeXML(IdBaseType > 0 ? IdBaseType : 0, xml);
        auto doc = std::make_unique<BaseTypeDocument>();
        doc->LoadXML(xml);
        // m_doc is replaced only after LoadXML succeeded, so a parse error goes to the catch below
        // with the old document still in place.
        m_doc = std::move(doc);
        writeDebugFile(QStringLiteral("xml_src.xml"));
        const QDomElement type = m_doc->BaseTypeElement();

        const QString name = typeCardChildText(type, "BaseTypeName");
        if (!name.isEmpty())
            edName->setText(name);
        const QString alias = typeCardChildText(type, "BaseTypeAlias");
        if (!alias.isEmpty())
            edAlias->setText(alias);
        // A missing or non-numeric element gives 0 and leaves the group empty; SetGroup marks
        // chGeneral, but Changes is set again further down.
        const int group = typeCardChildText(type, "IdBaseTypeGroup").trimmed().toInt();
        if (group > 0)
            SetGroup(group);
        // Set even when empty, unlike name and alias, so a previous type's description never stays
        // behind.
        edDescr->setPlainText(typeCardChildText(type, "BaseTypeDescript"));

        // A list missing from the document leaves that tree as it was; only a present element
        // rebuilds it.
        if (const QDomElement list = type.firstChildElement(QStringLiteral("BaseAttribs")); !list.isNull())
            rebuildBaseAttribs(list);
        if (const QDomElement list = type.firstChildElement(QStringLiteral("DerivedAttribs")); !list.isNull())
            rebuildDerivedAttribs(list);
        if (const QDomElement list = type.firstChildElement(QStringLiteral("BaseMethods")); !list.isNull())
            rebuildMethods(list);
    } catch (...) {
        // The next load starts from a new document; a save meanwhile finds no root element.
        m_doc = std::make_unique<BaseTypeDocument>();
        throw;
    }
    // Icons, the card row, roles and duplicates come after the document, so a failing document
    // stops them from loading too.
    LoadIcons();
    if (LoadCardSettings)
        LoadCardSettings();
    // Reopened with the current id so the role grid lists only this type's rows.
    UserGroups->close();
    UserGroups->parameters().paramByName(u"IdBaseType")->setValue(IdBaseType);
    UserGroups->open();
    // A type not stored yet has no setting of its own.
    bool duplicates = false;
    if (IdBaseType > 0) {
        spDupl->parameters().paramByName(u"@IdBaseType")->setValue(IdBaseType);
        // The output parameter is cleared first; a null coming back reads as false.
        spDupl->parameters().paramByName(u"@ShowDuplicates")->setValue(typeCardNull());
        spDupl->execProc();
        duplicates = spDupl->parameters().paramByName(u"@ShowDuplicates")->value().toBool();
    }
    edDupl->setChecked(duplicates);

    // A new type starts as changed (chGeneral), so Apply or OK reaches the save and its
    // required-field checks even when nothing was edited.
    Changes = IdBaseType < 1 ? chGeneral : 0;
    setWindowTitle(edName->text().isEmpty() ? tr("Базовый тип") : edName->text());
    // Put back before UpdateActions so it sees the card out of loading; the guard restores the
    // same value again on return.
    m_loading = guard.saved;
    UpdateActions();
}

void TfmTypeCard::LoadIcons()
{
    // Zero means no icon; a new type or a type without an icon row shows empty pickers and an
    // unticked check-out switch.
    int open = 0;
    int closed = 0;
    bool ignore = false;
    if (IdBaseType > 0) {
        spIcon->close();
        spIcon->parameters().paramByName(u"IdBaseType")->setValue(IdBaseType);
        spIcon->open();
        if (!spIcon->isEmpty()) {
            open = spIcon->fieldByName(u"IdIconOpened")->value().toInt();
            closed = spIcon->fieldByName(u"IdIconClosed")->value().toInt();
            ignore = spIcon->fieldByName(u"IgnoreCheckOut")->value().toBool();
        }
        // Closed after reading; storeInTransaction reopens it with the id it writes to.
        spIcon->close();
    }
    SetPickerId(edOpen, open);
    SetPickerId(edClose, closed);
    edIgnoreCheckOut->setChecked(ignore);
    // Only the open picker is passed here.
    iconChanged(true);
}

void TfmTypeCard::SetGroup(int Id)
{
    edGroup->setKeyValue(Id);
    MarkChanged(chGeneral);
}

int TfmTypeCard::GroupId() const
{
    // A key that is not among spGroups' rows gives 0, the same as no key: key 7 present gives 7,
    // key 7 absent gives 0.
    const QVariant key = edGroup->keyValue();
    if (typeCardIsNull(key))
        return 0;
    const QVariant id = spGroups->lookup(QStringLiteral("IdBaseTypeGroup"), key, QStringLiteral("IdBaseTypeGroup"));
    return typeCardIsNull(id) ? 0 : id.toInt();
}

// ---- lists

void TfmTypeCard::rebuildBaseAttribs(const QDomElement &Element)
{
    BaseTree->beginUpdate();
    // Deleted from the last row to the first, so the indices still to be visited do not shift.
    for (int i = BaseTree->count() - 1; i >= 0; --i)
        BaseTree->deleteNode(BaseTree->item(i));
    for (QDomElement item = Element.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        const QString typeId = typeCardChildText(item, "IdBaseAttribType").trimmed();
        // An unknown type only warns; the attribute is still listed so the type can be loaded and
        // corrected.
        if (typeCardIsNull(AttribTypes->lookup(QStringLiteral("IdBaseAttribType"), typeId.toInt(),
                                               QStringLiteral("IdBaseAttribType"))))
            ShowWarning(tr("Неизвестный тип атрибута (IdBaseAttribType=") + typeId + u')');
        // The unique_ptr lets go only once the row exists, so an exception while building the item
        // or adding the row does not leak it.
        std::unique_ptr<TBaseAttrib> attrib = TBaseAttrib::CreateFromNode(item);
        TreeListNode *row = BaseTree->add();
        row->setImageIndex(BaseTree->property("rowImage").toInt());
        row->setData(typeCardPointer(attrib.release()));
        showBaseAttribRow(row);
    }
    BaseTree->endUpdate();
}

void TfmTypeCard::rebuildDerivedAttribs(const QDomElement &Element)
{
    DerivedTree->beginUpdate();
    for (int i = DerivedTree->count() - 1; i >= 0; --i)
        DerivedTree->deleteNode(DerivedTree->item(i));
    for (QDomElement item = Element.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        std::unique_ptr<TDerivedAttrib> attrib = TDerivedAttrib::CreateFromNode(item);
        // A relation type known to spRelat overrides the document's RelationPower; an unknown one
        // keeps the document value.
        const QVariant power = spRelat->lookup(QStringLiteral("IdRelationType"), attrib->IdRelationType,
                                               QStringLiteral("RelationPower"));
        if (!typeCardIsNull(power))
            attrib->RelationPower = power.toBool();
        TreeListNode *row = DerivedTree->add();
        row->setImageIndex(DerivedTree->property("rowImage").toInt());
        row->setData(typeCardPointer(attrib.release()));
        showDerivedAttribRow(row);
    }
    DerivedTree->endUpdate();
}

void TfmTypeCard::rebuildMethods(const QDomElement &Element)
{
    MethodTree->beginUpdate();
    for (int i = MethodTree->count() - 1; i >= 0; --i)
        MethodTree->deleteNode(MethodTree->item(i));
    for (QDomElement item = Element.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        std::unique_ptr<TBaseMethod> method = TBaseMethod::CreateFromNode(item);
        TreeListNode *row = MethodTree->add();
        row->setImageIndex(MethodTree->property("rowImage").toInt());
        row->setData(typeCardPointer(method.release()));
        showMethodRow(row);
    }
    MethodTree->endUpdate();
}

void TfmTypeCard::showBaseAttribRow(TreeListNode *Row)
{
    const TBaseAttrib *a = BaseAttribOf(Row);
    Row->setValue(0, a->Id);
    Row->setValue(1, a->Name);
    const QVariant typeName = AttribTypes->lookup(QStringLiteral("IdBaseAttribType"), a->IdBaseAttribType,
                                                  QStringLiteral("BaseAttribTypeName"));
    if (!typeCardIsNull(typeName)) {
        const QVariant domain = AttribTypes->lookup(QStringLiteral("IdBaseAttribType"), a->IdBaseAttribType,
                                                    QStringLiteral("DomainName"));
        // Column 3 shows "type name (domain)"; when the type is unknown the column keeps whatever
        // it held.
        Row->setValue(3, typeName.toString() + QStringLiteral(" (") + domain.toString() + u')');
    }
    // Column 4 holds "1" or "0" rather than a bool.
    Row->setValue(4, a->AllowNull ? QStringLiteral("1") : QStringLiteral("0"));
    Row->setValue(2, a->Alias);
}

void TfmTypeCard::showDerivedAttribRow(TreeListNode *Row)
{
    const TDerivedAttrib *a = DerivedAttribOf(Row);
    Row->setValue(0, a->Id);
    Row->setValue(1, a->Name);
    Row->setValue(2, a->Alias);
    const QVariant type = BaseTypes->lookup(QStringLiteral("IdBaseType"), a->IdBaseTypeDerived, QStringLiteral("BaseTypeName"));
    if (!typeCardIsNull(type))
        Row->setValue(3, type);
    const QVariant relation = spRelat->lookup(QStringLiteral("IdRelationType"), a->IdRelationType,
                                              QStringLiteral("RelationTypeName"));
    if (!typeCardIsNull(relation))
        Row->setValue(4, relation);
}

void TfmTypeCard::showMethodRow(TreeListNode *Row)
{
    const TBaseMethod *m = MethodOf(Row);
    Row->setValue(0, m->IdBaseMethod);
    Row->setValue(1, m->Name);
    Row->setValue(2, m->Alias);
    Row->setValue(3, m->IsParamSet ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- items

bool TfmTypeCard::EditBaseAttrib(TreeListNode *Row)
{
    std::unique_ptr<TBaseAttrib> fresh;
    TBaseAttrib *attrib = BaseAttribOf(Row);
    if (!attrib) {
        Row = nullptr;
        // A new attribute gets the type alias plus an underscore as its alias prefix: alias "Doc"
        // starts it as "Doc_". It is not listed yet.
        fresh = std::make_unique<TBaseAttrib>(0, 0, QString(), QString(), true, edAlias->text() + u'_', typeCardNull());
        fresh->DataType = btString;
        attrib = fresh.get();
    }
    TfmBaseAttrib dialog(this);
    dialog.SetAttribTypes(dsAttribTypes);
    dialog.IdBaseAttrib = attrib->Id;
    dialog.IdBaseType = IdBaseType;
    dialog.edName->setText(attrib->Name);
    // A type id of 0 or below is passed as null so the dialog's look-up shows no type.
    dialog.SetTypeKey(attrib->IdBaseAttribType > 0 ? QVariant(attrib->IdBaseAttribType) : typeCardNull());
    dialog.edAlias->setText(attrib->Alias);
    // The dialog's switch is the inverse of AllowNull (ticked means a value is required); the
    // reading-back below inverts it again.
    dialog.edAllowNull->setChecked(!attrib->AllowNull);
    dialog.edDescript->setPlainText(attrib->Descript);
    dialog.SetDefault(attrib->DefaultValue);
    // The dialog gets the address of the item's Props, not a copy.
    dialog.SetProps(&attrib->Props);
    // Only an attribute that is already stored has a file to open.
    if (attrib->Id > 0)
        dialog.OpenFile();
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    // The row is added only after OK, so Cancel leaves the list as it was and frees the new item.
    if (fresh) {
        Row = BaseTree->add();
        Row->setImageIndex(BaseTree->property("rowImage").toInt());
        Row->setData(typeCardPointer(fresh.release()));
    }
    // locate moves AttribTypes to the chosen type; when the key is not found, DataType and
    // IdBaseAttribType keep their previous values.
    if (AttribTypes->locate(QStringLiteral("IdBaseAttribType"), dialog.TypeKey())) {
        attrib->DataType = StrToBaseType(AttribTypes->fieldByName(u"DataType")->value().toString());
        attrib->IdBaseAttribType = AttribTypes->fieldByName(u"IdBaseAttribType")->value().toInt();
    }
    attrib->Name = dialog.edName->text();
    attrib->Alias = dialog.edAlias->text();
    attrib->AllowNull = !dialog.edAllowNull->isChecked();
    attrib->Descript = dialog.edDescript->toPlainText();
    attrib->DefaultValue = dialog.DefaultValue;
    showBaseAttribRow(Row);
    BaseTree->setFocusedTreeNode(Row);
    MarkChanged(chBaseAttribs);
    return true;
}

bool TfmTypeCard::EditDerivedAttrib(TreeListNode *Row)
{
    std::unique_ptr<TDerivedAttrib> fresh;
    TDerivedAttrib *attrib = DerivedAttribOf(Row);
    if (!attrib) {
        Row = nullptr;
        // As with base attributes, the alias is prefixed with the type alias and an underscore.
        fresh = std::make_unique<TDerivedAttrib>(0, 0, 0, 0, QString(), QString(), edAlias->text() + u'_', QString(), -1);
        attrib = fresh.get();
    }
    TfmDerivedAttrib dialog(this);
    dialog.SetLists(dsBaseTypes, dsRelat);
    dialog.SetProps(&attrib->Props);
    dialog.edName->setText(attrib->Name);
    dialog.SetTypeKey(attrib->IdBaseTypeDerived);
    dialog.SetRelatKey(attrib->IdRelationType);
    dialog.edAlias->setText(attrib->Alias);
    dialog.edDescript->setPlainText(attrib->Descript);
    dialog.SetDefKey(attrib->IdBaseMethod);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    if (fresh) {
        Row = DerivedTree->add();
        Row->setImageIndex(DerivedTree->property("rowImage").toInt());
        Row->setData(typeCardPointer(fresh.release()));
    }
    // Unlike the load, an unknown relation type here sets RelationPower to false.
    const QVariant power = spRelat->lookup(QStringLiteral("IdRelationType"), dialog.RelatKey(), QStringLiteral("RelationPower"));
    attrib->RelationPower = !typeCardIsNull(power) && power.toBool();
    attrib->Name = dialog.edName->text();
    attrib->IdBaseTypeDerived = dialog.TypeKey();
    attrib->IdRelationType = dialog.RelatKey();
    attrib->IdBaseMethod = dialog.DefKey();
    attrib->Alias = dialog.edAlias->text();
    attrib->Descript = dialog.edDescript->toPlainText();
    showDerivedAttribRow(Row);
    DerivedTree->setFocusedTreeNode(Row);
    MarkChanged(chDerivedAttribs);
    return true;
}

bool TfmTypeCard::EditMethod(TreeListNode *Row)
{
    std::unique_ptr<TBaseMethod> fresh;
    TBaseMethod *method = MethodOf(Row);
    if (!method) {
        Row = nullptr;
        fresh = std::make_unique<TBaseMethod>(0, QString(), QString(), QString(), QString(), false);
        method = fresh.get();
    }
    TfmMethod dialog(this);
    // Copies the method into the dialog; SaveTo below writes it back only after OK.
    dialog.LoadFrom(*method);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    if (fresh) {
        Row = MethodTree->add();
        Row->setImageIndex(MethodTree->property("rowImage").toInt());
        Row->setData(typeCardPointer(fresh.release()));
    }
    dialog.SaveTo(*method);
    showMethodRow(Row);
    MethodTree->setFocusedTreeNode(Row);
    MarkChanged(chMethods);
    return true;
}

void TfmTypeCard::deleteFocusedRow(qv::grid::TreeList *List, const QString &Question, unsigned char Flag)
{
    TreeListNode *row = List->focusedTreeNode();
    // Nothing focused, or No, deletes nothing and marks nothing; the question quotes column 1,
    // e.g. Удалить метод "Calc"?.
    if (!row || !AskYesNo(Question + QStringLiteral(" \"") + row->text(1) + QStringLiteral("\"?")))
        return;
    List->deleteNode(row);
    MarkChanged(Flag);
}

void TfmTypeCard::DeleteBaseAttrib()
{
    deleteFocusedRow(BaseTree, tr("Удалить атрибут"), chBaseAttribs);
}

void TfmTypeCard::DeleteDerivedAttrib()
{
    deleteFocusedRow(DerivedTree, tr("Удалить атрибут"), chDerivedAttribs);
}

void TfmTypeCard::DeleteMethod()
{
    deleteFocusedRow(MethodTree, tr("Удалить метод"), chMethods);
}

void TfmTypeCard::ExecMethod()
{
    // A method with no stored id (0 for one added since the load) is not run.
    const TBaseMethod *method = MethodOf(MethodTree->focusedTreeNode());
    if (!method || method->IdBaseMethod <= 0)
        return;
    // Copied before SaveType, which ends by reloading the type and so rebuilding MethodTree; the
    // row's item is not read after that.
    const int id = method->IdBaseMethod;
    const QString name = method->Name;
    const bool paramSet = method->IsParamSet;
    // The method runs as stored: unsaved edits of the methods are saved first.
    if (Changes & chMethods)
        SaveType();
    ShowMethodResults(name, id, paramSet);
}

// ---- saving

void TfmTypeCard::AskSaveChanges()
{
    // A view-only card, or one without changes, neither asks nor saves.
    if (ReadOnly || Changes == 0)
        return;
    // No keeps the flags; the caller's reload then drops the edits.
    switch (AskYesNoCancel(tr("Были сделаны изменения. Хотите их сохранить?"))) {
    case mrCancel:
        throw qv::data::SilentAbort();
    case mrYes:
        SaveType();
        break;
    default:
        break;
    }
}

void TfmTypeCard::checkRequired(QWidget *Control, bool Empty, const QString &FieldName)
{
    if (!Empty)
        return;
    // Shows the general page and focuses the empty control before the error, so the message points
    // at the field.
    PageControl->setCurrentWidget(tsGeneral);
    Control->setFocus();
    throw qv::Exception(tr("Поле '%1' должно иметь значение").arg(FieldName));
}

void TfmTypeCard::SaveType()
{
    if (ReadOnly || Changes == 0)
        return;
    THourglass hourglass;
    checkRequired(edName, edName->text().isEmpty(), tr("Название базового типа"));
    checkRequired(edAlias, edAlias->text().isEmpty(), tr("Псевдоним базового типа"));
    // The group needs both a known id and a shown text.
    checkRequired(edGroup, GroupId() <= 0 || edGroup->currentText().isEmpty(), tr("Группа базового типа"));
    // Either kind of attribute is enough; methods alone do not make a type.
    if (BaseTree->count() == 0 && DerivedTree->count() == 0)
        throw qv::Exception(tr("Базовый тип должен содержать хотя бы один атрибут"));

    // A card is standard exactly when no card layout is stored: unticked "Стандартная карточка" without a
    // layout made in the designer comes back ticked after the save, and the user is told why.
    const bool cardLeftStandard = (Changes & chLayouts) && edCard && !edCard->isChecked() && CardControls.isEmpty();

    // Document, icons, card row and duplicates are stored together or not at all: a failure keeps every
    // edit and flag so the user can correct it and save again.
    int newId = IdBaseType;
    qv::data::Connection &connection = dm->Connection();
    // All validation above runs before the transaction, so a rejected card never opens one.
    connection.beginTrans();
    try {
        storeInTransaction(newId);
        connection.commitTrans();
    } catch (...) {
        // Rolled back only while the connection still reports a transaction, e.g. a failure in
        // commitTrans itself.
        if (connection.inTransaction())
            connection.rollbackTrans();
        // Drops an insert or edit left open on the icon row by the failed step.
        spIcon->close();
        throw;
    }
    // Look-up caches are dropped only when attributes were written, since method, icon or layout
    // changes do not alter them.
    if (Changes & (chBaseAttribs | chDerivedAttribs))
        dm->Lookups().DropCaches();
    // Cleared before reloading so SetIdBaseType's AskSaveChanges does not ask about what was just
    // saved.
    Changes = 0;
    // A new type saved with id 57 goes through SetIdBaseType(57), which gives back the check-out
    // for 0 and takes the one for 57; an existing type only reloads.
    if (newId == IdBaseType)
        ReloadType();
    else
        SetIdBaseType(newId);
    if (cardLeftStandard)
        ShowInfo(tr("Карточка экземпляра осталась стандартной: её макет ещё не создан. Чтобы задать свою "
                    "карточку, снимите флажок \"Стандартная карточка\" и создайте макет кнопкой \"Дизайнер ...\"."));
}

void TfmTypeCard::storeInTransaction(int &NewId)
{
    // Only the changed sections are rewritten; the rest of the document stays as loaded and is
    // sent back with them.
    if (Changes & DocumentChanges) {
        m_doc->BaseTypeElement();
        // The identity is written for every document change, so a new type goes out with id 0 and
        // an existing one with its own.
        m_doc->WriteIdentity(IdBaseType);
        if (Changes & chGeneral)
            m_doc->WriteGeneral(GroupId(), edName->text(), edAlias->text(), edDescr->toPlainText());
        if (Changes & chBaseAttribs)
            m_doc->WriteBaseAttribs(BaseAttribs());
        if (Changes & chDerivedAttribs)
            m_doc->WriteDerivedAttribs(DerivedAttribs());
        if (Changes & chMethods)
            m_doc->WriteMethods(Methods());
        writeDebugFile(QStringLiteral("xml_dbg.xml"));
        const int id = ApplyXML(m_doc->XML());
        // A non-positive reply keeps the previous id; for a new type that is 0, which the icon,
        // layout and duplicates steps then use.
        if (id > 0)
            NewId = id;
    }
    if (Changes & chIcons) {
        spIcon->close();
        spIcon->parameters().paramByName(u"IdBaseType")->setValue(NewId);
        spIcon->open();
        // No row yet gives an insert, otherwise the existing row is edited.
        if (spIcon->isEmpty())
            spIcon->insert();
        else
            spIcon->edit();
        // A picker id of 0 is stored as null, not as 0.
        auto iconValue = [](int id) { return id > 0 ? QVariant(id) : typeCardNull(); };
        spIcon->fieldByName(u"IdBaseType")->setValue(NewId);
        spIcon->fieldByName(u"IdIconOpened")->setValue(iconValue(PickerId(edOpen)));
        spIcon->fieldByName(u"IdIconClosed")->setValue(iconValue(PickerId(edClose)));
        spIcon->fieldByName(u"IgnoreCheckOut")->setValue(edIgnoreCheckOut->isChecked());
        spIcon->post();
        spIcon->close();
    }
    // Layouts, duplicates and icons use NewId, so a type stored just now gets them under its new
    // id in the same transaction.
    if ((Changes & chLayouts) && SaveCardSettings)
        SaveCardSettings(NewId);
    if (Changes & chDuplicates) {
        spDupl->parameters().paramByName(u"@IdBaseType")->setValue(NewId);
        spDupl->parameters().paramByName(u"@ShowDuplicates")->setValue(edDupl->isChecked());
        spDupl->execProc();
    }
}

// ---- roles

void TfmTypeCard::userGroupsBeforeInsert()
{
    // Role rows need a stored type; for -1 or 0 the insert is refused.
    if (IdBaseType < 1)
        throw qv::Exception(tr("Для управления правами пользователей необходимо сохранить базовый тип"));
}

void TfmTypeCard::userGroupsAfterInsert()
{
    // On every way out AvGroups is closed and an insert still pending is cancelled; after a
    // successful post the grid has left Insert, so only a cancelled choice, a role of 0 or an
    // error cancels.
    struct Cleanup {
        TfmTypeCard *card;
        ~Cleanup()
        {
            card->AvGroups->close();
            if (card->UserGroups->state() == qv::data::DataSetState::Insert)
                card->UserGroups->cancel();
        }
    } cleanup{this};
    AvGroups->close();
    // The chooser is reopened for the current type each time.
    AvGroups->parameters().paramByName(u"IdBaseType")->setValue(IdBaseType);
    AvGroups->open();
    // The chooser shows the group's name under a caption of its own, not the view's column names.
    AvGroups->fieldByName(u"idRole")->setVisible(false);
    AvGroups->fieldByName(u"RoleName")->setDisplayLabel(tr("Название группы"));
    // False (no choice) returns, and the cleanup cancels the new role row.
    if (!PickRecord(AvGroups, tr("Выберите группу пользователей")))
        return;
    const int role = AvGroups->fieldByName(u"idRole")->value().toInt();
    if (role <= 0)
        return;
    // The chosen role goes into the pending row and is posted at once.
    UserGroups->fieldByName(u"IdRole")->setValue(role);
    UserGroups->post();
}
