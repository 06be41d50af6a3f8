// The cards and dialogs of the panel controls in rich text on the demo content: the insert-attribute
// dialog's two lists and its display detail (attributes marked not insertable left out), the related
// attributes of the table-of-contents card, the cards' OK rules, the base-attribute editor that borrows a
// card control and always gives it back, the lookups and hooks set at start-up, and screenshots.

#include "cards/standard/tzrtextcontrol.h"
#include "platform/controls/panel.h"
#include "platform/data/connection/connection.h"
#include "qel_common/codeeditor/languages/tqelhtmlsynedit.h"
#include "richtext/rvfattribfields.h"
#include "richtext/rvfstandardpanels.h"
#include "richtext_forms/richtextpanels.h"
#include "richtext_forms/tfmbaseeditor.h"
#include "richtext_forms/tfminsertattrib.h"
#include "richtext_forms/tfmrvftextcard.h"
#include "richtext_forms/tfmrvftopiccard.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"

#include "demologin.h"
#include "qvtest.h"
#include "richtextformsfixture.h"
#include "shelldbtest.h"
#include "qstringprint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

QStringList names(const QList<TfmInsertAttrib::Row> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out.append(row.Name);
    return out;
}

QStringList listTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

void saveShot(QWidget &widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOTS", QDir::tempPath());
    QDir().mkpath(dir);
    widget.show();
    QApplication::processEvents();
    EXPECT_TRUE(widget.grab().save(dir + QLatin1Char('/') + name));
}

// Runs action on the modal dialog once it is shown.
void onModal(std::function<void(QDialog *)> action)
{
    QTimer::singleShot(0, [action] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(dialog);
    });
}

class RichTextForms : public RichTextFormsFixture {};

TEST_F(RichTextForms, InsertDialogListsInsertableAttributesAndTheDisplayDetail)
{
    // Related attributes: the rubric's own parent link is marked not insertable.
    {
        TfmInsertAttrib dialog(true);
        dialog.Open(1);
        EXPECT_TRUE(dialog.Attribs().isEmpty());
        dialog.Open(3);
        EXPECT_EQ(names(dialog.Attribs()), (QStringList{"Авторы", "Рубрика", "Стиль текста"}));
        EXPECT_TRUE(dialog.cbDisplay->isVisibleTo(&dialog));
        // The authors (a multiple relation) ask for the group; the authors' photo is not insertable.
        dialog.cbAttrib->setCurrentIndex(0);
        EXPECT_TRUE(dialog.GroupAsked());
        EXPECT_TRUE(dialog.cbGroup->isVisibleTo(&dialog));
        EXPECT_EQ(names(dialog.Displays()), (QStringList{"Наименование", "Биография", "Дата рождения", "ФИО"}));
        EXPECT_EQ(dialog.Displays().first().IdAttrib, -1);
        EXPECT_EQ(dialog.ChosenDisplayAlias(), QStringLiteral("InstanceName"));
        // The rubric (a single relation): no group; the display list follows the chosen row.
        dialog.cbAttrib->setCurrentIndex(1);
        EXPECT_FALSE(dialog.GroupAsked());
        EXPECT_FALSE(dialog.cbGroup->isVisibleTo(&dialog));
        EXPECT_EQ(names(dialog.Displays()), (QStringList{"Наименование", "Заголовок рубрики", "Порядок"}));
        EXPECT_EQ(dialog.ChosenAlias(), QStringLiteral("Article.Rubric"));
    }
    // Base attributes: the attachment is not insertable; no display list; the short form.
    {
        TfmInsertAttrib dialog(false);
        dialog.Open(3);
        EXPECT_EQ(names(dialog.Attribs()), (QStringList{"Анонс", "Гонорар", "Дата публикации", "Заголовок",
                                                        "На главной странице", "Объём, страниц", "Текст"}));
        EXPECT_FALSE(dialog.cbDisplay->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.lbDisplay->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.height(), 135);
        dialog.Open(2);
        EXPECT_FALSE(names(dialog.Attribs()).contains(QStringLiteral("Фотография")));
    }
}

