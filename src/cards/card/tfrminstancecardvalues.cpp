// Loading and saving the values of the instance card through the instance document, the back-links
// of other instances, the close question and the actions of the button row.

#include "cards/framework/ecarderror.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/framework/outsideloads.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrbinarycontrol.h"
#include "cards/framework/tzrcardproperties.h"
#include "cards/standard/tzrdatecontrol.h"
#include "cards/framework/zrtypes.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/core/exception.h"
#include "platform/controls/panel.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/field.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/keepwindow.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/xml/xmlhelpers.h"
#include "shell/datamodule/tdm.h"
#include "shell/datamodule/tinstanceexchange.h"

#include <QCoreApplication>
#include <QDomCDATASection>
#include <QDomElement>
#include <QFile>
#include <QDir>
#include <QScopeGuard>

#include <exception>

namespace {

// The text of the deepest first child (the common library's reading of a node).
QString cardValuesNodeText(const QDomNode &Element)
{
    return ReadNodeText(Element);
}

// The attributes element of an instance document, or an error as the card reports it.
QDomElement cardValuesAttributes(qv::xml::XmlDocument &Doc)
{
    const QDomElement root = Doc.documentElement();
    if (root.isNull())
        throw ECardError(TfrmInstanceCard::tr("В описании объекта отсутствует корневой элемент"));
    const QDomElement instance = root.firstChildElement(QStringLiteral("Instance"));
    if (instance.isNull())
        throw ECardError(TfrmInstanceCard::tr("Не найден элемент описания объекта (<Instance>)"));
    return instance.firstChildElement(QStringLiteral("attributes"));
}

void cardValuesClearChildren(QDomElement &Element)
{
    ClearChildNodes(Element);
}

// Writes the value as one CDATA section; Null empties the element.
void cardValuesWriteValue(QDomElement &Element, TBaseType Kind, const QVariant &Value)
{
    if (qv::isNull(Value)) {
        ClearChildNodes(Element);
        return;
    }
    QString text;
    dm->ValueToXMLText(Kind, Value, text);
    SetNodeCDATA(Element, text);
}

void cardValuesAppendLink(QDomElement &Element, int Id)
{
    QDomElement child = Element.ownerDocument().createElement(QStringLiteral("IdDerivedInstance"));
    child.appendChild(Element.ownerDocument().createTextNode(QString::number(Id)));
    Element.appendChild(child);
}

void cardValuesDebugSave(qv::xml::XmlDocument &Doc, const QString &Name)
{
    if (dm->IsDebugMode())
        Doc.saveFile(QDir(Tdm::DebugFolder()).filePath(Name));
}

bool cardValuesIsBinary(const TZRAttributeControl *Control)
{
    return Control->DataType == btBlob;
}

// One attribute of another type that links to the card's type (a row of the data module's back-link
// query).
struct CardValuesBackLink {
    QString alias; // the linking type's alias, a point and the attribute's alias: the control's alias
    QString derivedAlias;
    bool allowNull = true;
    bool several = false;
    int idDerivedAttrib = 0;
};

// The back-link rows of a type, read at once: the saves made while they are worked through (a query grid
// saving its rows) use the data module's query themselves.
QList<CardValuesBackLink> cardValuesBackLinks(int IdBaseType)
{
    qv::data::Query *links = dm->spLinks;
    links->close();
    links->parameters().paramByName(u"IdBaseType")->setValue(IdBaseType);
    links->open();
    struct LinksClose {
        qv::data::Query *q;
        ~LinksClose() { q->close(); }
    } linksClose{links};
    QList<CardValuesBackLink> rows;
    for (links->first(); !links->eof(); links->next()) {
        CardValuesBackLink row;
        row.alias = links->fieldByName(u"alias")->asString();
        row.derivedAlias = links->fieldByName(u"DerivedAttribAlias")->asString();
        row.allowNull = links->fieldByName(u"AllowNull")->asBoolean();
        row.several = links->fieldByName(u"RelationPower")->asBoolean();
        row.idDerivedAttrib = links->fieldByName(u"IdDerivedAttrib")->asInteger();
        rows.append(row);
    }
    return rows;
}

// The cursor and the busy state of one save.
struct CardValuesSaveScope {
    TfrmInstanceCard *card;
    THourglass hourglass;
    explicit CardValuesSaveScope(TfrmInstanceCard *c) : card(c) { card->Busy = true; }
    ~CardValuesSaveScope() { card->Busy = false; }
};

} // namespace

