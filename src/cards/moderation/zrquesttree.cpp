/*
 * Sets up the question moderation frame. The conferences (data set "Sections", tag 5) are a lookup
 * list that gives each question its conference title. The questions (data set "Topics", tag 9)
 * carry the description, text, author name, email and votes. The vote count is read-only, while a
 * separate correction field is edited. RowLoaded and GetFieldValue hand these two fields to shared
 * votes helpers: the first when a row arrives, the second when the correction value is asked for.
 */
#include "cards/moderation/zrquesttree.h"

#include "cards/moderation/zrxmlrpcframeparts.h"
#include "platform/data/datasets/field.h"

using qv::data::FieldType;

TfrmZRQuestTree::TfrmZRQuestTree(QWidget *parent) : TfrmBaseModerateTree(parent)
{
    XmlRpcSetupDataSet(Lookups, QStringLiteral("Sections"), 5);
    XmlRpcAddField(Lookups, QStringLiteral("id"), FieldType::Integer);
    XmlRpcAddField(Lookups, QStringLiteral("title"), FieldType::String, 8000, tr("Наименование"));
    // The conferences are a list to look names up in, never edited here.
    Lookups.setCachedUpdates(false);
    XmlRpcSetupDataSet(Topics, QStringLiteral("Topics"), 9);
    XmlRpcAddField(Topics, QStringLiteral("id"), FieldType::Integer);
    XmlRpcAddField(Topics, QStringLiteral("published"), FieldType::Boolean, 0, tr("Опубликовано"));
    XmlRpcAddField(Topics, QStringLiteral("title"), FieldType::String, 8000, tr("Описание"));
    XmlRpcAddField(Topics, QStringLiteral("body"), FieldType::String, 8000, tr("Текст"));
    XmlRpcAddField(Topics, QStringLiteral("conference"), FieldType::Integer, 0, tr("Конференция"), false, false);
    XmlRpcAddField(Topics, QStringLiteral("name"), FieldType::String, 8000, tr("Название"));
    XmlRpcAddField(Topics, QStringLiteral("email"), FieldType::String, 8000, tr("Email"));
    XmlRpcAddField(Topics, QStringLiteral("votes"), FieldType::Integer, 0, tr("Голосов"), true);
    XmlRpcAddField(Topics, QStringLiteral("votes_correction"), FieldType::Integer, 0, tr("Результат голосов"));
    // The conference title comes from matching the question's "conference" against the
    // conferences' "id" and showing that row's "title".
    XmlRpcAddLookup(Topics, QStringLiteral("section_title"), tr("Конференция"), &Lookups, QStringLiteral("conference"),
                    QStringLiteral("id"), QStringLiteral("title"));
    FinishSetup([this](QWidget *page) {
        TZRXmlRpcPageBuilder b(page, DataSourceOf(&Topics));
        b.Edit(tr("Название"), QStringLiteral("name"));
        b.Edit(tr("Описание"), QStringLiteral("title"));
        b.Memo(tr("Текст"), QStringLiteral("body"));
        b.Text(tr("Голосов"), QStringLiteral("votes"));
        b.Edit(tr("Email"), QStringLiteral("email"));
        b.Edit(tr("Результат голосов"), QStringLiteral("votes_correction"));
    });
}

// Only question rows go through the votes helper; conference rows are left untouched.
void TfrmZRQuestTree::RowLoaded(TArrayDataSet *dataSet, TVariantArray &row)
{
    if (dataSet == &Topics)
        XmlRpcVotesLoaded(Topics, row);
}

QVariant TfrmZRQuestTree::GetFieldValue(const TArrayDataSet *dataSet, const TVariantArray &values,
                                        const qv::data::Field &field)
{
    // Only the correction of a question is replaced, by what the votes helper computes from the
    // row. Every other field, and every field of the conferences, keeps the base value.
    if (dataSet == &Topics && field.fieldName() == QStringLiteral("votes_correction"))
        return XmlRpcVotesToSend(Topics, values);
    return TfrmBaseModerateTree::GetFieldValue(dataSet, values, field);
}