TEST_F(RichTextForms, ShowInsertAttribDialogGivesTheChoiceOnlyOnOk)
{
    struct Case {
        bool derived;
        int row;
        bool ok;
        QString alias, group, display;
        bool locked;
    };
    const Case cases[] = {
        {true, 0, true, "Article.Authors", "Соавторы", "InstanceName", true},
        {true, 1, true, "Article.Rubric", "", "InstanceName", false},
        {false, 3, true, "Article.Title", "", "", true},
        {true, 0, false, "", "", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alias.toStdString());
        onModal([&c](QDialog *d) {
            auto *dialog = static_cast<TfmInsertAttrib *>(d);
            dialog->cbAttrib->setCurrentIndex(c.row);
            dialog->cbGroup->setCurrentText(QStringLiteral("Соавторы"));
            dialog->chLocked->setChecked(c.locked);
            (c.ok ? dialog->btOK : dialog->btCancel)->click();
        });
        QString alias = QStringLiteral("old"), group = QStringLiteral("old"), display = QStringLiteral("old");
        bool locked = false;
        EXPECT_EQ(ShowInsertAttribDialog(3, c.derived, alias, locked, {QStringLiteral("Группа")}, group, display),
                  c.ok);
        EXPECT_EQ(alias, c.alias);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(display, c.display);
        EXPECT_EQ(locked, c.locked);
    }
}

TEST_F(RichTextForms, EditNewOfAFieldTakesTheDialogsChoiceAndOffersTheDocumentsGroups)
{
    QObject view;
    auto *other = new qv::TZRRVDerivedAttrib(&view);
    other->setGroup(QStringLiteral("Соавторы"));
    auto *field = new qv::TZRRVDerivedAttrib(&view);
    field->IdBaseType = 3;
    onModal([](QDialog *d) {
        auto *dialog = static_cast<TfmInsertAttrib *>(d);
        EXPECT_EQ(dialog->cbGroup->count(), 1);
        EXPECT_EQ(dialog->cbGroup->itemText(0), QStringLiteral("Соавторы"));
        dialog->cbAttrib->setCurrentIndex(0);
        dialog->cbDisplay->setCurrentIndex(3);
        dialog->chLocked->setChecked(true);
        dialog->btOK->click();
    });
    ASSERT_TRUE(field->EditNew());
    EXPECT_EQ(field->objName(), QStringLiteral("Article.Authors"));
    EXPECT_TRUE(field->protect());
    EXPECT_EQ(field->displayAlias(), QStringLiteral("Author.FullName"));
    EXPECT_EQ(field->group(), QStringLiteral("Соавторы"));
    EXPECT_EQ(field->GetAttribName(), QStringLiteral("Соавторы (Авторы.ФИО)"));
    EXPECT_EQ(field->IdBaseTypeDerived, 2);
}

TEST_F(RichTextForms, LookupsNameTheAttributesOfAnAlias)
{
    QObject view;
    auto *base = new qv::TZRRVBaseAttrib(&view);
    base->setObjName(QStringLiteral("Article.Title"));
    EXPECT_EQ(base->AttribName, QStringLiteral("Заголовок"));
    EXPECT_EQ(base->hint(), QStringLiteral("Заголовок"));
    base->setObjName(QStringLiteral("No.Such"));
    EXPECT_EQ(base->AttribName, QString());
    EXPECT_EQ(base->GetDisplayText(), QStringLiteral("No.Such"));

    auto *derived = new qv::TZRRVDerivedAttrib(&view);
    derived->setObjName(QStringLiteral("Article.Rubric"));
    EXPECT_EQ(derived->AttribName, QStringLiteral("Рубрика"));
    EXPECT_EQ(derived->IdBaseTypeDerived, 1);
    EXPECT_EQ(derived->GetAttribName(), QStringLiteral("Рубрика.Наименование"));
    derived->setDisplayAlias(QStringLiteral("Rubric.Title"));
    EXPECT_EQ(derived->GetAttribName(), QStringLiteral("Рубрика.Заголовок рубрики"));
    derived->setDisplayAlias(QStringLiteral("No.Such"));
    EXPECT_EQ(derived->GetAttribName(), QStringLiteral("Рубрика.?"));
    // The linked instance's value comes from the data module.
    derived->setDisplayAlias(QStringLiteral("InstanceName"));
    derived->setDerivedInstance(2);
    EXPECT_EQ(derived->ValueText, QStringLiteral("Наука"));
}