// ---- loading

void TfrmInstanceCard::LoadValues()
{
    if (Controls.isEmpty()) {
        if (IsPreview())
            return;
        throw ECardError(tr("Отсутствуют элементы управления"));
    }
    THourglass hourglass;
    struct LoadEnd {
        TfrmInstanceCard *card;
        ~LoadEnd() { card->Modified = card->IdInstance < 1; }
    } loadEnd{this};

    for (TZRBaseControl *control : Controls) {
        control->BeginUpdate();
        if (auto *derived = qobject_cast<TZRDerivedControl *>(control))
            derived->Clear();
        else if (auto *attribute = qobject_cast<TZRAttributeControl *>(control))
            attribute->SetValue(qv::nullVariant());
    }
    // Ending a control's update may load (a forum list asks its server): every control gets its end,
    // the first failure is raised afterwards, and none leaves the destructor, which runs while another
    // failure is on its way.
    struct UpdatesEnd {
        TfrmInstanceCard *card;
        void end()
        {
            TfrmInstanceCard *const ending = std::exchange(card, nullptr);
            if (!ending)
                return;
            std::exception_ptr first;
            for (TZRBaseControl *control : ending->Controls) {
                // After a failure the others end their update without loading from outside: one
                // unreachable server is waited for once, not once for each control that asks it.
                const OutsideLoadsStop stop(first != nullptr);
                try {
                    control->EndUpdate();
                } catch (...) {
                    if (!first)
                        first = std::current_exception();
                }
            }
            if (first)
                std::rethrow_exception(first);
        }
        ~UpdatesEnd()
        {
            try {
                end();
            } catch (...) {
            }
        }
    } updatesEnd{this};

    if (!XMLDoc)
        XMLDoc = std::make_unique<qv::xml::XmlDocument>();
    try {
        XMLDoc->clear();
        SignatureState = dm->LoadInstanceXML(IdBaseType, IdInstance, *XMLDoc);
        cardValuesDebugSave(*XMLDoc, QStringLiteral("xml_src.xml"));
        ReadDocumentValues();
    } catch (...) {
        XMLDoc->clear();
        throw;
    }

    qv::data::Query *links = dm->spLinks;
    links->close();
    links->parameters().paramByName(u"IdBaseType")->setValue(IdBaseType);
    links->open();
    for (links->first(); !links->eof(); links->next()) {
        auto *control = qobject_cast<TZRDerivedControl *>(
            FindAttribControl(links->fieldByName(u"alias")->asString(), true));
        if (!control || control->HandlesOwnLoad())
            continue;
        spLinkInstances->close();
        spLinkInstances->parameters().paramByName(u"IdDerivedAttrib")->setValue(control->tag());
        spLinkInstances->parameters().paramByName(u"IdInstance")->setValue(IdInstance);
        spLinkInstances->open();
        for (spLinkInstances->first(); !spLinkInstances->eof(); spLinkInstances->next())
            control->AddValue(spLinkInstances->fieldByName(u"IdInstance")->asInteger(),
                              spLinkInstances->fieldByName(u"InstanceName")->asString());
        spLinkInstances->close();
    }
    links->close();

    updatesEnd.end();
    LoadedVersion = IsPreview() ? QString() : StoredVersion();
    RefreshStatus();
    RunScripts(ZRTypes::saInstanceLoad);
}

QString TfrmInstanceCard::StoredVersion()
{
    if (IdInstance < 1 || !spVersion)
        return {};
    spVersion->close();
    spVersion->parameters().paramByName(u"IdInstance")->setValue(IdInstance);
    spVersion->open();
    const QString version =
        spVersion->eof() ? QString() : spVersion->field(0)->asString() + u'|' + spVersion->field(1)->asString();
    spVersion->close();
    return version;
}

namespace {

struct CardValuesText {
    Q_DECLARE_TR_FUNCTIONS(TfrmInstanceCard)
};

ECardError cardValuesChangedError()
{
    return ECardError(CardValuesText::tr("Экземпляр изменён после открытия карточки: его сохранил другой пользователь "
                                         "или другая карточка. Изменения этой карточки не сохранены. Скопируйте их, "
                                         "закройте карточку и откройте экземпляр снова."));
}

} // namespace

