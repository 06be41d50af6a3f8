// A card saved unchanged stores nothing new: every demo instance's card opened as the lists open it and
// closed with OK untouched, then (where the card has a rich text) its content editor opened with a double
// click, saved with Ctrl+S untouched and the card closed with OK. The instance's stored values, its links,
// its rich texts byte for byte and its number of versions stay as they were.

#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "platform/data/connection/command.h"
#include "platform/richview/rvedit.h"
#include "richtext/tfmqelrvxmledit.h"
#include "richtext_forms/tzrrvxmlcontrol.h"

#include "commandsweep.h"
#include "sweepfixture.h"
#include "watchdog.h"

#include <QAbstractButton>

#include <iostream>

namespace {

// Everything stored of an instance, one line a value: its row, its values of every kind (a picture or a
// file by its size and checksum), its links and its number of versions.
const char *const kStored = R"SQL(
with p as (select cast(:i as integer) as id)
select string_agg(line, E'\n' order by line) from (
  select 'instance ' || i.InstanceName || ' | ' || i.GeneratorStatus || ' | version ' || i.VersionNumber || ' | ' ||
         i.LastModified || ' ' || i.LastUser || ' | ' || coalesce(md5(i.DigitalSign), '') as line
    from MD_Instances i, p where i.IdInstance = p.id
  union all select 'string ' || IdBaseAttrib || ' ' || coalesce(AttribValue, '<null>') from MD_DStoreString, p where IdInstance = p.id
  union all select 'int ' || IdBaseAttrib || ' ' || coalesce(AttribValue::text, '<null>') from MD_DStoreInt, p where IdInstance = p.id
  union all select 'float ' || IdBaseAttrib || ' ' || coalesce(AttribValue::text, '<null>') from MD_DStoreFloat, p where IdInstance = p.id
  union all select 'date ' || IdBaseAttrib || ' ' || coalesce(AttribValue::text, '<null>') from MD_DStoreDate, p where IdInstance = p.id
  union all select 'bool ' || IdBaseAttrib || ' ' || coalesce(AttribValue::text, '<null>') from MD_DStoreBool, p where IdInstance = p.id
  union all select 'text ' || IdBaseAttrib || ' ' || coalesce(AttribValue, '<null>') from MD_DStoreText, p where IdInstance = p.id
  union all select 'rich ' || IdBaseAttrib || ' ' || coalesce(RvfText, '<null>') from MD_DStoreRvf, p where IdInstance = p.id
  union all select 'blob ' || IdBaseAttrib || ' ' || coalesce(DataSize::text, '<null>') || ' ' ||
                   coalesce(encode(Checksum, 'hex'), '') || ' ' || coalesce(FileName, '<null>')
              from MD_DStoreBlob, p where IdInstance = p.id
  union all select 'link ' || IdDerivedAttrib || ' ' || IdDerivedInstance from MD_DerivedAttrInstances, p where IdInstance = p.id
  union all select 'versions ' || count(*) from MD_InstanceVersions, p where IdInstance = p.id
) lines
)SQL";

// The exact text of the box that stands in for the content editor when an article has no text
// style; it is compared with the last collected box to tell that case from a real failure.
const QString kNoStyle = QStringLiteral("Должно быть указано хотя бы по одному стилю шрифта, параграфа и списка");

class UnchangedSave : public ProgramTest {
protected:
    // The values are bound as :i, and the query returns one text whose lines are sorted, so two
    // calls for an unchanged instance give equal strings whatever order the rows come back in.
    QString stored(int id) const { return DemoValue(*form->MainConn, QString::fromUtf8(kStored), {id}).toString(); }
    // Gives (id, base type, name) for each instance in ascending id order; it gives an empty list
    // when the command returns no recordset.
    QList<std::tuple<int, int, QString>> instances() const
    {
        qv::data::Command command;
        command.setConnection(form->MainConn);
        command.setCommandText(QStringLiteral("select i.IdInstance, i.IdBaseType, i.InstanceName from MD_Instances i "
                                              "order by i.IdInstance"));
        const std::vector<qv::data::Recordset> sets = command.execute();
        QList<std::tuple<int, int, QString>> out;
        if (sets.empty())
            return out;
        const qv::data::Recordset &rows = sets.front();
        for (int i = 0; i < rows.count(); ++i)
            out << std::tuple{rows.valueAt(i, 0).toInt(), rows.valueAt(i, 1).toInt(), rows.valueAt(i, 2).toString()};
        return out;
    }
    // The card as the lists open it, in a window of the area.
    TfrmInstanceCard *openCard(int id, int type)
    {
        // The card comes back through openedCard, which is read only after settle() has run the
        // events the opening posted.
        OpenInstanceCard(id, type, false, {}, form, &openedCard);
        settle();
        return openedCard;
    }
    // The card's button of that action (OK, Отмена) clicked: the card closes.
    void clickButtonOf(TfrmInstanceCard *card, QAction *action)
    {
        // Held as a QPointer because closing may delete the host window; a null pointer counts as
        // closed in the check below.
        QPointer<QWidget> host = card->HostWindow();
        QAbstractButton *button = nullptr;
        // The last visible button bound to the action is used; when none is visible, the action is
        // triggered directly so the closing path still runs.
        for (QObject *o : action->associatedObjects())
            if (auto *b = qobject_cast<QAbstractButton *>(o); b != nullptr && b->isVisible())
                button = b;
        if (button != nullptr)
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        else
            action->trigger();
        settle();
        EXPECT_TRUE(host.isNull() || !host->isVisible()) << "the card stays open";
    }
    void clickOk(TfrmInstanceCard *card) { clickButtonOf(card, card->aOk); }
};

