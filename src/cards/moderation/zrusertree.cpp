/*
 * Sets up the user editor. It has three vocabularies (activity, region and social status, tags 12
 * to 14) and the users (tag usersTag, 4 by default). Three of the users' ".id" fields show
 * vocabulary titles through lookups. The grid has one users level sorted by last name, with a card
 * view of names and email. The detail page edits every field, and its three lookup combos have
 * buttons that open the vocabulary editor. GetMemberName strips ".id" so those fields go out under
 * the bare name, and EditVocabularyOf maps button tags 1 to 3 onto the GetDataSet indexes.
 */
#include "cards/moderation/zrusertree.h"

#include "cards/moderation/zrvoctree.h"
#include "cards/moderation/zrxmlrpcframeparts.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridlevels.h"

#include <QPushButton>

using qv::data::FieldType;

TfrmZRUserTree::TfrmZRUserTree(QWidget *parent, int usersTag) : TfrmZRXMLBaseTree(parent)
{
    // Each vocabulary gets a hidden integer code and a title that is marked required.
    const struct {
        TArrayDataSet *ds;
        const char *name;
        int tag;
    } vocabularies[] = {{&Activity, "activity", 12}, {&Region, "region", 13}, {&Social, "social", 14}};
    for (const auto &v : vocabularies) {
        XmlRpcSetupDataSet(*v.ds, QString::fromLatin1(v.name), v.tag);
        XmlRpcAddField(*v.ds, QStringLiteral("id"), FieldType::Integer, 0, tr("Код"), false, false);
        XmlRpcAddField(*v.ds, QStringLiteral("title"), FieldType::String, 8000, tr("Наименование"))->setRequired(true);
    }
    XmlRpcSetupDataSet(Users, QStringLiteral("Users"), usersTag);
    XmlRpcAddField(Users, QStringLiteral("id"), FieldType::Integer);
    XmlRpcAddField(Users, QStringLiteral("first_name"), FieldType::String, 5000, tr("Имя"));
    XmlRpcAddField(Users, QStringLiteral("second_name"), FieldType::String, 5000, tr("Отчество"));
    XmlRpcAddField(Users, QStringLiteral("last_name"), FieldType::String, 5000, tr("Фамилия"));
    XmlRpcAddField(Users, QStringLiteral("email"), FieldType::String, 5000, tr("Email"));
    XmlRpcAddField(Users, QStringLiteral("social_status.id"), FieldType::Integer, 0, tr("Социальный статус"), false, false);
    XmlRpcAddField(Users, QStringLiteral("activity_scope.id"), FieldType::Integer, 0, tr("Область деятельности"), false, false);
    XmlRpcAddField(Users, QStringLiteral("region.id"), FieldType::Integer, 0, tr("Регион"), false, false);
    XmlRpcAddField(Users, QStringLiteral("address"), FieldType::String, 8000, tr("Адрес"));
    XmlRpcAddField(Users, QStringLiteral("registered"), FieldType::Boolean, 0, tr("Зарегистрирован"));
    XmlRpcAddField(Users, QStringLiteral("work_place"), FieldType::String, 8000, tr("Место работы"));
    XmlRpcAddField(Users, QStringLiteral("position"), FieldType::String, 8000, tr("Должность"));
    XmlRpcAddField(Users, QStringLiteral("bith_date"), FieldType::String, 8000, tr("Дата рождения"));
    XmlRpcAddField(Users, QStringLiteral("reg_date"), FieldType::DateTime, 0, tr("Дата регистрации"));
    XmlRpcAddField(Users, QStringLiteral("banned"), FieldType::Boolean, 0, tr("Заблокирован"));
    XmlRpcAddLookup(Users, QStringLiteral("activity_name"), tr("Область деятельности"), &Activity,
                    QStringLiteral("activity_scope.id"), QStringLiteral("id"), QStringLiteral("title"));
    XmlRpcAddLookup(Users, QStringLiteral("region_name"), tr("Регион"), &Region, QStringLiteral("region.id"),
                    QStringLiteral("id"), QStringLiteral("title"));
    XmlRpcAddLookup(Users, QStringLiteral("social_name"), tr("Социальный статус"), &Social,
                    QStringLiteral("social_status.id"), QStringLiteral("id"), QStringLiteral("title"));

    qv::grid::DBGrid *view = AddLevel(&Users);
    Grid->setLevelCaption(0, tr("Пользователи"));
    view->clearColumns();
    for (const char *name : {"last_name", "first_name", "second_name", "email", "registered", "reg_date", "banned",
                             "bith_date", "social_name", "activity_name", "work_place", "position", "region_name",
                             "address"})
        view->createColumn(QString::fromLatin1(name));
    // The first column, last name, is sorted ascending.
    view->columns().first()->setSorted(qv::grid::SortOrder::Ascending);
    Grid->setCardViewAvailable(0, {QStringLiteral("first_name"), QStringLiteral("second_name"),
                                   QStringLiteral("last_name"), QStringLiteral("email")});

    auto *page = new QWidget;
    TZRXmlRpcPageBuilder b(page, DataSourceOf(&Users));
    b.Edit(tr("Фамилия"), QStringLiteral("last_name"));
    b.Edit(tr("Имя"), QStringLiteral("first_name"));
    b.Edit(tr("Отчество"), QStringLiteral("second_name"));
    b.Edit(tr("Email"), QStringLiteral("email"));
    // The tags here (1 activity, 2 region, 3 social) are both the EditButtons slots and the
    // GetDataSet indexes of the vocabularies, which is how EditVocabularyOf finds the list. They
    // are not the data set tags 12 to 14.
    const struct {
        const char *caption;
        const char *field;
        TArrayDataSet *list;
        int tag;
    } combos[] = {{QT_TR_NOOP("Социальный статус"), "social_status.id", &Social, 3},
                  {QT_TR_NOOP("Область деятельности"), "activity_scope.id", &Activity, 1},
                  {QT_TR_NOOP("Регион"), "region.id", &Region, 2}};
    for (const auto &c : combos) {
        // Each combo gets a data source of its own over its vocabulary.
        auto *listSource = new qv::data::DataSource(this, c.list);
        QWidget *button = nullptr;
        b.Lookup(tr(c.caption), QString::fromLatin1(c.field), listSource, &button);
        EditButtons[c.tag] = static_cast<QPushButton *>(button);
        // The tag is copied to a local so the lambda captures the number itself rather than the
        // loop's element.
        const int tag = c.tag;
        connect(EditButtons[c.tag], &QPushButton::clicked, this, [this, tag] { EditVocabularyOf(tag); });
    }
    b.Edit(tr("Адрес"), QStringLiteral("address"));
    b.Edit(tr("Место работы"), QStringLiteral("work_place"));
    b.Edit(tr("Должнсть"), QStringLiteral("position"));
    b.DateTime(tr("Дата регистрации"), QStringLiteral("reg_date"), true);
    b.DateTime(tr("Дата рождения"), QStringLiteral("bith_date"), false);
    b.Check(tr("Зарегистрирован"), QStringLiteral("registered"));
    b.Check(tr("Заблокирован"), QStringLiteral("banned"));
    AddPage(usersTag, page, tr("Пользователь"));
    Init();
}

