/*
 * Sets up the shared fixture for the card tests. SetUp clears the control registry and fills it
 * with the test's own controls, then builds a data module and installs handlers that record each
 * message box and choice question and answer them from queues. TearDown puts back the previous
 * handlers and services and clears the registry again. The helpers build form texts for layouts
 * and store them in the database.
 */
#include "instancecardtest.h"

#include "cards/framework/cardslibrary.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "platform/controls/registercontrols.h"

void InstanceCardTest::SetUp()
{
    PellionTest::SetUp();
    qv::registerControlClasses();
    RegisterCardsLibrary();
    // Clearing drops every registration left from earlier, so each test sees only the controls
    // below plus any a derived fixture adds after calling this SetUp.
    zrobj::ControlClasses().Clear();
    zrobj::RegisterAttributeControl(TTestTextControl::staticMetaObject, zrobj::CardFactory<TTestTextControl>(),
                                    {btFloat, btDate, btBool, btInt, btText, btString}, 100);
    zrobj::RegisterAttributeControl(TTestBinaryControl::staticMetaObject, zrobj::CardFactory<TTestBinaryControl>(),
                                    {btBlob}, 101);
    zrobj::RegisterAttributeControl(TCardTestRichText::staticMetaObject, zrobj::CardFactory<TCardTestRichText>(),
                                    {btText}, 102);
    zrobj::RegisterDerivedControl(TCardTestSingleLink::staticMetaObject, zrobj::CardFactory<TCardTestSingleLink>(), 103);
    zrobj::RegisterDerivedControl(TCardTestGrid::staticMetaObject, zrobj::CardFactory<TCardTestGrid>(), 104);

    data = std::make_unique<Tdm>(m_admin);
    // Every box is recorded. Boxes that are not questions return 0; YesNo and YesNoCancel boxes
    // take the next queued answer, or mrNo when the queue is empty.
    m_pellionHandler = SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &) {
        cardBoxes.push_back({kind, text});
        if (kind != MessageBoxKind::YesNo && kind != MessageBoxKind::YesNoCancel)
            return 0;
        return answers.isEmpty() ? int(mrNo) : answers.takeFirst();
    });
    // Records the text and buttons of each choice question and answers with the next queued
    // answer, or mrCancel when the queue is empty.
    m_previousChoice = SetChoiceHandler([this](const QString &text, const QString &, TChoiceButtons buttons) {
        choices.append({text, buttons});
        return choiceAnswers.isEmpty() ? int(mrCancel) : choiceAnswers.takeFirst();
    });
    // The current services are kept and replaced with a default-constructed set for the test;
    // TearDown restores them.
    savedServices = NeighbourServices();
    NeighbourServices() = TNeighbourServices{};
}

// Restores what SetUp changed in reverse order, releasing the data module before the registry is
// cleared and the base teardown runs.
void InstanceCardTest::TearDown()
{
    NeighbourServices() = savedServices;
    SetChoiceHandler(m_previousChoice);
    SetMessageBoxHandler(m_pellionHandler);
    data.reset();
    zrobj::ControlClasses().Clear();
    PellionTest::TearDown();
}

void InstanceCardTest::storeLayout(int type, const QString &card, const QString &preview, int width, int height)
{
    // An upsert keyed on IdBaseType, so storing a layout again for the same type replaces it. An
    // empty preview text is stored as NULL.
    sql("insert into APP_InstanceCards (IdBaseType, FormWidth, FormHeight, CardControls, PreviewCardControls) "
        "values (:t, :w, :h, :c, :p) on conflict (IdBaseType) do update set FormWidth = excluded.FormWidth, "
        "FormHeight = excluded.FormHeight, CardControls = excluded.CardControls, "
        "PreviewCardControls = excluded.PreviewCardControls",
        {type, width, height, card, preview.isEmpty() ? QVariant() : QVariant(preview)});
    // Drops the data module's cached copies so a card opened afterwards reads the rows just
    // stored.
    data->DropCaches();
}

QString InstanceCardTest::layoutText(const QString &objects)
{
    return QStringLiteral("object pRoot: TPanel\n  Left = 0\n  Top = 0\n  Width = 520\n  Height = 360\n") + objects +
           QStringLiteral("end\n");
}

QString InstanceCardTest::controlBlock(const QString &name, const QString &cls, const QString &alias, int top,
                                       int height)
{
    // The first arg call fills %1 and %2, then each later call fills the next placeholder. For
    // example, ("zrTitle", "TTestTextControl", aTitle, 8) gives Top = 8 and the default Height =
    // 40.
    return QStringLiteral("  object %1: %2\n    Left = 8\n    Top = %3\n    Width = 480\n    Height = %4\n"
                          "    AttribAlias = '%5'\n  end\n")
        .arg(name, cls)
        .arg(top)
        .arg(height)
        .arg(alias);
}

// Returns the texts in the order the boxes were shown and clears the list, so the next call
// returns only boxes shown since.
QStringList InstanceCardTest::takeBoxes()
{
    QStringList texts;
    for (const CardBox &b : cardBoxes)
        texts << b.text;
    cardBoxes.clear();
    return texts;
}