TEST_F(RichTextForms, DerivedFieldPicksThroughTheInstancePicker)
{
    auto saved = NeighbourServices().SelectOneInstance;
    QStringList asked;
    NeighbourServices().SelectOneInstance = [&asked](int root, const QString &caption, const QString &prompt, int type,
                                                     int &id) {
        asked << QString::number(root) << caption << prompt << QString::number(type) << QString::number(id);
        id = 3;
        return true;
    };
    QObject view;
    auto *field = new qv::TZRRVDerivedAttrib(&view);
    field->setObjName(QStringLiteral("Article.Rubric"));
    ASSERT_TRUE(field->Edit());
    NeighbourServices().SelectOneInstance = saved;
    ASSERT_EQ(asked.size(), 5);
    EXPECT_EQ(asked[1], data->GetBaseTypeName(1));
    EXPECT_EQ(asked[2], QStringLiteral("Выберите значение атрибута \"Рубрика\""));
    EXPECT_EQ(asked[3], QStringLiteral("1"));
    EXPECT_EQ(asked[4], QStringLiteral("0"));
    EXPECT_EQ(field->derivedInstance(), 3);
    EXPECT_EQ(field->ValueText, QStringLiteral("Космос"));
}

TEST_F(RichTextForms, TopicCardReadsTheRelatedAttributesOfTheInstancesType)
{
    TfmRVFTopicCard card;
    card.FillAliases(7);
    EXPECT_EQ(listTexts(card.lbDerived), (QStringList{"Авторы", "Иллюстрации", "Рубрика", "Стиль текста"}));
    EXPECT_EQ(card.Aliases, (QStringList{"Article.Authors", "Article.Pictures", "Article.Rubric", "Default"}));
    EXPECT_TRUE(card.TickedAliases().isEmpty());
    // A rubric has one related attribute, ticked at once (the text ignores the insert lock).
    card.FillAliases(1);
    EXPECT_EQ(card.TickedAliases(), QStringList{QStringLiteral("Rubric.Parent")});
    // An id that is no instance gives an empty list.
    card.FillAliases(987654);
    EXPECT_EQ(card.lbDerived->count(), 0);
}

TEST_F(RichTextForms, TopicCardTakesItsValuesAndRefusesNoTickedAlias)
{
    qv::TRVFTopicControl topic;
    topic.IdInstance = 7;
    topic.setObjDerived({QStringLiteral("Article.Rubric"), QStringLiteral("Gone.Alias")});
    topic.setObjRang(4);
    topic.setObjAlign(QStringLiteral("centre"));
    topic.setObjWidth(QStringLiteral("50%"));
    TfmRVFTopicCard card;
    card.FillAliases(topic.IdInstance);
    card.LoadFrom(topic);
    EXPECT_EQ(card.TickedAliases(), QStringList{QStringLiteral("Article.Rubric")});
    EXPECT_EQ(card.edRang->text(), QStringLiteral("4"));
    EXPECT_EQ(card.cbAlign->currentIndex(), -1);
    EXPECT_EQ(card.edWidth->text(), QStringLiteral("50%"));

    shelltest::BoxRecorder boxes;
    // (the rubric is the third line)
    card.lbDerived->item(2)->setCheckState(Qt::Unchecked);
    card.show();
    card.btOK->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Свойство \"Связанные атрибуты\" должно иметь значение"));
    EXPECT_TRUE(card.isVisible());

    card.lbDerived->item(0)->setCheckState(Qt::Checked);
    card.lbDerived->item(2)->setCheckState(Qt::Checked);
    card.edRang->setValue(-1);
    card.cbAlign->setCurrentIndex(1);
    card.btOK->click();
    EXPECT_EQ(card.result(), QDialog::Accepted);
    card.SaveTo(topic);
    EXPECT_EQ(topic.objDerived(), (QStringList{"Article.Authors", "Article.Rubric"}));
    EXPECT_EQ(topic.objRang(), -1);
    EXPECT_EQ(topic.objAlign(), QStringLiteral("right"));
    // Delete clears the alignment.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(card.cbAlign, &del);
    EXPECT_EQ(card.cbAlign->currentIndex(), -1);
    card.edRang->setValue(0);
    card.SaveTo(topic);
    EXPECT_EQ(topic.objAlign(), QString());
    EXPECT_EQ(topic.objRang(), 0);
}