// An early answer before the saving scripts run; the save itself is checked again on the server, under
// the instance's row lock, against the version mark of the loaded document.
void TfrmInstanceCard::CheckStoredVersion()
{
    if (IdInstance < 1 || LoadedVersion.isEmpty() || StoredVersion() == LoadedVersion)
        return;
    throw cardValuesChangedError();
}

void TfrmInstanceCard::ReadDocumentValues()
{
    if (!XMLDoc)
        return;
    const QDomElement attributes = cardValuesAttributes(*XMLDoc);
    if (attributes.isNull())
        return;
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!e.hasAttribute(QStringLiteral("DerivedAttribAlias")))
            continue;
        auto *control = qobject_cast<TZRDerivedControl *>(
            FindAttribControl(e.attribute(QStringLiteral("DerivedAttribAlias")), true));
        if (!control || control->HandlesOwnLoad())
            continue;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            bool ok = false;
            const int id = cardValuesNodeText(c).trimmed().toInt(&ok);
            if (ok && id > 0)
                control->AddValue(id, LinkedInstanceName(id));
        }
    }
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (!e.hasAttribute(QStringLiteral("BaseAttribAlias")))
            continue;
        auto *control = qobject_cast<TZRAttributeControl *>(
            FindAttribControl(e.attribute(QStringLiteral("BaseAttribAlias")), false));
        if (!control)
            continue;
        const QString text = cardValuesNodeText(e);
        if (cardValuesIsBinary(control)) {
            const qint64 size = qMax<qint64>(0, e.attribute(QStringLiteral("size")).toLongLong());
            auto *binary = qobject_cast<TZRBinaryControl *>(control);
            if (binary)
                binary->SetDataSize(size);
            control->SetValue(size > 0 ? QVariant(size) : qv::nullVariant());
            // The decoded text is the checksum of the stored value; the card hands it back as
            // the expected checksum when the bytes are fetched.
            if (binary)
                binary->SetFileName(QString::fromLatin1(DecodeBase64Text(text)));
        } else if (control->DataType == btText || control->DataType == btString) {
            control->SetValue(text == QString(QChar(0)) ? QString() : text);
        } else {
            control->SetValue(TextToTypedValue(text, control->DataType));
        }
    }
}

QString TfrmInstanceCard::LinkedInstanceName(int Id)
{
    return dm->GetInstanceName(Id);
}

// ---- saving

QIODevice *TfrmInstanceCard::ProvideDataStream(int Number, const QString &Alias)
{
    if (Number != IdInstance)
        return nullptr;
    auto *binary = qobject_cast<TZRBinaryControl *>(FindAttribControl(Alias, false));
    return binary ? binary->GetDataStream() : nullptr;
}

