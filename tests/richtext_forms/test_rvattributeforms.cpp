// The two kinds of attribute placeholder on the demo content: looking attributes up and mapping them to
// another type, the values of linked instances (a picture as its stored bytes), peers that follow one
// card control or one linked instance, editing through the base-attribute editor and the instance
// picker, the captions, the registry of start-up, and a screenshot of a document with placeholders.

#include "cards/standard/tzrtextcontrol.h"
#include "platform/controls/panel.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/query.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"
#include "richtext_forms/richtextpanels.h"
#include "richtext_forms/tfmbaseeditor.h"
#include "richtext_forms/tfminsertattrib.h"
#include "richtext_forms/tzrrvbaseattribute.h"
#include "richtext_forms/tzrrvderivedattribute.h"
#include "richtext/tfmqelrvxmledit.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"

#include "demologin.h"
#include "qvtest.h"
#include "richtextformsfixture.h"
#include "shelldbtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Runs action on the modal dialog once it is shown.
void onRVModal(std::function<void(QDialog *)> action)
{
    // QTimer::singleShot(0) only runs the action once an event loop turns, and a modal dialog's
    // exec() runs one, so this must be called before the call that opens the dialog. If no modal
    // widget is active, the ASSERT records a failure and returns from the lambda without calling
    // the action.
    QTimer::singleShot(0, [action] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(dialog);
    });
}

// A placeholder with one item at the end of the document.
template <class T> T *placeRV(RvDocument &doc, QObject *view, const QString &alias, int idBaseType = 3)
{
    // The placeholder is parented to view, so it lives as long as that object. The base type is
    // set before the alias, as every test here does; the default type is 3.
    auto *attribute = new T(view);
    attribute->SetIdBaseType(idBaseType);
    attribute->SetAttribAlias(alias);
    RvNewItem item = doc.newItem(RvItemKind::Text);
    // The item starts out showing the caption that the alias produced. Owner links the item to the
    // placeholder, which is how doc.owner() later finds it.
    item.text = attribute->DisplayText;
    item.continuesLine = true;
    item.owner = attribute;
    doc.appendItem(item, RvInsertMode::Direct);
    return attribute;
}

// Gives one string per item in attribute->Items. A multi-line value has several items (see the
// two-line case below), and a picture item becomes the marker "[picture]" so that picture and text
// placeholders can be compared the same way.
QStringList rvTexts(const RvDocument &doc, const TQELRVAttribute *attribute)
{
    QStringList out;
    for (qint64 id : attribute->Items) {
        const RvItem item = doc.findItem(id);
        out << (item.kind == RvItemKind::Picture ? QStringLiteral("[picture]") : doc.itemText(item));
    }
    return out;
}

// A base placeholder whose value does not reach its peers: the edit fails after OK.
class TFailingBaseAttribute : public TZRRVBaseAttribute {
public:
    using TZRRVBaseAttribute::TZRRVBaseAttribute;
    // Only the copy to peers fails, and only once fail is set. The test sets it after BindControl,
    // so binding still copies the value normally.
    bool fail = false;
    void CopyValueTo(TQELRVAttribute *peer, bool force) override
    {
        if (fail)
            throw std::runtime_error("failed");
        TZRRVBaseAttribute::CopyValueTo(peer, force);
    }
};

// A card control holding a picture's bytes.
class TPictureBytesControl : public TZRTextControl {
public:
    using TZRTextControl::TZRTextControl;
    QByteArray bytes;
    // Hands the raw bytes to the placeholder as a QByteArray variant, the way a picture control
    // would.
    QVariant GetValue() const override { return bytes; }
};

class RVAttributeForms : public RichTextFormsFixture {
protected:
    // Reads the blob for base attribute 5 directly from the store table through the admin
    // connection. This gives a reference that the data module's reads are checked against.
    QByteArray storedPhoto(int idInstance)
    {
        qv::data::Query query;
        query.setConnection(admin.get());
        query.setSqlText(
            QStringLiteral("SELECT AttribValue FROM MD_DStoreBlob WHERE IdBaseAttrib = 5 AND IdInstance = ") +
            QString::number(idInstance));
        query.open();
        return query.fieldByName(u"AttribValue")->asBytes();
    }
};