TEST_F(RichTextForms, TextCardRefusesAnEmptyNameAndEditsThroughTheHook)
{
    qv::TRVFTextControl text;
    text.setObjName(QStringLiteral("Счётчик"));
    text.setObjText(QStringLiteral("<!-- a ]]> b -->\n<b>x</b>"));
    shelltest::BoxRecorder boxes;
    onModal([&boxes](QDialog *d) {
        auto *card = static_cast<TfmRVFTextCard *>(d);
        EXPECT_EQ(card->edName->text(), QStringLiteral("Счётчик"));
        card->edName->clear();
        card->btOK->click();
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(card->isVisible());
        card->edName->setText(QStringLiteral("Баннер"));
        card->edText->SetText(QStringLiteral("<i>y</i>"));
        card->btOK->click();
    });
    ASSERT_TRUE(text.Edit());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Свойство \"Наименование\" должно иметь значение"));
    EXPECT_EQ(text.objName(), QStringLiteral("Баннер"));
    EXPECT_EQ(text.objText(), QStringLiteral("<i>y</i>"));
    onModal([](QDialog *d) { d->reject(); });
    EXPECT_FALSE(text.Edit());
    EXPECT_EQ(text.objName(), QStringLiteral("Баннер"));
}

// A card holding a text control of the attribute at (30, 40), 260 x 48, with the value "Старый".
struct BaseEditorCard {
    BaseEditorCard() : root(std::make_unique<qv::Panel>())
    {
        root->setBounds(0, 0, 400, 300);
        control = TZRComponent::Create<TZRTextControl>(root.get());
        control->setBounds(30, 40, 260, 48);
        control->SetValue(QStringLiteral("Старый"));
    }
    std::unique_ptr<qv::Panel> root;
    TZRTextControl *control = nullptr;
};