void TfrmInstanceCard::SaveValues()
{
    if (ViewOnly)
        return;
    CardValuesSaveScope scope(this);
    CheckStoredVersion();

    // A typed date that makes no date would be saved as no date at all: the control says so, keeps the
    // focus and nothing is saved. The button that started the save may have taken the focus past the
    // check on leaving the control.
    for (TZRBaseControl *control : Controls) {
        if (qobject_cast<TZRDateControl *>(control) && !control->CheckValue())
            throw qv::data::SilentAbort();
    }
    for (TZRBaseControl *control : Controls) {
        if (control->GetRequired() && control->IsNull()) {
            control->SetFocus();
            throw ECardError(tr("Свойство \"%1\" должно иметь значение").arg(control->GetCaption()));
        }
    }
    RunScripts(ZRTypes::saInstanceSaving);

    if (!XMLDoc || XMLDoc->documentElement().isNull())
        throw ECardError(tr("В описании объекта отсутствует корневой элемент"));
    QDomElement attributes = cardValuesAttributes(*XMLDoc);
    const bool converterOn = !dm->GetConverterSettings().isEmpty();
    QList<QPair<TZRBaseControl *, QString>> richTexts;
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.hasAttribute(QStringLiteral("BaseAttribAlias"))) {
            auto *control = qobject_cast<TZRAttributeControl *>(
                FindAttribControl(e.attribute(QStringLiteral("BaseAttribAlias")), false));
            if (!control || !(control->GetModified() || control->IdInstance() < 1))
                continue;
            e.setAttribute(QStringLiteral("action"), QString());
            if (cardValuesIsBinary(control)) {
                auto *binary = qobject_cast<TZRBinaryControl *>(control);
                const qint64 size = binary ? binary->GetDataSize() : control->GetValue().toLongLong();
                e.setAttribute(QStringLiteral("size"), QString::number(size));
                continue;
            }
            QVariant value;
            auto *rich = dynamic_cast<IZRRichTextCardControl *>(control);
            if (converterOn && rich) {
                if (control->IsNull()) {
                    value = qv::nullVariant();
                } else {
                    richTexts.append({control, rich->RichStorageText()});
                    const QString html = rich->RichHtmlText();
                    if (dm->IsDebugMode()) {
                        QFile f(QDir(Tdm::DebugFolder()).filePath(QStringLiteral("rv_html.htm")));
                        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                            f.write(html.toUtf8());
                    }
                    value = html.trimmed().isEmpty() ? qv::nullVariant() : QVariant(html);
                }
            } else {
                value = control->GetValue();
            }
            cardValuesWriteValue(e, control->DataType, value);
        } else if (e.hasAttribute(QStringLiteral("DerivedAttribAlias"))) {
            auto *control = qobject_cast<TZRDerivedControl *>(
                FindAttribControl(e.attribute(QStringLiteral("DerivedAttribAlias")), true));
            if (!control)
                continue;
            control->BeforeSave();
            if (!(control->GetModified() || control->TZRBaseControl::IdInstance() < 1))
                continue;
            e.setAttribute(QStringLiteral("action"), QString());
            cardValuesClearChildren(e);
            // The links as the control gives them: a lookup keeps its one link as its key, a query grid
            // in its rows, neither in the base list.
            const int count = control->GetCount();
            for (int i = 0; i < count; ++i) {
                const int id = control->DerivedValue(i);
                if (id > 0)
                    cardValuesAppendLink(e, id);
            }
        }
    }
    cardValuesDebugSave(*XMLDoc, QStringLiteral("xml_dbg.xml"));

    auto freeStreams = [this] {
        for (TZRBaseControl *control : Controls)
            if (auto *binary = qobject_cast<TZRBinaryControl *>(control))
                binary->FreeDataStream();
    };
    ProgressCancelled = false;
    int id = 0;
    // The values, the storage texts of the rich texts and the version they make are written in one
    // transaction (the instance controller works inside the client's open one): a failure of any step
    // leaves the stored instance as it was, and the card keeps its changes.
    qv::data::Connection &connection = dm->Connection();
    const bool ownTransaction = !connection.inTransaction();
    // The controller gives the document the version mark of the saved state; a save that is then rolled
    // back leaves the stored state, and the document its mark, as they were.
    QDomElement instanceElement = XMLDoc->documentElement().firstChildElement(QStringLiteral("Instance"));
    const QString loadedMark = instanceElement.attribute(pellion2::VersionAttribute);
    try {
        if (ownTransaction)
            connection.beginTrans();
        try {
            id = dm->SaveInstanceXML(
                IdInstance, *XMLDoc,
                [this](int Number, const QString &Alias) { return ProvideDataStream(Number, Alias); },
                [this](QObject *, int, const QString &, qint64 Total, qint64 Position) {
                    return ProgressCallback(Position, Total);
                });
        } catch (const EInstanceChanged &) {
            throw cardValuesChangedError();
        }
        for (const auto &entry : richTexts)
            dm->SaveRVText(id, entry.first->GetAttribAlias(), entry.second);
        if (ownTransaction)
            connection.commitTrans();
    } catch (...) {
        if (!loadedMark.isEmpty())
            instanceElement.setAttribute(pellion2::VersionAttribute, loadedMark);
        else
            instanceElement.removeAttribute(pellion2::VersionAttribute);
        // Nothing was saved: only the cached upload streams go; the changes stay marked.
        if (ownTransaction && connection.connected() && connection.inTransaction()) {
            try {
                connection.rollbackTrans();
            } catch (...) {
                // The save's own failure is the one to show.
            }
        }
        freeStreams();
        throw;
    }
    SetInstanceId(id);
    LoadedVersion = StoredVersion();
    // The back-links read the controls' change marks, which AfterSave may clear.
    std::exception_ptr afterSaveError;
    try {
        SaveBackLinks();
    } catch (...) {
        afterSaveError = std::current_exception();
    }
    // Only now that the whole save held do the controls drop what they kept for it (the recovery copies
    // of rich texts among them). A control whose own step fails (a change its server refused) keeps the
    // card open with what it could not send; the others still take their step.
    for (TZRBaseControl *control : Controls) {
        try {
            control->AfterSave();
        } catch (...) {
            if (!afterSaveError)
                afterSaveError = std::current_exception();
        }
    }
    freeStreams();
    if (afterSaveError)
        std::rethrow_exception(afterSaveError);

    RunScripts(ZRTypes::saInstanceSaved);
    RefreshStatus();
    Modified = false;
    UpdateActions();
    dm->NotifyInstanceSaved(IdInstance);
    RefreshOwnerList();
}