TEST_F(RVAttributeForms, StartUpRegistersBaseThenDerivedAndTheReaderCreatesThem)
{
    // The registry must list the base class before the derived one; the test compares the order,
    // not just membership.
    const QList<const QMetaObject *> expected{&TZRRVBaseAttribute::staticMetaObject,
                                              &TZRRVDerivedAttribute::staticMetaObject};
    EXPECT_EQ(GetRVAttributeClasses(), expected);

    RvDocument doc;
    auto *base = placeRV<TZRRVBaseAttribute>(doc, &doc, QStringLiteral("Article.Title"));
    base->SetValueText(QStringLiteral("Запуск"));
    base->IdInstance = 7;
    auto *derived = placeRV<TZRRVDerivedAttribute>(doc, &doc, QStringLiteral("Article.Authors"));
    derived->SetGroup(QStringLiteral("Соавторы"));
    derived->SetDerivedInstance(4);
    auto *single = placeRV<TZRRVDerivedAttribute>(doc, &doc, QStringLiteral("Article.Rubric"));
    single->SetDerivedInstance(2);
    // The expected XML shows what is kept: the base placeholder keeps its alias and IdInstance but
    // not its value text. The derived placeholder keeps DisplayAlias and DerivedInstance, and
    // writes Group only when one is set (the rubric has none).
    const QString text = rvxmlWriteText(doc);
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<customdata><TZRRVBaseAttribute AttribAlias=\"Article.Title\" IdInstance=\"7\"/><TZRRVDerivedAttribute "
        "AttribAlias=\"Article.Authors\" DisplayAlias=\"InstanceName\" DerivedInstance=\"4\" "
        "Group=\"Соавторы\"/><TZRRVDerivedAttribute AttribAlias=\"Article.Rubric\" DisplayAlias=\"InstanceName\" "
        "DerivedInstance=\"2\"/></customdata>")))
        << text.toStdString();

    // Read back: a multiple relation keeps its stored instance; a single one waits for the card control.
    RvDocument copy;
    // RVAttributeReadOptions is what lets the reader turn each customdata entry back into a
    // placeholder of the registered class.
    rvxmlReadText(copy, text, RVAttributeReadOptions(&copy));
    ASSERT_EQ(copy.placeholders().size(), 3);
    auto *readBase = qobject_cast<TZRRVBaseAttribute *>(copy.placeholders().at(0));
    auto *readMultiple = qobject_cast<TZRRVDerivedAttribute *>(copy.placeholders().at(1));
    auto *readSingle = qobject_cast<TZRRVDerivedAttribute *>(copy.placeholders().at(2));
    ASSERT_TRUE(readBase && readMultiple && readSingle);
    EXPECT_EQ(readBase->IdInstance, 7);
    // The value text was never written, so the base placeholder read back shows its caption
    // instead of "Запуск".
    EXPECT_EQ(readBase->DisplayText, QStringLiteral("Заголовок"));
    EXPECT_EQ(readMultiple->derivedInstance(), 4);
    // A multiple relation fetches the value of its stored instance 4 on reading. The single
    // relation stored 2 but reads back as 0 until a card control supplies it.
    EXPECT_EQ(readMultiple->ValueText, QStringLiteral("Иванова Мария Петровна"));
    EXPECT_EQ(readMultiple->DisplayText, QStringLiteral("Соавторы (Авторы.Наименование)"));
    EXPECT_EQ(readSingle->derivedInstance(), 0);
    EXPECT_EQ(rvTexts(copy, readMultiple), QStringList{"Иванова Мария Петровна"});
}

TEST_F(RVAttributeForms, AliasesNameTheKindAndATypeChangeMapsOrDropsThePlaceholder)
{
    RvDocument doc;
    struct Case {
        const char *alias;
        int kind;
        const char *caption;
    };
    // Each alias gives a value kind and a caption; kinds seen here are 0, 1 and 2. An alias that
    // isn't found keeps kind 0 and uses the alias itself as its caption.
    const Case cases[] = {
        {"Article.Title", 0, "Заголовок"},
        {"Article.Body", 2, "Текст"},
        {"Author.Photo", 1, "Фотография"},
        {"No.Such", 0, "No.Such"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alias);
        TZRRVBaseAttribute attribute(&doc);
        attribute.SetAttribAlias(QString::fromUtf8(c.alias));
        EXPECT_EQ(attribute.ValueKind, c.kind);
        EXPECT_EQ(attribute.DisplayText, QString::fromUtf8(c.caption));
        EXPECT_EQ(attribute.GetKindCaption(), QStringLiteral("Значение базового атрибута"));
    }

    // The rubric has a title too: the placeholder follows; the author has none: it is freed.
    QPointer<TZRRVBaseAttribute> title = placeRV<TZRRVBaseAttribute>(doc, &doc, QStringLiteral("Article.Title"));
    // Moving to type 1 remaps Article.Title to Rubric.Title, because that type also has a title.
    // The caption and shown text change with it.
    title->SetIdBaseType(1);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->attribAlias(), QStringLiteral("Rubric.Title"));
    EXPECT_EQ(rvTexts(doc, title), QStringList{"Заголовок рубрики"});
    // Type 2 has no matching attribute. SetIdBaseType throws SilentAbort, the placeholder is
    // deleted and leaves the placeholder list, and its item stays in the document with no owner.
    EXPECT_THROW(title->SetIdBaseType(2), qv::data::SilentAbort);
    EXPECT_FALSE(title);
    EXPECT_TRUE(doc.placeholders().isEmpty());
    // The text it showed stays, without owner.
    ASSERT_FALSE(doc.root().items().isEmpty());
    EXPECT_EQ(doc.owner(doc.root().items().first()), nullptr);

    QPointer<TZRRVDerivedAttribute> rubric =
        placeRV<TZRRVDerivedAttribute>(doc, &doc, QStringLiteral("Article.Rubric"));
    // Derived placeholders are dropped on a type change in the same way base ones are.
    EXPECT_EQ(rubric->GetKindCaption(), QStringLiteral("Значение связанного атрибута"));
    EXPECT_THROW(rubric->SetIdBaseType(2), qv::data::SilentAbort);
    EXPECT_FALSE(rubric);
}