TEST_F(RichTextForms, BaseEditorHoldsTheControlAndGivesItBack)
{
    BaseEditorCard card;
    TZRTextControl *control = card.control;
    qv::Panel *root = card.root.get();
    {
        TfmBaseEditor editor(control, QStringLiteral("Заголовок"));
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Заголовок"));
        EXPECT_EQ(editor.width(), 260 + 16);
        EXPECT_EQ(editor.height(), 48 + 16 + TfmBaseEditor::ButtonPanelHeight);
        EXPECT_EQ(control->widget()->window(), &editor);
        EXPECT_EQ(control->boundsRect(), QRect(8, 8, 260, 48));
        saveShot(editor, QStringLiteral("richtext-baseeditor.png"));
    }
    EXPECT_EQ(control->parentControl(), root);
    EXPECT_EQ(control->boundsRect(), QRect(30, 40, 260, 48));
    // Also when the edit ends by an error.
    try {
        TfmBaseEditor editor(control, QString());
        throw std::runtime_error("failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(control->parentControl(), root);
    EXPECT_EQ(control->boundsRect(), QRect(30, 40, 260, 48));
}

TEST_F(RichTextForms, BaseFieldEditTakesTheValueForItselfAndItsSiblingsOnly)
{
    BaseEditorCard card;
    TZRTextControl *control = card.control;
    qv::Panel *root = card.root.get();
    QObject view;
    auto *field = new qv::TZRRVBaseAttrib(&view);
    auto *sibling = new qv::TZRRVBaseAttrib(&view);
    auto *other = new qv::TZRRVBaseAttrib(&view);
    field->setObjName(QStringLiteral("Article.Title"));
    sibling->setObjName(QStringLiteral("Article.Title"));
    other->setObjName(QStringLiteral("Article.Lead"));
    // Without a bound control nothing is edited.
    EXPECT_FALSE(field->Edit());
    field->BindControl(control);
    EXPECT_EQ(field->ValueText, QStringLiteral("Старый"));
    field->BindControl(root);
    EXPECT_EQ(field->BoundControl, nullptr);
    EXPECT_EQ(field->ValueText, QString());
    field->BindControl(control);

    onModal([](QDialog *d) {
        auto *editor = static_cast<TfmBaseEditor *>(d);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Заголовок"));
        auto *edit = editor->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("Новый"));
        editor->btOK->click();
    });
    ASSERT_TRUE(field->Edit());
    EXPECT_EQ(field->Value, QVariant(QStringLiteral("Новый")));
    EXPECT_TRUE(field->PendingValue);
    EXPECT_EQ(field->ValueText, QStringLiteral("Новый"));
    EXPECT_EQ(sibling->ValueText, QStringLiteral("Новый"));
    EXPECT_EQ(other->ValueText, QString());
    // The card control keeps its value until the content is saved, and is back in its place.
    EXPECT_EQ(control->GetValue(), QVariant(QStringLiteral("Старый")));
    EXPECT_EQ(control->parentControl(), root);
    EXPECT_EQ(control->boundsRect(), QRect(30, 40, 260, 48));

    field->PendingValue = false;
    onModal([](QDialog *d) {
        d->findChild<QLineEdit *>()->setText(QStringLiteral("Отменённый"));
        d->reject();
    });
    EXPECT_FALSE(field->Edit());
    EXPECT_FALSE(field->PendingValue);
    EXPECT_EQ(control->GetValue(), QVariant(QStringLiteral("Старый")));
    EXPECT_EQ(control->parentControl(), root);
}

TEST_F(RichTextForms, StartUpRegistersThePanelsAndShutdownRemovesThem)
{
    EXPECT_NE(qv::FindPanelControlClass(QStringLiteral("text")), nullptr);
    EXPECT_NE(qv::FindPanelControlClass(QStringLiteral("derived_attrib")), nullptr);
    EXPECT_TRUE(bool(qv::TRVFTopicControl::EditTopicHook));
    UnregisterRichTextPanels();
    EXPECT_EQ(qv::FindPanelControlClass(QStringLiteral("text")), nullptr);
    EXPECT_FALSE(bool(qv::TRVFTopicControl::EditTopicHook));
    EXPECT_FALSE(bool(qv::TZRRVAttributeControl::BaseAttribLookup));
    RegisterRichTextPanels();
}

TEST_F(RichTextForms, Screenshots)
{
    TfmRVFTextCard text;
    text.edName->setText(QStringLiteral("Счётчик посещений"));
    text.edText->SetText(QStringLiteral("<!-- счётчик -->\n<script src=\"/counter.js\"></script>\n<b>Спасибо!</b>"));
    saveShot(text, QStringLiteral("richtext-textcard.png"));

    TfmRVFTopicCard topic;
    topic.FillAliases(7);
    topic.lbDerived->item(1)->setCheckState(Qt::Checked);
    topic.edRang->setValue(2);
    topic.cbAlign->setCurrentIndex(0);
    topic.edWidth->setText(QStringLiteral("200"));
    saveShot(topic, QStringLiteral("richtext-topiccard.png"));

    TfmInsertAttrib derived(true);
    derived.SetGroupNames({QStringLiteral("Соавторы")});
    derived.Open(3);
    saveShot(derived, QStringLiteral("richtext-insertattrib-derived.png"));
    TfmInsertAttrib base(false);
    base.Open(3);
    saveShot(base, QStringLiteral("richtext-insertattrib-base.png"));
}

} // namespace