// ---- back-links

void TfrmInstanceCard::SaveBackLinks()
{
    for (const CardValuesBackLink &row : cardValuesBackLinks(IdBaseType)) {
        auto *control = qobject_cast<TZRDerivedControl *>(FindAttribControl(row.alias, true));
        if (!control || !control->GetModified())
            continue;
        control->BeforeSave();
        if (control->HandlesOwnSave())
            continue;
        QList<QPair<int, QString>> linked;
        spLinkInstances->close();
        spLinkInstances->parameters().paramByName(u"IdDerivedAttrib")->setValue(control->tag());
        spLinkInstances->parameters().paramByName(u"IdInstance")->setValue(IdInstance);
        spLinkInstances->open();
        for (spLinkInstances->first(); !spLinkInstances->eof(); spLinkInstances->next())
            linked.append({spLinkInstances->fieldByName(u"IdInstance")->asInteger(),
                           spLinkInstances->fieldByName(u"InstanceName")->asString()});
        spLinkInstances->close();
        for (const auto &other : linked) {
            if (control->IndexOfValue(other.first) < 0)
                UpdateBackLink(control->IdBaseType(), other.first, other.second, true, control);
        }
        const int count = control->GetCount();
        for (int i = 0; i < count; ++i) {
            const int id = control->DerivedValue(i);
            bool present = id <= 0;
            for (const auto &other : linked)
                present = present || other.first == id;
            // An instance that already links here needs no save.
            if (!present)
                UpdateBackLink(control->IdBaseType(), id, control->DerivedName(i), false, control);
        }
    }
}

bool TfrmInstanceCard::UpdateBackLink(int OtherType, int IdOther, const QString &OtherName, bool Remove,
                                      TZRDerivedControl *Control)
{
    // The linking attribute is the back-link row of the control (its Tag).
    CardValuesBackLink link;
    bool found = false;
    for (const CardValuesBackLink &row : cardValuesBackLinks(IdBaseType)) {
        if (Control && row.idDerivedAttrib == Control->tag()) {
            link = row;
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    const QString &alias = link.derivedAlias;
    const bool allowNull = link.allowNull;
    const bool several = link.several;

    if (!DerivedDOC)
        DerivedDOC = std::make_unique<qv::xml::XmlDocument>();
    DerivedDOC->clear();
    dm->LoadInstanceXML(OtherType, IdOther, *DerivedDOC);
    DerivedDocType = OtherType;
    DerivedDocId = IdOther;
    QDomElement attributes = cardValuesAttributes(*DerivedDOC);
    const QString own = QString::number(IdInstance);
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("DerivedAttribAlias")).compare(alias, Qt::CaseInsensitive) != 0)
            continue;
        e.setAttribute(QStringLiteral("action"), QString());
        if (Remove) {
            const QDomElement first = e.firstChildElement();
            const bool onlyOwn = !first.isNull() && first.nextSiblingElement().isNull() &&
                                 cardValuesNodeText(first).trimmed() == own;
            if (!allowNull && (!several || onlyOwn)) {
                ShowWarning(Control->GetCaption() + tr(": Невозможно разорвать связь с экземпляром [") +
                            QString::number(IdOther) + QStringLiteral("] \"") + OtherName + QStringLiteral("\"") +
                            tr(", т.к. для него это является обязательным значением"));
                return false;
            }
            for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                if (cardValuesNodeText(c).trimmed() == own) {
                    e.removeChild(c);
                    break;
                }
            }
        } else {
            if (several) {
                for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                    if (cardValuesNodeText(c).trimmed() == own) {
                        e.removeChild(c);
                        break;
                    }
                }
            } else {
                cardValuesClearChildren(e);
            }
            cardValuesAppendLink(e, IdInstance);
        }
    }
    try {
        dm->SaveInstanceXML(IdOther, *DerivedDOC);
    } catch (const qv::data::SilentAbort &) {
        throw;
    } catch (const qv::Exception &error) {
        // Another login holds the other instance (or its save failed otherwise): it stays as it was, the
        // card's own save stands.
        ShowWarning(tr("Не удалось сохранить экземпляр [%1] \"%2\": %3")
                        .arg(IdOther)
                        .arg(OtherName, error.message()));
        return false;
    }
    return true;
}