TEST_F(RVAttributeForms, ValueTextsAndPictureBytesOfTheDataModule)
{
    QString text;
    data->GetAttributeValueText(7, QStringLiteral("InstanceName"), text);
    EXPECT_EQ(text, QStringLiteral("Запуск нового спутника связи"));
    data->GetAttributeValueText(7, QStringLiteral("Article.Lead"), text);
    EXPECT_EQ(text, QStringLiteral("С космодрома выведен на орбиту новый исследовательский спутник."));

    // A picture read as text loses bytes; read as bytes it is what is stored.
    const QByteArray stored = storedPhoto(4);
    ASSERT_GT(stored.size(), 54);
    QByteArray bytes;
    // Reading as bytes returns the stored blob unchanged. Reading the same value as text and
    // converting back to Latin-1 does not return it.
    data->GetAttributeValueBytes(4, QStringLiteral("Author.Photo"), bytes);
    EXPECT_EQ(bytes, stored);
    data->GetAttributeValueText(4, QStringLiteral("Author.Photo"), text);
    EXPECT_NE(text.toLatin1(), stored);

    // A placeholder showing the author's photo holds those bytes and shows one picture.
    RvDocument doc;
    auto *photo = placeRV<TZRRVDerivedAttribute>(doc, &doc, QStringLiteral("Article.Authors"));
    // A picture display alias makes the placeholder picture-valued (ValueKind 1), and the caption
    // becomes relation.attribute.
    photo->SetDisplayAlias(QStringLiteral("Author.Photo"));
    EXPECT_EQ(photo->ValueKind, 1);
    EXPECT_EQ(photo->DisplayText, QStringLiteral("Авторы.Фотография"));
    // Setting the instance loads the photo's bytes. The placeholder then holds exactly one picture
    // item, whose decoded size matches the stored image.
    photo->SetDerivedInstance(4);
    EXPECT_EQ(photo->ValueBytes(), stored);
    ASSERT_EQ(rvTexts(doc, photo), QStringList{"[picture]"});
    const QSize shown = QImage::fromData(doc.pictureData(photo->Items.first())).size();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown, QImage::fromData(stored).size()) << "the stored photo itself";
}

TEST_F(RVAttributeForms, ABasePicturePlaceholderTakesTheCardControlsBytes)
{
    qv::Panel root;
    auto *control = TZRComponent::Create<TPictureBytesControl>(&root);
    control->bytes = storedPhoto(5);
    RvDocument doc;
    // Type 2 is passed so that Author.Photo resolves as a picture attribute (ValueKind 1) on the
    // base type.
    auto *photo = placeRV<TZRRVBaseAttribute>(doc, &doc, QStringLiteral("Author.Photo"), 2);
    ASSERT_EQ(photo->ValueKind, 1);
    // Binding takes the control's GetValue() bytes as the value, so the placeholder shows the
    // control's own picture.
    photo->BindControl(control);
    EXPECT_EQ(photo->ValueBytes(), control->bytes);
    ASSERT_EQ(rvTexts(doc, photo), QStringList{"[picture]"});
    const QSize shown = QImage::fromData(doc.pictureData(photo->Items.first())).size();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown, QImage::fromData(control->bytes).size()) << "the control's picture itself";
}

