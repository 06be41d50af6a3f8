/*
 * Sets up the message moderation frame. The users become the lookup list that gives each message
 * its author's full name. The messages data set (named "Topics", tag 8) holds the date, text, and
 * the titles of the topic and section. Messages are tied to their topic by "topic.id", and the
 * detail page shows the date, text and author name.
 */
#include "cards/moderation/zrmessagetree.h"

#include "cards/moderation/zrtopictree.h"
#include "cards/moderation/zrxmlrpcframeparts.h"
#include "platform/data/datasets/field.h"

using qv::data::FieldType;

TfrmZRMessageTree::TfrmZRMessageTree(QWidget *parent) : TfrmBaseModerateTree(parent)
{
    XmlRpcSetupModerationUsers(Lookups);
    XmlRpcSetupDataSet(Topics, QStringLiteral("Topics"), 8);
    XmlRpcAddField(Topics, QStringLiteral("id"), FieldType::Integer);
    XmlRpcAddField(Topics, QStringLiteral("published"), FieldType::Boolean, 0, tr("Опубликовано"));
    XmlRpcAddField(Topics, QStringLiteral("date"), FieldType::DateTime, 0, tr("Дата"));
    XmlRpcAddField(Topics, QStringLiteral("topic.id"), FieldType::Integer, 0, QString(), false, false);
    XmlRpcAddField(Topics, QStringLiteral("body"), FieldType::String, 8000, tr("Текст"));
    // The author's name comes from matching the message's "user" value against the users' "id" and
    // showing that row's "full_name".
    XmlRpcAddLookup(Topics, QStringLiteral("full_name"), tr("Пользователь"), &Lookups, QStringLiteral("user"),
                    QStringLiteral("id"), QStringLiteral("full_name"));
    XmlRpcAddField(Topics, QStringLiteral("user"), FieldType::Integer, 0, QString(), false, false);
    XmlRpcAddField(Topics, QStringLiteral("topic.title"), FieldType::String, 8000, tr("Тема"), true);
    XmlRpcAddField(Topics, QStringLiteral("topic.section.title"), FieldType::String, 8000, tr("Форум"), true);
    // The reference is the hidden "topic.id" field added above, not a shown column.
    ReferenceField = QStringLiteral("topic.id");
    FinishSetup([this](QWidget *page) {
        TZRXmlRpcPageBuilder b(page, DataSourceOf(&Topics));
        b.DateTime(tr("Дата"), QStringLiteral("date"), true);
        b.Memo(tr("Текст"), QStringLiteral("body"));
        b.Text(tr("Пользователь"), QStringLiteral("full_name"));
    });
}