void TfrmInstanceCard::HandleSaveLinkedInstance(TZRDerivedControl *Sender, int LinkedType,
                                                const TZRDerivedControl::TLinkedStreamProvider &StreamProvider,
                                                const TZRDerivedControl::TLinkedValueGetter &GetValue,
                                                int &IdLinked)
{
    if (!DerivedDOC)
        DerivedDOC = std::make_unique<qv::xml::XmlDocument>();
    // A new instance always starts from a fresh document: the remembered pair (type, 0) would name the
    // document of an earlier new instance, which still carries that one's values.
    if (IdLinked < 1 || DerivedDocType != LinkedType || DerivedDocId != IdLinked ||
        DerivedDOC->documentElement().isNull()) {
        DerivedDOC->clear();
        DerivedDocType = 0;
        DerivedDocId = 0;
        dm->LoadInstanceXML(LinkedType, IdLinked, *DerivedDOC);
        DerivedDocType = LinkedType;
        DerivedDocId = IdLinked;
    }
    QDomElement attributes = cardValuesAttributes(*DerivedDOC);

    QString backAlias;
    if (Sender && Sender->tag() > 0) {
        qv::data::Query *links = dm->spLinks;
        links->close();
        links->parameters().paramByName(u"IdBaseType")->setValue(IdBaseType);
        links->open();
        for (links->first(); !links->eof(); links->next()) {
            if (links->fieldByName(u"IdDerivedAttrib")->asInteger() == Sender->tag() &&
                links->fieldByName(u"IdBaseType")->asInteger() == LinkedType) {
                backAlias = links->fieldByName(u"DerivedAttribAlias")->asString();
                break;
            }
        }
        links->close();
    }

    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QVariant value;
        TBaseType kind = btString;
        const QString baseAlias = e.attribute(QStringLiteral("BaseAttribAlias"));
        if (!baseAlias.isEmpty()) {
            if (!GetValue || !GetValue(baseAlias, value, kind))
                continue;
            e.setAttribute(QStringLiteral("action"), QString());
            if (kind == btBlob) {
                e.setAttribute(QStringLiteral("size"), QString::number(qv::isNull(value) ? 0 : value.toLongLong()));
                continue;
            }
            cardValuesWriteValue(e, kind, value);
            continue;
        }
        if (!e.hasAttribute(QStringLiteral("DerivedAttribAlias")))
            continue;
        const QString derivedAlias = e.attribute(QStringLiteral("DerivedAttribAlias"));
        if (!backAlias.isEmpty() && derivedAlias.compare(backAlias, Qt::CaseInsensitive) == 0) {
            value = IdInstance;
        } else if (!GetValue || !GetValue(derivedAlias, value, kind)) {
            // Links the control does not set are sent again as they are.
            if (!e.firstChildElement().isNull())
                e.setAttribute(QStringLiteral("action"), QString());
            continue;
        }
        e.setAttribute(QStringLiteral("action"), QString());
        cardValuesClearChildren(e);
        // A row without a link (an empty lookup cell of a new row) stores no link, not an empty one.
        if (qv::isNullOrEmpty(value) || value.toString().trimmed().isEmpty())
            continue;
        QDomElement child = e.ownerDocument().createElement(QStringLiteral("IdDerivedInstance"));
        child.appendChild(e.ownerDocument().createTextNode(value.toString()));
        e.appendChild(child);
    }
    cardValuesDebugSave(*DerivedDOC, QStringLiteral("xml_dbg.xml"));

    const int saved = dm->SaveInstanceXML(IdLinked, *DerivedDOC, StreamProvider);
    // The document of a new instance is not that of the saved one: the next save loads it afresh.
    if (IdLinked < 1) {
        DerivedDocType = 0;
        DerivedDocId = 0;
    }
    IdLinked = saved;
}