TEST_F(UnchangedSave, ACardClosedWithOkUntouchedStoresNothingNew)
{
    const qvtest::Watchdog watchdog(400);
    const auto all = instances();
    // More than 20 instances are required, so an empty or partly loaded demo fails instead of
    // passing with nothing checked.
    ASSERT_GT(all.size(), 20);
    // Boxes shown during the sweep are collected rather than failing at once; setWhere tags each
    // one with the instance that was open, and all of them are reported after the loop.
    qvtest::CommandSweep answers(false);
    for (const auto &[id, type, name] : all) {
        SCOPED_TRACE(QStringLiteral("%1 «%2»").arg(id).arg(name).toStdString());
        answers.setWhere(QStringLiteral("%1 «%2»").arg(id).arg(name));
        const QString before = stored(id);
        // The versions line always exists, since count gives a row even at zero; the newline
        // before it shows that some line sorts ahead of it, as the instance's own line does, so a
        // dump holding only the count fails here.
        ASSERT_TRUE(before.contains(QStringLiteral("\nversions "))) << before.toStdString();
        TfrmInstanceCard *card = openCard(id, type);
        ASSERT_NE(card, nullptr);
        clickOk(card);
        // Compared as std::string so that a mismatch prints both full dumps.
        EXPECT_EQ(stored(id).toStdString(), before.toStdString());
    }
    for (const qvtest::CommandSweep::Box &box : std::as_const(answers.boxes))
        ADD_FAILURE() << "a box at " << box.where.toStdString() << ": " << box.text.toStdString();
}

TEST_F(UnchangedSave, AContentEditorSavedUntouchedStoresNothingNew)
{
    const qvtest::Watchdog watchdog(400);
    qvtest::CommandSweep answers(false);
    // Both counters are printed at the end; editors must reach 2 below.
    int editors = 0;
    int withoutStyle = 0;
    for (const auto &[id, type, name] : instances()) {
        SCOPED_TRACE(QStringLiteral("%1 «%2»").arg(id).arg(name).toStdString());
        answers.setWhere(QStringLiteral("%1 «%2»").arg(id).arg(name));
        const QString before = stored(id);
        TfrmInstanceCard *card = openCard(id, type);
        ASSERT_NE(card, nullptr);
        QList<TZRRVXMLControl *> texts;
        for (TZRBaseControl *control : std::as_const(card->Controls))
            if (auto *text = dynamic_cast<TZRRVXMLControl *>(control))
                texts << text;
        // A card with no rich text is closed with Отмена and not compared here; the first test
        // already covers OK on every card.
        if (texts.isEmpty()) {
            clickButtonOf(card, card->aCancel);
            continue;
        }
        for (TZRRVXMLControl *text : texts) {
            // A text without a visible view cannot take the double click, so it is skipped.
            if (text->View() == nullptr || !text->View()->isVisible())
                continue;
            bool saved = false;
            // The handler is set before the double click that opens the editor; if no editor comes
            // up, saved stays false and the check below fails.
            qvtest::whenModalShown([&](QWidget *modal) {
                auto *editor = qobject_cast<TfmQELRVXMLEdit *>(modal);
                if (editor == nullptr) {
                    ADD_FAILURE() << "not the content editor: " << modal->metaObject()->className();
                    modal->close();
                    return;
                }
                // The editor must be the active window, or the Ctrl+S shortcut does not reach its
                // editing widget.
                editor->activateWindow();
                QApplication::setActiveWindow(editor);
                EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
                settle();
                QTest::keyClick(editor->Editor(), Qt::Key_S, Qt::ControlModifier);
                settle();
                // After an untouched save the document must read as unmodified; a still modified
                // document means Ctrl+S saved nothing.
                saved = !editor->Editor()->document()->isModified();
                editor->close();
            });
            // Lets the code after the click see whether exactly one new box came up, and which
            // one.
            const int boxesBefore = answers.boxes.size();
            QTest::mouseDClick(text->View()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            settle();
            // An article with no text style linked has nothing to show its text in: the editor does not
            // open and says so.
            if (answers.boxes.size() == boxesBefore + 1 && answers.boxes.last().text == kNoStyle) {
                // The expected box is dropped from the collection so it is not reported as a
                // failure at the end.
                answers.boxes.removeLast();
                ++withoutStyle;
                continue;
            }
            EXPECT_TRUE(saved);
            ++editors;
        }
        // The card is closed with OK only after every one of its editors has been handled, and
        // then its stored values are compared.
        clickOk(card);
        EXPECT_EQ(stored(id).toStdString(), before.toStdString());
    }
    std::cout << "content editors saved: " << editors << ", texts without a style: " << withoutStyle << std::endl;
    // At least two editors must really save, so the sweep cannot pass when every text lacks a
    // style.
    EXPECT_GE(editors, 2);
    for (const qvtest::CommandSweep::Box &box : std::as_const(answers.boxes))
        ADD_FAILURE() << "a box at " << box.where.toStdString() << ": " << box.text.toStdString();
}

} // namespace
