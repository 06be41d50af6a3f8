/*
 * Holds the users lookup setup shared by the topic and message frames, and sets up the topic
 * moderation frame. Topics (tag 7) carry the section, date, title, lead and text. Each topic takes
 * its author name from the users by "user" and is tied to its section by "section.id".
 */
#include "cards/moderation/zrtopictree.h"

#include "cards/moderation/zrxmlrpcframeparts.h"
#include "platform/data/datasets/field.h"

#include <QCoreApplication>

using qv::data::FieldType;

// Builds the users list with tag 4. It has an integer id, four strings of length 5000 for the
// names and email, and a composed full name. Being a free function with no tr(), it translates the
// full-name caption in the context of TfrmBaseModerateTree.
void XmlRpcSetupModerationUsers(TArrayDataSet &users)
{
    XmlRpcSetupDataSet(users, QStringLiteral("Users"), 4);
    XmlRpcAddField(users, QStringLiteral("id"), FieldType::Integer);
    for (const char *name : {"first_name", "last_name", "second_name", "email"})
        XmlRpcAddField(users, QString::fromLatin1(name), FieldType::String, 5000);
    XmlRpcAddField(users, QStringLiteral("full_name"), FieldType::String, 8000,
                   QCoreApplication::translate("TfrmBaseModerateTree", "Имя пользователя"));
}

TfrmZRTopicTree::TfrmZRTopicTree(QWidget *parent) : TfrmBaseModerateTree(parent)
{
    XmlRpcSetupModerationUsers(Lookups);
    XmlRpcSetupDataSet(Topics, QStringLiteral("Topics"), 7);
    XmlRpcAddField(Topics, QStringLiteral("id"), FieldType::Integer);
    XmlRpcAddField(Topics, QStringLiteral("published"), FieldType::Boolean, 0, tr("Опубликовано"));
    XmlRpcAddField(Topics, QStringLiteral("section.id"), FieldType::Integer, 0, QString(), false, false);
    XmlRpcAddField(Topics, QStringLiteral("date"), FieldType::DateTime, 0, tr("Дата"));
    XmlRpcAddField(Topics, QStringLiteral("title"), FieldType::String, 8000, tr("Название"));
    XmlRpcAddField(Topics, QStringLiteral("lead"), FieldType::String, 8000, tr("Описание"));
    XmlRpcAddField(Topics, QStringLiteral("body"), FieldType::String, 8000, tr("Текст"));
    XmlRpcAddField(Topics, QStringLiteral("user"), FieldType::Integer, 0, QString(), false, false);
    // The name shown comes from matching the topic's "user" against the users' "id" and showing
    // "full_name".
    XmlRpcAddLookup(Topics, QStringLiteral("full_name"), tr("Пользователь"), &Lookups, QStringLiteral("user"),
                    QStringLiteral("id"), QStringLiteral("full_name"));
    XmlRpcAddField(Topics, QStringLiteral("section.title"), FieldType::String, 8000, tr("Форум"), true);
    // Topics reference their section through the hidden "section.id" field.
    ReferenceField = QStringLiteral("section.id");
    FinishSetup([this](QWidget *page) {
        TZRXmlRpcPageBuilder b(page, DataSourceOf(&Topics));
        b.Edit(tr("Название"), QStringLiteral("title"));
        b.Edit(tr("Описание"), QStringLiteral("lead"));
        b.Memo(tr("Текст"), QStringLiteral("body"));
        b.DateTime(tr("Дата"), QStringLiteral("date"), true);
        b.Text(tr("Пользователь"), QStringLiteral("full_name"));
    });
}
