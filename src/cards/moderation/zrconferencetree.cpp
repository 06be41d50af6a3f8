/*
 * Builds a two-level frame of conferences and their questions, plus a Users set that is listed but
 * not shown as a level. The constructor declares each set's fields, adds both grid levels with
 * card views, and ties master-record changes to loading the focused conference's questions. It
 * then builds one edit page per level and calls Init. LoadTopLevel fetches all conferences and
 * then the questions of the current one. Loaded user rows go through XmlRpcSetFullName and
 * question rows through XmlRpcVotesLoaded, while a question's votes_correction is sent as computed
 * by XmlRpcVotesToSend.
 */
#include "cards/moderation/zrconferencetree.h"

#include "cards/moderation/zrtopictree.h"
#include "cards/moderation/zrxmlrpcframeparts.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/gridlevels.h"

#include <QTabWidget>

using qv::data::FieldType;

TfrmZRConferenceTree::TfrmZRConferenceTree(QWidget *parent) : TfrmZRXMLBaseTree(parent)
{
    // Tag 5 here and tag 6 for Quest match the tags the two pages are added under below.
    XmlRpcSetupDataSet(Conf, QStringLiteral("Conf"), 5);
    XmlRpcAddField(Conf, QStringLiteral("id"), FieldType::Integer);
    XmlRpcAddField(Conf, QStringLiteral("title"), FieldType::String, 8000, tr("Название"));
    XmlRpcAddField(Conf, QStringLiteral("body"), FieldType::String, 8000, tr("Текст"));
    XmlRpcAddField(Conf, QStringLiteral("published"), FieldType::Boolean, 0, tr("Опубликована"));
    XmlRpcAddField(Conf, QStringLiteral("closed"), FieldType::Boolean, 0, tr("Закрыта"));
    XmlRpcAddField(Conf, QStringLiteral("close_date"), FieldType::DateTime, 0, tr("Дата закрытия"));
    XmlRpcAddField(Conf, QStringLiteral("mnemo"), FieldType::String, 8000, tr("Псевдоним"));

    XmlRpcSetupDataSet(Quest, QStringLiteral("Quest"), 6);
    XmlRpcAddField(Quest, QStringLiteral("id"), FieldType::Integer);
    // conference is the field LoadRows filters questions by in loadFocusedQuestions.
    XmlRpcAddField(Quest, QStringLiteral("conference"), FieldType::Integer, 0, tr("Конференция"), false, false);
    XmlRpcAddField(Quest, QStringLiteral("title"), FieldType::String, 8000, tr("Заголовок"));
    XmlRpcAddField(Quest, QStringLiteral("name"), FieldType::String, 8000, tr("Наименование"));
    XmlRpcAddField(Quest, QStringLiteral("email"), FieldType::String, 8000, tr("Email"));
    XmlRpcAddField(Quest, QStringLiteral("body"), FieldType::String, 8000, tr("Содержание вопроса"));
    XmlRpcAddField(Quest, QStringLiteral("published"), FieldType::Boolean, 0, tr("Опубликован"));
    XmlRpcAddField(Quest, QStringLiteral("votes"), FieldType::Integer, 0, tr("Голосов"), true);
    XmlRpcAddField(Quest, QStringLiteral("votes_correction"), FieldType::Integer, 0, tr("Результат голосов"));

    // Users gets its fields from the shared moderation helper.
    XmlRpcSetupModerationUsers(Users);

    AddLevel(&Conf);
    AddLevel(&Quest);
    Grid->setLevelCaption(0, tr("Конференции"));
    Grid->setLevelCaption(1, tr("Вопросы"));
    // Both levels can also be shown as cards.
    Grid->setCardViewAvailable(0);
    Grid->setCardViewAvailable(1);
    // Focusing a conference (in the table or its card) loads its questions, once per conference.
    connect(Grid, &qv::grid::GridLevels::masterRecordChanged, this, [this](int level) {
        // Skipped while BusyCount is nonzero, so record changes caused by the frame's own loading
        // or sending start no load.
        if (level == 0 && BusyCount == 0)
            loadFocusedQuestions();
    });

    auto *confPage = new QWidget;
    {
        // Each builder binds its editors to the data source of one set; the block limits the
        // builder to filling its own page.
        TZRXmlRpcPageBuilder b(confPage, DataSourceOf(&Conf));
        b.Edit(tr("Название"), QStringLiteral("title"));
        b.DateTime(tr("Дата закрытия"), QStringLiteral("close_date"), true);
        b.Memo(tr("Текст"), QStringLiteral("body"));
        b.Edit(tr("Псевдоним"), QStringLiteral("mnemo"));
        b.Check(tr("Опубликована"), QStringLiteral("published"));
        b.Check(tr("Закрыта"), QStringLiteral("closed"));
    }
    auto *questPage = new QWidget;
    {
        TZRXmlRpcPageBuilder b(questPage, DataSourceOf(&Quest));
        b.Edit(tr("Email"), QStringLiteral("email"));
        b.Text(tr("Голосов"), QStringLiteral("votes"));
        b.Edit(tr("Результ. голосов"), QStringLiteral("votes_correction"));
        b.Edit(tr("Название"), QStringLiteral("name"));
        b.Edit(tr("Описание"), QStringLiteral("title"));
        b.Memo(tr("Текст"), QStringLiteral("body"));
        b.Check(tr("Опубликовано"), QStringLiteral("published"));
    }
    // Tags 5 and 6 tie each page to Conf and Quest respectively.
    AddPage(5, confPage, tr("Конференция"));
    AddPage(6, questPage, tr("Вопрос"));
    Init();
}