TfrmZRUserTree::~TfrmZRUserTree() = default;

// Index 0 is the users, and 1 to 3 are activity, region and social in button-tag order. Any other
// index, negative or 4 and up, gives null.
TArrayDataSet *TfrmZRUserTree::GetDataSet(int index) const
{
    TArrayDataSet *const sets[] = {const_cast<TArrayDataSet *>(&Users), const_cast<TArrayDataSet *>(&Activity),
                                   const_cast<TArrayDataSet *>(&Region), const_cast<TArrayDataSet *>(&Social)};
    return index >= 0 && index < 4 ? sets[index] : nullptr;
}

// The vocabularies are loaded before the users, since they are the lists the user lookups read
// their titles from.
void TfrmZRUserTree::LoadTopLevel()
{
    TfrmZRXMLBaseTree::LoadTopLevel();
    LoadRows(&Activity, QString(), 0);
    LoadRows(&Region, QString(), 0);
    LoadRows(&Social, QString(), 0);
    LoadRows(&Users, QString(), 0);
}

// Strips a trailing ".id", so "region.id" becomes "region". The size check keeps a name that is
// exactly ".id" whole, and names without the suffix, such as "email", pass unchanged.
QString TfrmZRUserTree::GetMemberName(const qv::data::Field &field)
{
    const QString name = field.fieldName();
    if (name.size() > 3 && name.endsWith(QStringLiteral(".id")))
        return name.left(name.size() - 3);
    return name;
}

// For a tag outside 1 to 3 it returns false and does nothing. Otherwise it calls OnEditVocabulary
// when that is set, or else the modal editor, and calls NotifyChanged only when the editor reports
// success; the editor's answer is returned. Entry 0 of the captions is never read, because the tag
// is checked first, so tags can index the array directly.
bool TfrmZRUserTree::EditVocabularyOf(int tag)
{
    static const char *const captions[] = {"", QT_TR_NOOP("Области деятельности"), QT_TR_NOOP("Регионы"), QT_TR_NOOP("Социальные статусы")};
    TArrayDataSet *ds = tag >= 1 && tag <= 3 ? GetDataSet(tag) : nullptr;
    if (!ds)
        return false;
    const QString caption = tr(captions[tag]);
    const bool ok = OnEditVocabulary ? OnEditVocabulary(ds, caption) : EditVocabulary(ds, caption, this);
    if (ok)
        NotifyChanged();
    return ok;
}