// ---- closing

bool TfrmInstanceCard::ShouldPromptSave() const
{
    if (auto *props = qobject_cast<TZRCardProperties *>(pRoot->findComponent(QStringLiteral("CardProperties"))))
        return props->PromptSaveOnClose();
    return !IsPreview();
}

bool TfrmInstanceCard::CanClose()
{
    // One question at a time: a close or a move asked for while the card waits for an answer (the program
    // closes its windows when the connection is lost) is refused; the card stays until the answer is in.
    if (m_leavingInstance > 0)
        return false;
    const qv::KeepWindow keep(this);
    ++m_leavingInstance;
    const auto back = qScopeGuard([this] { --m_leavingInstance; });
    bool result = pRoot->widget()->isEnabled();
    if (result && Modified && !ViewOnly) {
        if (ShouldPromptSave()) {
            HostWindow()->raise();
            HostWindow()->activateWindow();
            const int answer = AskYesNoCancel(tr("Были сделаны изменения. Хотите их сохранить?"));
            if (answer == mrCancel)
                return false;
            if (answer == mrYes) {
                GuardedCall([this] { SaveValues(); });
                result = !Modified;
            } else {
                Modified = false;
            }
        } else {
            GuardedCall([this] { SaveValues(); });
            result = !Modified;
        }
    }
    if (result && IdInstance > 0) {
        MayClose = true;
        RunScripts(ZRTypes::saFormClose);
        result = MayClose;
    }
    // Only the lock this card took is given back: checking in an instance it never checked out would
    // release the lock of another card of this client, or warn about another login's lock.
    if (result && !IsPreview() && CheckedOut && IdInstance > 0) {
        CheckedOut = false;
        dm->SetInstanceCheckOut(IdInstance, 2);
        // The list that opened the card last read the row while the card held it (at the card's save):
        // read again, it shows the instance free.
        RefreshOwnerList();
    }
    return result;
}

bool TfrmInstanceCard::CheckCanClose()
{
    if (!CanClose())
        throw qv::data::SilentAbort();
    return true;
}

void TfrmInstanceCard::RefreshOwnerList()
{
    // A card opened by a list knows it; a card placed on the list's own frame finds it among its parents.
    QWidget *start = ListOwner ? ListOwner.data() : parentWidget();
    for (QWidget *w = start; w; w = w->parentWidget()) {
        if (auto *owner = dynamic_cast<IZRInstanceListOwner *>(w)) {
            owner->RefreshOwnedInstanceList();
            return;
        }
    }
}

// ---- actions

void TfrmInstanceCard::OkExecute()
{
    if (Modified && !ViewOnly)
        SaveValues();
    if (HostWindow() != this)
        HostWindow()->close();
}

void TfrmInstanceCard::CancelExecute()
{
    Modified = false;
    if (!IsPreview() && HostWindow() != this)
        HostWindow()->close();
}

void TfrmInstanceCard::ApplyExecute()
{
    SaveValues();
}

void TfrmInstanceCard::OkPublishExecute()
{
    if (Modified && !ViewOnly)
        SaveValues();
    dm->PublishInstance(IdInstance, 0);
    RefreshOwnerList();
    if (!IsPreview() && HostWindow() != this)
        HostWindow()->close();
}

void TfrmInstanceCard::RefreshExecute()
{
    if (Modified) {
        const int answer = AskYesNoCancel(tr("Были сделаны изменения. Хотите их сохранить?"));
        if (answer == mrCancel)
            return;
        if (answer == mrYes)
            SaveValues();
    }
    LoadValues();
    UpdateActions();
}
