/*
 * A placeholder object that owns a run of items in a rich-text document, keeps those items showing
 * its value, and copies value changes to sibling placeholders of the same attribute. It is created
 * as a child of a view or document, caches that document and enters its placeholder list, and
 * leaves the list on destruction. A value setter calls Render, which reuses or replaces the items,
 * then PropagateValue, with the Propagating flag stopping copies from echoing back. Editor signals
 * wired by FollowEditorItems keep Items and Removed current and delete the placeholder with its
 * last item. A class registry lets CreateRVAttribute make placeholders by class name while stored
 * XML is read, and published properties round-trip as name/value pairs.
 */
#include "richtext/tqelrvattribute.h"

#include "platform/data/connection/dataerror.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvview.h"
#include "platform/xml/xmlpackageescape.h"
#include "qel_common/graphics/graphicutils.h"
#include "qel_common/ui/messageboxes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Restores a flag of a placeholder when a block ends, also by an exception.
class TQELRVAttributeFlagGuard {
public:
    // Saves the flag's current value before setting the new one, so nested guards on one flag
    // unwind in reverse order. Copying is deleted because two guards restoring the same flag would
    // restore it twice.
    TQELRVAttributeFlagGuard(bool &flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~TQELRVAttributeFlagGuard() { m_flag = m_old; }
    TQELRVAttributeFlagGuard(const TQELRVAttributeFlagGuard &) = delete;
    TQELRVAttributeFlagGuard &operator=(const TQELRVAttributeFlagGuard &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

// The picture bytes the model shows for a stored picture value (the database graphic header taken
// off, the class decided from the content). An unreadable picture is reported in the "Ошибка" box and
// gives no bytes.
QByteArray tqelrvattributePictureBytes(const QByteArray &value, bool &ok)
{
    // ok stays true when no graphic is recognised: the caller gets empty bytes and treats that as
    // a valid, empty picture.
    ok = true;
    try {
        const std::unique_ptr<TGraphic> graphic = GraphicFromData(value);
        if (!graphic)
            return {};
        return graphic->saveToData();
    } catch (const qv::data::SilentAbort &) {
        throw;
    } catch (const qv::Exception &e) {
        ok = false;
        ShowError(e.message(), QCoreApplication::translate("TQELRVAttribute", "Ошибка"));
    } catch (const std::exception &e) {
        ok = false;
        ShowError(QString::fromUtf8(e.what()), QCoreApplication::translate("TQELRVAttribute", "Ошибка"));
    }
    return {};
}

// A function-local static, created on first use and shared by the register, unregister, get and
// create functions below.
QList<const QMetaObject *> &tqelrvattributeClasses()
{
    static QList<const QMetaObject *> classes;
    return classes;
}

} // namespace

TQELRVAttribute::TQELRVAttribute(QObject *view) : QObject(view)
{
    // m_document is still null here, so Document() resolves it from the parent and the result is
    // cached. Later reparenting does not change which document's list holds this placeholder.
    m_document = Document();
    if (m_document)
        m_document->placeholders().append(this);
}

TQELRVAttribute::~TQELRVAttribute()
{
    // removeAll drops every entry of this placeholder, even a duplicate.
    if (m_document) {
        m_document->placeholders().removeAll(this);
        m_document->detachOwner(this);
    }
}

// Resolution order: the cached document, then a parent that is a document, then the document of a
// parent view; nullptr otherwise.
RvDocument *TQELRVAttribute::Document() const
{
    if (m_document)
        return m_document;
    if (auto *doc = qobject_cast<RvDocument *>(parent()))
        return doc;
    if (auto *view = qobject_cast<RvView *>(parent()))
        return view->rvDocument();
    return nullptr;
}

RvEdit *TQELRVAttribute::Editor() const
{
    // Only a parent that is an RvEdit counts. Under a plain document this is nullptr, and Render,
    // InsertItem and the caret methods then fall back or do nothing.
    return qobject_cast<RvEdit *>(parent());
}

QList<TQELRVAttribute *> TQELRVAttribute::Peers() const
{
    // All placeholder siblings under the same parent, of any class; PropagateValue filters them
    // with IsSameAttribute.
    QList<TQELRVAttribute *> out;
    if (QObject *view = parent())
        for (QObject *child : view->children())
            if (auto *peer = qobject_cast<TQELRVAttribute *>(child); peer && peer != this)
                out.append(peer);
    return out;
}

// ---- base behaviour ----

bool TQELRVAttribute::IsEmpty() const
{
    // Removed is set by ItemsMovedToUndo once none of the items is left in the document.
    return Removed || Items.isEmpty();
}

void TQELRVAttribute::SetAttribAlias(const QString &alias)
{
    m_attribAlias = alias;
}

void TQELRVAttribute::CopyValueTo(TQELRVAttribute *peer, bool /*force*/)
{
    // The peer takes this placeholder's lock state while it renders, so both use the same undo and
    // reformat choice. The peer's own flag is restored afterwards.
    TQELRVAttributeFlagGuard lock(peer->UpdateLocked, IsUpdateLocked());
    peer->SetValueText(ValueText);
}

bool TQELRVAttribute::IsSameAttribute(const TQELRVAttribute *other) const
{
    if (!other)
        return false;
    // Related when either class inherits the other: a base class and its subclass match, two
    // sibling subclasses do not. The aliases must also be equal.
    const bool related = other->metaObject()->inherits(metaObject()) || metaObject()->inherits(other->metaObject());
    return related && other->attribAlias() == attribAlias();
}

void TQELRVAttribute::ClearValue()
{
    SetValueText(QString());
}

// ---- value ----

void TQELRVAttribute::SetValueText(const QString &text)
{
    // While this placeholder copies its value outward, a value set back onto it is ignored, which
    // ends the echo. Equal text skips both rendering and propagation.
    if (Propagating || text == ValueText)
        return;
    ValueText = text;
    Render();
    PropagateValue(false);
}

void TQELRVAttribute::SetDisplayText(const QString &text)
{
    if (text == DisplayText)
        return;
    DisplayText = text;
    // The display text shows only while there is no value, so only then does the view need
    // rendering again.
    if (ValueText.isEmpty())
        Render();
}

void TQELRVAttribute::SetIdBaseType(int id)
{
    // A zero id is ignored. While the current type is not positive, the first id is set with no
    // check. Example: -1 then 5 is just stored; 5 then 7 stores 7 and runs CheckAttribute.
    if (id == IdBaseType || id == 0)
        return;
    if (IdBaseType <= 0) {
        IdBaseType = id;
        return;
    }
    IdBaseType = id;
    // CheckAttribute frees the placeholder when the type no longer has the attribute.
    if (!CheckAttribute())
        throw qv::data::SilentAbort();
}

void TQELRVAttribute::PropagateValue(bool force)
{
    // A locked placeholder neither renders through peers nor copies its value.
    if (IsUpdateLocked())
        return;
    for (TQELRVAttribute *peer : Peers()) {
        // Skips peers already in their own copy. Setting this placeholder's Propagating during the
        // copy makes the peer's own propagation skip it.
        if (peer->Propagating || !IsSameAttribute(peer))
            continue;
        TQELRVAttributeFlagGuard propagating(Propagating, true);
        CopyValueTo(peer, force);
    }
}

// ---- rendering ----

RvNewItem TQELRVAttribute::CreateItem(int styleNo, bool sameLine, int paraNo) const
{
    RvDocument *doc = Document();
    // A picture only for ValueKind 1 with a value; otherwise a text item. The item continues the
    // line once the placeholder already has items, or when sameLine asks for it.
    const bool picture = ValueKind == 1 && !ValueText.isEmpty();
    RvNewItem item = doc ? doc->newItem(picture ? RvItemKind::Picture : RvItemKind::Text) : RvNewItem();
    if (picture) {
        item.kind = RvItemKind::Picture;
        item.pictureData = ValueBytes();
    } else {
        item.kind = RvItemKind::Text;
    }
    item.styleNo = styleNo;
    item.paraNo = paraNo;
    item.continuesLine = !Items.isEmpty() || sameLine;
    item.owner = const_cast<TQELRVAttribute *>(this);
    return item;
}

RvItem TQELRVAttribute::InsertRenderItem(const RvNewItem &item, int position)
{
    RvDocument *doc = Document();
    if (!doc)
        return {};
    RvNewItem prepared = item;
    // Picture bytes pass through the graphic conversion. A failure inserts nothing and returns an
    // invalid item; an unrecognised graphic inserts a picture with empty bytes.
    if (item.kind == RvItemKind::Picture || item.kind == RvItemKind::HotPicture) {
        bool ok = true;
        prepared.pictureData = tqelrvattributePictureBytes(item.pictureData, ok);
        if (!ok)
            return {};
    }
    RvEdit *editor = Editor();
    // An undo step only in an editable, unlocked editor; otherwise a direct insert that undo does
    // not record.
    const bool undoable = editor && !editor->isEditorReadOnly() && !IsUpdateLocked();
    // A position that already holds a checkpoint makes the model raise "Checkpoint error".
    return doc->insertItem(position, prepared, undoable ? RvInsertMode::UndoStep : RvInsertMode::Direct);
}

void TQELRVAttribute::Render()
{
    RvDocument *doc = Document();
    // RVData, the container, is set by AttachItem or ItemsCameBack. A placeholder not yet attached
    // renders nothing.
    if (!RVData.isValid() || !doc)
        return;
    RvEdit *editor = Editor();
    const bool grouped = editor && !editor->isEditorReadOnly() && !IsUpdateLocked();

    // 1. The style and paragraph of new items: the caret's, or those of the last text item.
    int styleNo = editor ? editor->currentTextStyle() : doc->options().DefaultStyleNo;
    int paraNo = editor ? editor->currentParaStyle() : doc->options().DefaultParaNo;
    // The last text item's style and paragraph win over the caret's, so a re-render keeps the
    // formatting given to the placeholder.
    for (qsizetype i = Items.size() - 1; i >= 0; --i) {
        const RvItem item = doc->findItem(Items.at(i));
        if (item.kind == RvItemKind::Text) {
            styleNo = doc->styleNo(item);
            paraNo = doc->paraNo(item);
            break;
        }
    }

    // 2. The source items.
    QList<RvNewItem> sources;
    bool fromEditor = false;
    // ValueKind 2 holds stored rich text. It is read into a temporary document with the same style
    // sheet, and its tables, list markers and controls are dropped. Items with id 0 copy only
    // their kind and paragraph.
    if (ValueKind == 2 && !ValueText.isEmpty()) {
        try {
            RvDocument temp;
            temp.setStyleSheet(doc->styleSheet());
            LoadValueIntoEditor(temp);
            for (const RvItem &item : temp.root().items()) {
                if (item.kind == RvItemKind::Table || item.kind == RvItemKind::ListMarker ||
                    item.kind == RvItemKind::Control)
                    continue;
                RvNewItem n = temp.newItem(item.kind);
                n.kind = item.kind;
                if (item.id != 0) {
                    n.text = item.kind == RvItemKind::Text ? temp.itemText(item) : QString();
                    n.styleNo = temp.styleNo(item);
                    n.continuesLine = temp.continuesLine(item);
                    n.lineBreakBefore = temp.lineBreakBefore(item);
                    n.tag = temp.itemTag(item);
                    n.pictureData = temp.pictureData(item.id);
                    n.picture = temp.pictureProps(item);
                    n.line = temp.lineProps(item);
                }
                n.paraNo = temp.paraNo(item);
                n.owner = this;
                sources.append(n);
            }
            // Set only after the whole read succeeded; a read error clears the sources and falls
            // through to plain text.
            fromEditor = true;
        } catch (const ERichViewError &) {
            // A value that does not read as stored rich text is shown as its text.
            sources.clear();
        }
    }
    if (!fromEditor) {
        // A picture value makes one picture item. Otherwise the value, or the display text when
        // the value is empty, is split on any line ending: "a\r\nb" gives items "a" and "b", and
        // empty text gives one empty item.
        if (ValueKind == 1 && !ValueText.isEmpty()) {
            sources.append(CreateItem(styleNo, true, paraNo));
        } else {
            const QString text = ValueText.isEmpty() ? DisplayText : ValueText;
            const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
            for (const QString &line : lines) {
                RvNewItem n = CreateItem(styleNo, true, paraNo);
                n.kind = RvItemKind::Text;
                n.pictureData.clear();
                n.text = line;
                sources.append(n);
            }
        }
    }
    if (!sources.isEmpty()) {
        // The first item joins the line it is placed on, with no break before it.
        sources.first().continuesLine = true;
        sources.first().lineBreakBefore = false;
    }

    // 3. Update the items in place where the class is the same, replace them otherwise.
    QList<qint64> old;
    // Only ids still found, and still in this placeholder's container, are candidates for reuse.
    for (qint64 id : std::as_const(Items)) {
        const RvItem item = doc->findItem(id);
        if (item.isValid() && doc->dataOf(item) == RVData)
            old.append(id);
    }
    if (grouped)
        editor->beginUndoGroup(RvUndoKind::Change);
    QList<qint64> result;
    try {
        for (qsizetype i = 0; i < sources.size(); ++i) {
            RvNewItem source = sources.at(i);
            // Later plain-text lines stay in the same paragraph, each after a line break.
            if (!fromEditor && i > 0) {
                source.continuesLine = true;
                source.lineBreakBefore = true;
            }
            // Old and new items pair up by list index. An item is reused only when its kind
            // matches and it is not a table or list marker.
            const RvItem existing = i < old.size() ? doc->findItem(old.at(i)) : RvItem();
            const bool reuse = existing.isValid() && existing.kind != RvItemKind::Table &&
                               existing.kind != RvItemKind::ListMarker && existing.kind == source.kind;
            if (reuse) {
                // Picture bytes are replaced only when conversion succeeds. A text item gets the
                // new text; its style changes only for rich-text sources, so plain values keep the
                // existing style.
                if (source.kind == RvItemKind::Picture || source.kind == RvItemKind::HotPicture) {
                    bool ok = true;
                    const QByteArray bytes = tqelrvattributePictureBytes(source.pictureData, ok);
                    if (ok)
                        doc->setPictureData(existing.id, bytes);
                } else if (source.kind == RvItemKind::Text) {
                    if (!fromEditor && i > 0)
                        doc->setItemContinuesLine(existing.id, true);
                    doc->setItemText(existing.id, source.text);
                    if (fromEditor)
                        doc->setItemStyleNo(existing.id, source.styleNo);
                }
                result.append(existing.id);
                continue;
            }
            // Insert right after the last kept or inserted item; otherwise where the replaced item
            // stands; otherwise at the caret; otherwise before the document's final paragraph
            // separator.
            int position;
            if (!result.isEmpty()) {
                const RvItem previous = doc->findItem(result.last());
                position = previous.position + previous.length;
            } else if (existing.isValid()) {
                position = existing.position;
            } else if (editor) {
                position = editor->textCursor().position();
            } else {
                position = doc->textDocument()->characterCount() - 1;
            }
            const RvItem inserted = InsertRenderItem(source, position);
            // Nothing could be inserted, so the old item stays and keeps its place in the result.
            if (!inserted.isValid()) {
                // Nothing to show instead: the old item stays.
                if (existing.isValid())
                    result.append(existing.id);
                continue;
            }
            // The replacement goes in before the old item is deleted, at the old item's position.
            if (existing.isValid())
                doc->deleteItem(existing.id);
            result.append(inserted.id);
            // Reformat after each insertion unless a refresh is running or the placeholder is
            // locked.
            if (!Refreshing && !IsUpdateLocked())
                doc->reformat(RVData);
        }
        // 4. Items beyond the source go.
        for (qsizetype i = sources.size(); i < old.size(); ++i)
            if (!result.contains(old.at(i)))
                doc->deleteItem(old.at(i));
    } catch (...) {
        // On an error the undo group is still closed, and Items keeps only the ids handled so far
        // before the error is rethrown.
        if (grouped)
            editor->endUndoGroup();
        Items = result;
        throw;
    }
    if (grouped)
        editor->endUndoGroup();
    Items = result;
    // 5. Lay the container out again.
    if (!IsUpdateLocked())
        doc->reformat(RVData.isCell() ? doc->root() : RVData);
}

void TQELRVAttribute::InsertItem()
{
    RvEdit *editor = Editor();
    RvDocument *doc = Document();
    if (!editor || !doc)
        return;
    // Not inside another placeholder's items.
    if (auto *other = dynamic_cast<TQELRVAttribute *>(doc->owner(editor->caretItem())); other && other != this)
        other->MoveCaretAfter();
    // Both insertions form one Insert undo group, so one undo removes both.
    editor->beginUndoGroup(RvUndoKind::Insert);
    QTextCursor cursor = editor->textCursor();
    const int end = doc->textDocument()->characterCount() - 1;
    // At the document end, a plain item is inserted first and the caret is set at the old end,
    // before it. The placeholder lands in front, and typing after it goes on outside.
    if (cursor.position() >= end) {
        // At the end of the document a plain item follows, so that typing goes on outside.
        const RvItem last = doc->root().lastItem();
        RvNewItem plain = doc->newItem(RvItemKind::Text);
        plain.continuesLine = true;
        if (last.isValid() && last.id != 0) {
            plain.styleNo = doc->styleNo(last);
            plain.paraNo = doc->paraNo(last);
        }
        doc->insertItem(end, plain, RvInsertMode::UndoStep);
        cursor.setPosition(end);
        editor->setTextCursor(cursor);
    }
    RvNewItem item = doc->newItem(RvItemKind::Text);
    item.text = DisplayText;
    item.styleNo = editor->currentTextStyle();
    item.paraNo = editor->currentParaStyle();
    item.continuesLine = true;
    item.owner = this;
    editor->insertItem(item);
    editor->endUndoGroup();
}

void TQELRVAttribute::MoveCaretAfter()
{
    RvEdit *editor = Editor();
    RvDocument *doc = Document();
    if (!editor || !doc)
        return;
    // Items is kept sorted by position, so the last valid id is the rightmost item. The caret is
    // left unchanged when no item is found.
    for (qsizetype i = Items.size() - 1; i >= 0; --i) {
        const RvItem item = doc->findItem(Items.at(i));
        if (!item.isValid())
            continue;
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(item.position + item.length);
        editor->setTextCursor(cursor);
        return;
    }
}

void TQELRVAttribute::SelectItems()
{
    RvEdit *editor = Editor();
    RvDocument *doc = Document();
    if (!editor || !doc)
        return;
    int from = -1;
    int to = -1;
    for (qint64 id : std::as_const(Items)) {
        const RvItem item = doc->findItem(id);
        if (!item.isValid())
            continue;
        // The selection runs from the lowest start to the highest end of the valid items,
        // including anything lying between them.
        from = from < 0 ? item.position : qMin(from, item.position);
        to = qMax(to, item.position + item.length);
    }
    if (from < 0)
        return;
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

QString TQELRVAttribute::GetChangeState(bool &changed) const
{
    // The alias identifies the placeholder to the caller; changed reports the Changed flag.
    changed = Changed;
    return attribAlias();
}

// ---- storage ----

QStringList TQELRVAttribute::GetPropertyLines() const
{
    QStringList lines;
    const QMetaObject *mo = metaObject();
    // Only properties declared beyond QObject's own. Zero, false and empty values are left out, so
    // reading back keeps the constructor's defaults for them.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty property = mo->property(i);
        const QVariant value = property.read(this);
        QString text;
        switch (value.metaType().id()) {
        case QMetaType::Bool:
            if (!value.toBool())
                continue;
            // True is written as "1", which readXmlAttributes turns back into true.
            text = QStringLiteral("1");
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
            if (value.toInt() == 0)
                continue;
            text = QString::number(value.toInt());
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            if (value.toLongLong() == 0)
                continue;
            text = QString::number(value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            if (value.toDouble() == 0.0)
                continue;
            // Seventeen significant digits let the double read back unchanged.
            text = QString::number(value.toDouble(), 'g', 17);
            break;
        case QMetaType::QString:
            if (value.toString().isEmpty())
                continue;
            text = qv::xml::packageEscape(value.toString());
            break;
        default:
            // Enums are written as their integer. Other property types are never stored.
            if (property.isEnumType()) {
                if (value.toInt() == 0)
                    continue;
                text = QString::number(value.toInt());
                break;
            }
            continue;
        }
        lines.append(QString::fromLatin1(property.name()) + QLatin1Char('=') + text);
    }
    return lines;
}

QString TQELRVAttribute::xmlClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

QList<QPair<QString, QString>> TQELRVAttribute::xmlAttributes() const
{
    QList<QPair<QString, QString>> out;
    for (const QString &line : GetPropertyLines()) {
        // Split at the first '=': names never contain one, values may.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        out.append({line.left(eq), line.mid(eq + 1)});
    }
    return out;
}

void TQELRVAttribute::readXmlAttributes(const QList<QPair<QString, QString>> &attributes)
{
    // Loading is true while the properties are written and is restored afterwards, even on an
    // error.
    TQELRVAttributeFlagGuard loading(Loading, true);
    const QMetaObject *mo = metaObject();
    for (const auto &[name, value] : attributes) {
        // An unknown name gives -1, which is below the QObject count, so unknown names and
        // QObject's own properties are skipped alike.
        const int index = mo->indexOfProperty(name.toLatin1().constData());
        if (index < QObject::staticMetaObject.propertyCount())
            continue;
        const QMetaProperty property = mo->property(index);
        switch (property.metaType().id()) {
        case QMetaType::Bool:
            // Bools read through toInt: "1" is true, while "0", empty or non-numeric text is
            // false.
            property.write(this, value.trimmed().toInt() != 0);
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            property.write(this, value.trimmed().toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            property.write(this, value.trimmed().toDouble());
            break;
        case QMetaType::QString:
            property.write(this, qv::xml::packageUnescape(value));
            break;
        default:
            // Integers and ordinals: string to integer, 0 for a text that is none.
            property.write(this, value.trimmed().toInt());
            break;
        }
    }
}

void TQELRVAttribute::LoadValueIntoEditor(RvDocument &document) const
{
    RvXmlReadOptions options;
    // Map mode fits the stored styles to the target document's style sheet.
    options.styleMode = RvStyleLoadMode::Map;
    rvxmlReadText(document, ValueText, options);
}

// ---- engine notifications ----

void TQELRVAttribute::sortItems()
{
    RvDocument *doc = Document();
    if (!doc)
        return;
    // Found items are ordered by position, with ties kept in their old order. Ids not found go to
    // the end in their original order.
    QList<QPair<int, qint64>> present;
    QList<qint64> absent;
    for (qint64 id : std::as_const(Items)) {
        const RvItem item = doc->findItem(id);
        if (item.isValid())
            present.append({item.position, id});
        else
            absent.append(id);
    }
    std::stable_sort(present.begin(), present.end(),
                     [](const QPair<int, qint64> &a, const QPair<int, qint64> &b) { return a.first < b.first; });
    Items.clear();
    for (const auto &entry : std::as_const(present))
        Items.append(entry.second);
    Items.append(absent);
}

void TQELRVAttribute::AttachItem(const RvItem &item, const RvData &data)
{
    // A duplicate id is not added again. The first container is kept; a different one only raises
    // a warning.
    if (!Items.contains(item.id))
        Items.append(item.id);
    if (!RVData.isValid()) {
        RVData = data;
    } else if (!(RVData == data)) {
        const QString className = data.isCell() ? QStringLiteral("RvData(cell)") : QStringLiteral("RvData(document)");
        ShowWarning(QStringLiteral("Invalid RVData [%1]").arg(className), tr("Загрузка атрибута"));
    }
    sortItems();
}

void TQELRVAttribute::SetItemsStyle(const RvData & /*data*/, int styleNo)
{
    // The model asks while its own edit is open: the restyling is part of that undo step.
    RvDocument *doc = Document();
    if (!doc)
        return;
    for (qint64 id : std::as_const(Items))
        if (doc->findItem(id).kind == RvItemKind::Text)
            doc->setItemStyleNo(id, styleNo);
}

int TQELRVAttribute::GetStoredIndex(const QList<QObject *> &list, int index)
{
    // -1 when empty. Otherwise the index, less the entries up to and including it that are not
    // custom data or are empty: with entries 0 and 2 empty, index 3 gives 1.
    if (IsEmpty())
        return -1;
    int skipped = 0;
    for (int i = 0; i <= index && i < list.size(); ++i) {
        auto *custom = dynamic_cast<IRvXmlCustomData *>(list.at(i));
        if (!custom || custom->xmlIsEmpty())
            ++skipped;
    }
    return index - skipped;
}

void TQELRVAttribute::DetachItem(qint64 id)
{
    // An unknown id changes nothing. The last item's removal deletes the placeholder, which then
    // leaves its document; callers must not use it afterwards.
    if (!Items.removeAll(id))
        return;
    if (Items.isEmpty())
        delete this;
}

void TQELRVAttribute::ItemsMovedToUndo()
{
    RvDocument *doc = Document();
    if (!doc)
        return;
    // One item still present keeps the placeholder alive; Removed is set only when none is found.
    for (qint64 id : std::as_const(Items))
        if (doc->findItem(id).isValid())
            return;
    Removed = true;
}

void TQELRVAttribute::ItemsCameBack(const RvData &data)
{
    // An undo brought items back: the flag is cleared, a valid container is adopted and the order
    // is rebuilt.
    Removed = false;
    if (data.isValid())
        RVData = data;
    sortItems();
}

void TQELRVAttribute::FollowEditorItems(RvEdit *editor)
{
    // The owner is looked up from the id alone, with a text-kind handle carrying that id.
    auto ownerOf = [editor](qint64 id) -> TQELRVAttribute * {
        RvDocument *doc = editor->rvDocument();
        if (!doc)
            return nullptr;
        return dynamic_cast<TQELRVAttribute *>(doc->owner(RvItem{RvItemKind::Text, id, -1, 0, nullptr}));
    };
    // The editor is the connection context, so each handler is disconnected when the editor is
    // destroyed.
    QObject::connect(editor, &RvEdit::itemMovedToUndo, editor, [ownerOf](qint64 id) {
        if (TQELRVAttribute *attribute = ownerOf(id))
            attribute->ItemsMovedToUndo();
    });
    QObject::connect(editor, &RvEdit::itemInserted, editor, [ownerOf, editor](qint64 id) {
        if (TQELRVAttribute *attribute = ownerOf(id)) {
            RvDocument *doc = editor->rvDocument();
            const RvItem item = doc->findItem(id);
            attribute->ItemsCameBack(item.isValid() ? doc->dataOf(item) : RvData());
        }
    });
    QObject::connect(editor, &RvEdit::itemDestroyed, editor, [ownerOf](qint64 id) {
        if (TQELRVAttribute *attribute = ownerOf(id))
            attribute->DetachItem(id);
    });
}

// ---- registry ----

void RegisterRVAttributeClass(const QMetaObject *metaObject)
{
    // A null class or one already registered is ignored; registration order is kept.
    if (metaObject && !tqelrvattributeClasses().contains(metaObject))
        tqelrvattributeClasses().append(metaObject);
}

void UnregisterRVAttributeClasses()
{
    tqelrvattributeClasses().clear();
}

const QList<const QMetaObject *> &GetRVAttributeClasses()
{
    return tqelrvattributeClasses();
}

TQELRVAttribute *CreateRVAttribute(const QString &className, QObject *view)
{
    // The first class whose name matches exactly wins. newInstance needs an invokable constructor
    // taking a QObject pointer and yields nullptr without one.
    for (const QMetaObject *mo : tqelrvattributeClasses()) {
        if (QLatin1String(mo->className()) != className)
            continue;
        QObject *object = mo->newInstance(Q_ARG(QObject *, view));
        if (auto *attribute = qobject_cast<TQELRVAttribute *>(object))
            return attribute;
        // An object that is not a placeholder is deleted and counts as no match.
        delete object;
        return nullptr;
    }
    return nullptr;
}

RvXmlReadOptions RVAttributeReadOptions(QObject *view)
{
    RvXmlReadOptions options;
    // Placeholders read from XML are parented to the view and find their document through it.
    options.customDataOwner = view;
    options.createCustomData = [](const QString &className, QObject *owner) -> QObject * {
        return CreateRVAttribute(className, owner);
    };
    return options;
}