TEST_F(RVAttributeForms, CaptionsOfDerivedPlaceholders)
{
    RvDocument doc;
    struct Case {
        const char *alias, *display, *group, *caption;
    };
    // The caption is "relation.display". With a group it becomes "group (relation.display)". An
    // unknown display alias shows "?", and an unknown relation falls back to its alias.
    const Case cases[] = {
        {"Article.Rubric", "InstanceName", "", "Рубрика.Наименование"},
        {"Article.Rubric", "Rubric.Title", "", "Рубрика.Заголовок рубрики"},
        {"Article.Authors", "Author.FullName", "Соавторы", "Соавторы (Авторы.ФИО)"},
        {"Article.Authors", "No.Such", "", "Авторы.?"},
        {"No.Such", "InstanceName", "", "No.Such.Наименование"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        TZRRVDerivedAttribute attribute(&doc);
        attribute.SetAttribAlias(QString::fromUtf8(c.alias));
        attribute.SetDisplayAlias(QString::fromUtf8(c.display));
        attribute.SetGroup(QString::fromUtf8(c.group));
        EXPECT_EQ(attribute.DisplayText, QString::fromUtf8(c.caption));
    }
    // Nothing before the attribute is known.
    TZRRVDerivedAttribute empty(&doc);
    empty.SetGroup(QStringLiteral("Группа"));
    EXPECT_EQ(empty.DisplayText, QString());
    EXPECT_EQ(empty.GetChangeCaption(), QString());
    empty.SetDerivedInstance(5);
    EXPECT_EQ(empty.GetChangeCaption(), QStringLiteral("Выбрать другой экземпляр"));
}

TEST_F(RVAttributeForms, PeersFollowOneCardControlAndOneLinkedInstancePerGroup)
{
    qv::Panel root;
    root.setBounds(0, 0, 400, 300);
    auto *control = TZRComponent::Create<TZRTextControl>(&root);
    control->setBounds(30, 40, 260, 48);
    control->SetValue(QStringLiteral("Старый"));

    RvDocument doc;
    auto *a = placeRV<TZRRVBaseAttribute>(doc, &doc, QStringLiteral("Article.Title"));
    auto *b = placeRV<TZRRVBaseAttribute>(doc, &doc, QStringLiteral("Article.Title"));
    auto *lead = placeRV<TZRRVBaseAttribute>(doc, &doc, QStringLiteral("Article.Lead"));
    // Binding copies the control's value to the placeholder and its peers. The unbound
    // Article.Lead placeholder keeps showing its caption "Анонс".
    a->BindControl(control);
    b->BindControl(control);
    EXPECT_EQ(rvTexts(doc, a), QStringList{"Старый"});
    EXPECT_EQ(rvTexts(doc, b), QStringList{"Старый"});
    EXPECT_EQ(rvTexts(doc, lead), QStringList{"Анонс"});
    // The card control changes and one of them is bound again: both show the new value.
    control->SetValue(QStringLiteral("Новый\nв две строки"));
    // Rebinding a alone also updates b, since peers follow the same control. The two-line value is
    // split into two items.
    a->BindControl(control);
    EXPECT_EQ(rvTexts(doc, b), (QStringList{"Новый", "в две строки"}));
    // Something else than an attribute control unbinds and clears.
    b->BindControl(&root);
    EXPECT_EQ(b->BoundControl, nullptr);
    EXPECT_EQ(rvTexts(doc, a), QStringList{"Заголовок"});

    auto *first = placeRV<TZRRVDerivedAttribute>(doc, &doc, QStringLiteral("Article.Authors"));
    auto *same = placeRV<TZRRVDerivedAttribute>(doc, &doc, QStringLiteral("Article.Authors"));
    auto *other = placeRV<TZRRVDerivedAttribute>(doc, &doc, QStringLiteral("Article.Authors"));
    // Peers share an instance when relation and group match, even if their display aliases differ.
    // So same shows the Bio of instance 5.
    same->SetDisplayAlias(QStringLiteral("Author.Bio"));
    // A different group makes a separate set of peers. other stays at 0 and shows the grouped
    // caption, and giving it instance 4 leaves first at 5.
    other->SetGroup(QStringLiteral("Редактор"));
    first->SetDerivedInstance(5);
    EXPECT_EQ(same->derivedInstance(), 5);
    EXPECT_EQ(rvTexts(doc, same), QStringList{"Корреспондент отдела городских новостей."});
    EXPECT_EQ(other->derivedInstance(), 0);
    EXPECT_EQ(rvTexts(doc, other), QStringList{"Редактор (Авторы.Наименование)"});
    other->SetDerivedInstance(4);
    EXPECT_EQ(first->derivedInstance(), 5);
    // Cleared: no link, marked changed, the caption again.
    first->ClearValue();
    EXPECT_TRUE(first->Changed);
    EXPECT_EQ(same->derivedInstance(), 0);
    EXPECT_EQ(rvTexts(doc, first), QStringList{"Авторы.Наименование"});
}

TEST_F(RVAttributeForms, EditValueBorrowsTheCardControlAndAlwaysGivesItBack)
{
    qv::Panel root;
    root.setBounds(0, 0, 400, 300);
    auto *control = TZRComponent::Create<TZRTextControl>(&root);
    control->setBounds(30, 40, 260, 48);
    control->SetValue(QStringLiteral("Старый"));
    const QRect bounds(30, 40, 260, 48);

    RvDocument doc;
    RvEdit editor;
    editor.setRvDocument(&doc);
    auto *a = placeRV<TZRRVBaseAttribute>(doc, &editor, QStringLiteral("Article.Title"));
    auto *b = placeRV<TZRRVBaseAttribute>(doc, &editor, QStringLiteral("Article.Title"));
    // EditValue needs a bound card control and returns false when there is none.
    EXPECT_FALSE(a->EditValue()); // no card control
    a->BindControl(control);

    struct Case {
        const char *name;
        bool ok;
        QString typed;
        bool result;
        QString shown;
    };
    // Cancel leaves both peers on the old value and Changed false. OK copies the typed text to
    // both peers and sets Changed. Cancel comes first, so Changed is still false when it is
    // checked.
    const Case cases[] = {
        {"cancel", false, QStringLiteral("Отменённый"), false, QStringLiteral("Старый")},
        {"ok", true, QStringLiteral("Новый"), true, QStringLiteral("Новый")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        onRVModal([&c](QDialog *d) {
            auto *dialog = qobject_cast<TfmBaseEditor *>(d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Заголовок"));
            // The editor takes the control's title from the caption. Its size is the control's
            // 260×48 plus 16 on each axis plus the button panel, because the control itself is
            // shown inside the dialog.
            EXPECT_EQ(dialog->size(), QSize(260 + 16, 48 + 16 + TfmBaseEditor::ButtonPanelHeight));
            d->findChild<QLineEdit *>()->setText(c.typed);
            (c.ok ? dialog->btOK : dialog->btCancel)->click();
        });
        EXPECT_EQ(a->EditValue(), c.result);
        // After either answer the control is back under its panel at its original bounds.
        EXPECT_EQ(control->parentControl(), &root);
        EXPECT_EQ(control->boundsRect(), bounds);
        EXPECT_EQ(rvTexts(doc, a), QStringList{c.shown});
        EXPECT_EQ(rvTexts(doc, b), QStringList{c.shown});
        EXPECT_EQ(a->Changed, c.ok);
    }
    // The caret stands after the placeholder's items.
    const RvItem last = doc.findItem(a->Items.last());
    // After editing, the caret ends up at the end of the placeholder's last item.
    EXPECT_EQ(editor.textCursor().position(), last.position + last.length);

    // An edit that fails after OK: the control is back all the same.
    auto *failing = placeRV<TFailingBaseAttribute>(doc, &editor, QStringLiteral("Article.Title"));
    failing->BindControl(control);
    failing->fail = true;
    onRVModal([](QDialog *d) {
        d->findChild<QLineEdit *>()->setText(QStringLiteral("Сбой"));
        qobject_cast<TfmBaseEditor *>(d)->btOK->click();
    });
    // The exception from CopyValueTo passes out of EditValue, yet the control is still returned to
    // the panel at its bounds.
    EXPECT_THROW(failing->EditValue(), std::runtime_error);
    EXPECT_EQ(control->parentControl(), &root);
    EXPECT_EQ(control->boundsRect(), bounds);
}

TEST_F(RVAttributeForms, SelectOrOpenPicksThroughThePickerOrOpensTheLinkedCard)
{
    // The shared services are replaced with stubs and restored at the end of the test.
    auto savedSelect = NeighbourServices().SelectOneInstance;
    auto savedCard = NeighbourServices().ShowInstanceCardModal;
    QStringList asked;
    int answer = 3;
    // The stub records root, caption, prompt, type and the incoming id. It checks that exactly one
    // save listener is registered while picking. A negative answer stands for a cancelled pick.
    NeighbourServices().SelectOneInstance = [&](int root, const QString &caption, const QString &prompt, int type,
                                                int &id) {
        asked << QString::number(root) << caption << prompt << QString::number(type) << QString::number(id);
        EXPECT_EQ(data->SaveListeners.size(), 1);
        if (answer < 0)
            return false;
        id = answer;
        return true;
    };
    int opened = 0;
    // Notifying a save while the card is open imitates the user saving the linked instance.
    NeighbourServices().ShowInstanceCardModal = [&](int id, int, const QList<TDefaultValue *> *, bool) {
        opened = id;
        // The linked instance is saved while its card is open.
        data->NotifyInstanceSaved(id);
        return id;
    };

    RvDocument doc;
    RvEdit editor;
    editor.setRvDocument(&doc);
    auto *rubric = placeRV<TZRRVDerivedAttribute>(doc, &editor, QStringLiteral("Article.Rubric"));
    auto *peer = placeRV<TZRRVDerivedAttribute>(doc, &editor, QStringLiteral("Article.Rubric"));
    // No value yet: editing picks.
    ASSERT_TRUE(rubric->EditValue());
    ASSERT_EQ(asked.size(), 5);
    EXPECT_EQ(asked[1], data->GetBaseTypeName(1));
    EXPECT_EQ(asked[2], QStringLiteral("Выберите значение атрибута \"Рубрика.Наименование\""));
    EXPECT_EQ(asked[3], QStringLiteral("1"));
    EXPECT_EQ(asked[4], QStringLiteral("0"));
    EXPECT_EQ(rubric->derivedInstance(), 3);
    EXPECT_TRUE(rubric->Changed);
    EXPECT_EQ(rvTexts(doc, rubric), QStringList{"Космос"});
    EXPECT_EQ(rvTexts(doc, peer), QStringList{"Космос"});
    EXPECT_TRUE(data->SaveListeners.isEmpty());

    // With a value: editing opens the linked card; its save refreshes the value.
    EXPECT_FALSE(rubric->EditValue());
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(rubric->Saved);
    EXPECT_TRUE(data->SaveListeners.isEmpty());

    // Changing asks the picker with the current id; a cancelled pick changes nothing.
    answer = -1;
    asked.clear();
    // ChangeValue always picks and passes the current id 3. A cancelled pick returns false and
    // keeps 3.
    EXPECT_FALSE(rubric->ChangeValue());
    EXPECT_EQ(asked.value(4), QStringLiteral("3"));
    EXPECT_EQ(rubric->derivedInstance(), 3);

    // A failing picker leaves no listener behind.
    NeighbourServices().SelectOneInstance = [](int, const QString &, const QString &, int, int &) -> bool {
        throw std::runtime_error("picker failed");
    };
    // An exception from the picker passes out of ChangeValue, and the save listener is still
    // removed.
    EXPECT_THROW(rubric->ChangeValue(), std::runtime_error);
    EXPECT_TRUE(data->SaveListeners.isEmpty());

    NeighbourServices().SelectOneInstance = savedSelect;
    NeighbourServices().ShowInstanceCardModal = savedCard;
}

TEST_F(RVAttributeForms, ChooseAttributeInsertsTheCaptionAtTheCaret)
{
    RvDocument doc;
    RvEdit editor;
    editor.setRvDocument(&doc);
    editor.typeText(QStringLiteral("Статья: "));
    auto *title = new TZRRVBaseAttribute(&editor);
    title->SetIdBaseType(3);
    onRVModal([](QDialog *d) {
        auto *dialog = static_cast<TfmInsertAttrib *>(d);
        // Index 3 of the attribute list is "Заголовок". Checking chLocked makes the placeholder
        // protected.
        dialog->cbAttrib->setCurrentIndex(3); // "Заголовок"
        dialog->chLocked->setChecked(true);
        dialog->btOK->click();
    });
    ASSERT_TRUE(title->ChooseAttribute());
    EXPECT_EQ(title->attribAlias(), QStringLiteral("Article.Title"));
    EXPECT_TRUE(title->protect());
    EXPECT_EQ(rvTexts(doc, title), QStringList{"Заголовок"});
    // A plain item follows, so typing goes on outside the placeholder.
    const QList<RvItem> items = doc.root().items();
    // The typed text, the placeholder, and a plain item after it. The plain item is there so that
    // further typing is not taken into the placeholder.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(doc.owner(items.at(1)), title);
    EXPECT_EQ(doc.owner(items.at(2)), nullptr);

    // Into the middle of it: the new placeholder goes after it.
    QTextCursor cursor = editor.textCursor();
    // The caret is two characters into the placeholder's item. The new placeholder must go after
    // it rather than split it, giving four items.
    cursor.setPosition(items.at(1).position + 2);
    editor.setTextCursor(cursor);
    auto *authors = new TZRRVDerivedAttribute(&editor);
    authors->SetIdBaseType(3);
    onRVModal([](QDialog *d) {
        auto *dialog = static_cast<TfmInsertAttrib *>(d);
        dialog->cbAttrib->setCurrentIndex(0); // "Авторы", a multiple relation
        dialog->cbGroup->setCurrentText(QStringLiteral("Соавторы"));
        dialog->btOK->click();
    });
    ASSERT_TRUE(authors->ChooseAttribute());
    EXPECT_EQ(authors->group(), QStringLiteral("Соавторы"));
    const QList<RvItem> after = doc.root().items();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(doc.owner(after.at(1)), title);
    EXPECT_EQ(doc.owner(after.at(2)), authors);
    EXPECT_EQ(doc.itemText(after.at(2)), QStringLiteral("Соавторы (Авторы.Наименование)"));
}

TEST_F(RVAttributeForms, ListsOfTheInsertBarAndAssigningAnAttribute)
{
    RvDocument doc;
    TZRRVBaseAttribute base(&doc);
    QList<QPair<QString, int>> rows;
    // Rows are name/id pairs for type 2's attributes, in the order the expected list shows.
    base.FillAttributeList(2, 0, rows);
    EXPECT_EQ(rows, (QList<QPair<QString, int>>{{"Биография", 6}, {"Дата рождения", 4}, {"ФИО", 3}}));
    // Attribute id 7 resolves to the alias Article.Title.
    base.AssignAttribute(0, 7);
    EXPECT_EQ(base.attribAlias(), QStringLiteral("Article.Title"));

    TZRRVDerivedAttribute derived(&doc);
    EXPECT_TRUE(derived.HasGroups());
    rows.clear();
    derived.FillGroups(3, rows);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), (QPair<QString, int>{"Авторы", 3}));
    rows.clear();
    derived.FillAttributeList(3, 2, rows);
    // For relation 2 the list starts with the instance name under id -1, followed by the
    // attributes of the linked type.
    EXPECT_EQ(rows, (QList<QPair<QString, int>>{{"Наименование", -1}, {"Заголовок рубрики", 1}, {"Порядок", 2}}));

    // A single relation: no group asked; -1 keeps the instance's name.
    derived.AssignAttribute(2, -1);
    EXPECT_EQ(derived.attribAlias(), QStringLiteral("Article.Rubric"));
    EXPECT_EQ(derived.displayAlias(), QStringLiteral("InstanceName"));
    EXPECT_EQ(derived.group(), QString());
    // A multiple relation asks for the group among those of the document.
    TZRRVDerivedAttribute sibling(&doc);
    sibling.SetGroup(QStringLiteral("Соавторы"));
    TZRRVDerivedAttribute authors(&doc);
    // For a multiple relation a group dialog opens. Its combo starts on the group already used in
    // the document, "Соавторы", taken from the sibling, and the choice made there becomes the
    // group.
    onRVModal([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Вставка связанного экземпляра"));
        auto *combo = d->findChild<QComboBox *>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Соавторы"));
        combo->setCurrentText(QStringLiteral("Редакторы"));
        d->accept();
    });
    // Relation 3 with attribute 3 gives the display alias Author.FullName and the group chosen in
    // the dialog.
    authors.AssignAttribute(3, 3);
    EXPECT_EQ(authors.displayAlias(), QStringLiteral("Author.FullName"));
    EXPECT_EQ(authors.group(), QStringLiteral("Редакторы"));
}

TEST_F(RVAttributeForms, ScreenshotOfADocumentWithPlaceholders)
{
    RvDocument doc;
    RvEdit editor;
    editor.setRvDocument(&doc);
    editor.resize(640, 200);
    // The hook colours each item by its owner's class, and an empty QColor leaves the item's
    // background as is. Derived is tested first, so a class that is both would get the derived
    // colour.
    editor.setItemBackgroundHook([&doc](qint64 id) -> QColor {
        QObject *owner = dynamic_cast<QObject *>(doc.owner(doc.findItem(id)));
        if (qobject_cast<TZRRVDerivedAttribute *>(owner))
            return QColor(0xff, 0xe8, 0xb0);
        if (qobject_cast<TZRRVBaseAttribute *>(owner))
            return QColor(0xc8, 0xe8, 0xff);
        return {};
    });
    RvNewItem text = doc.newItem(RvItemKind::Text);
    text.text = QStringLiteral("Статья «");
    // The first text item has continuesLine left unset. It is set from the second one on, for
    // every later text item.
    doc.appendItem(text);
    auto *title = placeRV<TZRRVBaseAttribute>(doc, &editor, QStringLiteral("Article.Title"));
    title->SetValueText(QStringLiteral("Запуск нового спутника"));
    text.text = QStringLiteral("» в рубрике ");
    text.continuesLine = true;
    doc.appendItem(text);
    auto *rubric = placeRV<TZRRVDerivedAttribute>(doc, &editor, QStringLiteral("Article.Rubric"));
    rubric->SetDerivedInstance(3);
    text.text = QStringLiteral(". Автор: ");
    doc.appendItem(text);
    auto *author = placeRV<TZRRVDerivedAttribute>(doc, &editor, QStringLiteral("Article.Authors"));
    author->SetDerivedInstance(4);
    text.text = QStringLiteral(", фото: ");
    doc.appendItem(text);
    auto *photo = placeRV<TZRRVDerivedAttribute>(doc, &editor, QStringLiteral("Article.Authors"));
    photo->SetDisplayAlias(QStringLiteral("Author.Photo"));
    photo->SetDerivedInstance(4);
    text.text = QStringLiteral(". Анонс: ");
    doc.appendItem(text);
    placeRV<TZRRVBaseAttribute>(doc, &editor, QStringLiteral("Article.Lead"));

    // Screenshots go to QV_SCREENSHOTS if that is set, else to the temporary directory. The
    // directory is created if needed.
    const QString dir = qEnvironmentVariable("QV_SCREENSHOTS", QDir::tempPath());
    QDir().mkpath(dir);
    editor.show();
    // Showing the editor and processing events lets it lay out and paint before grab() captures
    // it.
    QApplication::processEvents();
    EXPECT_TRUE(editor.grab().save(dir + QStringLiteral("/richtext-placeholders.png")));
    EXPECT_EQ(rvTexts(doc, photo), QStringList{"[picture]"});
}

// Saving in the content editor with the card's own base placeholders: a base placeholder changes its card
// control itself and answers Null when asked for a value, so the editor hands the card nothing for it. The
// host below does what the card does with a value (an attribute control takes it unless it is announced).
TEST_F(RVAttributeForms, SavingWithBasePlaceholdersNeverClearsTheCardControl)
{
    struct Case {
        const char *what;
        bool deleteSecond;
        bool firstChanged;
        QStringList calls;
    };
    // A V4 call with a real id would overwrite the control; none is expected in any case. A V4
    // announce for the title comes only when a placeholder was changed or deleted, and V0 announce
    // and S0/S1 come every time.
    const Case cases[] = {
        {"one of two deleted", true, false, {"V0 announce", "V4 announce Article.Title", "S0", "S1"}},
        {"one changed, the other deleted", true, true, {"V0 announce", "V4 announce Article.Title", "S0", "S1"}},
        {"both kept, one changed", false, true, {"V0 announce", "V4 announce Article.Title", "S0", "S1"}},
        {"nothing changed", false, false, {"V0 announce", "S0", "S1"}},
    };
    QString stored;
    {
        RvDocument source;
        RvNewItem text = source.newItem(RvItemKind::Text);
        text.text = QStringLiteral("Заголовок: ");
        source.appendItem(text);
        placeRV<TZRRVBaseAttribute>(source, &source, QStringLiteral("Article.Title"));
        text.text = QStringLiteral(", ещё раз: ");
        text.continuesLine = true;
        source.appendItem(text);
        placeRV<TZRRVBaseAttribute>(source, &source, QStringLiteral("Article.Title"));
        stored = rvxmlWriteText(source);
    }
    RvStyleSheet sheet;
    RvListStyle list;
    list.StyleName = QStringLiteral("Список");
    list.Levels = {RvListLevel{}};
    sheet.ListStyles.append(list);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qv::Panel root;
        auto *control = TZRComponent::Create<TZRTextControl>(&root);
        control->SetValue(QStringLiteral("Старый"));
        TfmQELRVXMLEdit form;
        form.SetStyleSheet(sheet);
        QStringList calls;
        // The stub answers kind 3 with id 3 and kind 1 with id 7. For kind 5 with the title alias
        // it hands back the card control that the base placeholders bind to.
        form.RequestCallback = [&](void *, QObject *, int kind, QVariant &value, qint64 &id, const QString &alias) {
            if (kind == 3)
                id = 3;
            else if (kind == 1)
                id = 7;
            else if (kind == 5 && alias == QStringLiteral("Article.Title"))
                value = QVariant::fromValue<QObject *>(control);
        };
        // Each value call is logged as "V<kind> <id or announce> <alias>". A non-announced kind-4
        // title value is given to the control, as the card would do.
        form.ValueCallback = [&](void *, QObject *, int kind, QVariant &value, qint64 &id, const QString &alias) {
            calls << QStringLiteral("V%1 %2%3")
                         .arg(kind)
                         .arg(id == AnnounceMark ? QStringLiteral("announce") : QString::number(id))
                         .arg(alias.isEmpty() ? QString() : QLatin1Char(' ') + alias);
            if (kind == 4 && id != AnnounceMark && alias == QStringLiteral("Article.Title"))
                control->SetNewValue(value);
        };
        form.SaveCallback = [&](void *, QObject *, const QString &, int kind, const QString &) {
            calls << QStringLiteral("S%1").arg(kind);
        };
        form.LoadDocument(stored);
        // Binding attaches the first placeholder to the control. The second shows the control's
        // value as a peer, yet answers Null when asked for a value.
        form.BindPlaceholders(0, false, false);
        RvDocument &doc = *form.Editor()->rvDocument();
        ASSERT_EQ(doc.placeholders().size(), 2);
        auto *first = qobject_cast<TZRRVBaseAttribute *>(doc.placeholders().at(0));
        auto *second = qobject_cast<TZRRVBaseAttribute *>(doc.placeholders().at(1));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->BoundControl, control);
        EXPECT_EQ(rvTexts(doc, second), QStringList{"Старый"});
        EXPECT_TRUE(second->GetValue().isNull()); // what the card would have been handed
        if (c.firstChanged)
            first->Changed = true; // as after an edit through the base-attribute editor
        // Selecting exactly the second placeholder's item and deleting it marks that placeholder
        // Removed.
        if (c.deleteSecond) {
            const RvItem item = doc.findItem(second->Items.first());
            QTextCursor cursor = form.Editor()->textCursor();
            cursor.setPosition(item.position);
            cursor.setPosition(item.position + item.length, QTextCursor::KeepAnchor);
            form.Editor()->setTextCursor(cursor);
            ASSERT_TRUE(form.Editor()->deleteSelection());
            EXPECT_TRUE(second->Removed);
        }
        calls.clear();
        // After saving, the control still holds "Старый", Changed is reset, and the editor's
        // document is no longer modified.
        form.Save();
        EXPECT_EQ(calls.join(QLatin1Char('|')).toStdString(), c.calls.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(control->GetValue().toString().toStdString(), "Старый");
        EXPECT_FALSE(first->Changed);
        EXPECT_FALSE(form.Editor()->document()->isModified());
    }
}

} // namespace