TfrmZRConferenceTree::~TfrmZRConferenceTree() = default;

TArrayDataSet *TfrmZRConferenceTree::GetDataSet(int index) const
{
    // Order: 0 Conf, 1 Quest, 2 Users; an index such as -1 or 3 gives nullptr.
    TArrayDataSet *const sets[] = {const_cast<TArrayDataSet *>(&Conf), const_cast<TArrayDataSet *>(&Quest),
                                   const_cast<TArrayDataSet *>(&Users)};
    return index >= 0 && index < 3 ? sets[index] : nullptr;
}

void TfrmZRConferenceTree::LoadTopLevel()
{
    TfrmZRXMLBaseTree::LoadTopLevel();
    // An empty field and 0 load all conferences; the questions then follow for whichever
    // conference is current.
    LoadRows(&Conf, QString(), 0);
    loadFocusedQuestions();
}

void TfrmZRConferenceTree::loadFocusedQuestions()
{
    // Needs a current conference and an active Quest; otherwise nothing loads.
    if (!Conf.active() || Conf.recordCount() == 0 || !Quest.active())
        return;
    const QVariant id = Conf.fieldByName(u"id")->value();
    // A conference without a positive id has no questions to fetch.
    if (!id.isNull() && id.toLongLong() > 0)
        LoadRows(&Quest, QStringLiteral("conference"), id);
}

void TfrmZRConferenceTree::RowLoaded(TArrayDataSet *dataSet, TVariantArray &row)
{
    if (dataSet == &Users)
        XmlRpcSetFullName(Users, row);
    else if (dataSet == &Quest)
        XmlRpcVotesLoaded(Quest, row);
}

QVariant TfrmZRConferenceTree::GetFieldValue(const TArrayDataSet *dataSet, const TVariantArray &values,
                                             const qv::data::Field &field)
{
    // Only a question's votes_correction is replaced; every other field goes through the base.
    if (dataSet == &Quest && field.fieldName() == QStringLiteral("votes_correction"))
        return XmlRpcVotesToSend(Quest, values);
    return TfrmZRXMLBaseTree::GetFieldValue(dataSet, values, field);
}
