// The query grid control of related attributes on the instance card: its columns from FieldsInfo, the
// rows of its query, the links it counts, the row rules, the master's row feeding a detail, the pick
// lists and the linked instances it creates when the card saves.

#include "instancecardtest.h"

#include "cards/related/tzrderivedquerycontrol.h"
#include "cards/related/zrqrctrl.h"
#include "cards/scripting/zrscript.h"
#include "platform/component/formtextwriter.h"
#include "platform/controls/panel.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/gridframe/tfrmgrid.h"
#include "shell/datamodule/defaultconnection.h"

#include "qvtest.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLocale>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Fixture for the query control tests, built on InstanceCardTest. Each test registers the derived
// query control and the Pascal script engine. For the length of the test, the global
// DefaultConnection is pointed at the fixture's m_admin connection and then put back afterwards.
class QueryControl : public InstanceCardTest {
protected:
    // The base SetUp runs first. The previous DefaultConnection is saved before it is overwritten,
    // so that TearDown can restore exactly what was there before.
    void SetUp() override
    {
        InstanceCardTest::SetUp();
        // This runs before any layout is opened, because every layout these tests store names
        // TZRDerivedQueryControl.
        RegisterDerivedQueryControl();
        // The Pascal script engine is needed by the tests that set a ChangeHandler or build a
        // TZRPascalScript on the card.
        RegisterPascalScript();
        m_previousConnection = DefaultConnection;
        // From here on, code that reaches for DefaultConnection gets the fixture's m_admin.
        // Without the restore in TearDown, the pointer would outlive this fixture.
        DefaultConnection = &m_admin;
    }
    void TearDown() override
    {
        // The connection is restored before the base TearDown, which is the reverse of the order
        // in SetUp.
        DefaultConnection = m_previousConnection;
        InstanceCardTest::TearDown();
    }

    // A query control bound to alias over the linked type's instances, with the extra items given.
    static QString queryBlock(const QString &name, const QString &alias, const QString &sqlText,
                              const QString &extraItems = QString(), const QString &extraProps = QString(), int top = 8)
    {
        // The arguments fill the placeholders in order: %1 name, %2 top, then the multi-argument
        // arg fills %3 alias, %4 extraProps, %5 extraItems and %6 sqlText. So extraProps lands
        // among the properties before FieldsInfo and must be whole indented lines ending in a
        // newline. extraItems follows the two fixed items, IdInstance (read-only, captioned Код)
        // and InstanceName. The SQL sits inside single quotes, so quotes in sqlText are doubled,
        // as in ''Петров''.
        return QStringLiteral("  object %1: TZRDerivedQueryControl\n    Left = 8\n    Top = %2\n    Width = 480\n"
                              "    Height = 160\n    AttribAlias = '%3'\n%4"
                              "    FieldsInfo = <\n      item\n        Name = 'IdInstance'\n        Caption = 'Код'\n"
                              "        ReadOnly = True\n      end\n      item\n        Name = 'InstanceName'\n"
                              "        DataType = ftString\n        Caption = 'Имя'\n      end%5>\n"
                              "    SQL.Strings = (\n      '%6')\n  end\n")
            .arg(name)
            .arg(top)
            .arg(alias, extraProps, extraItems, sqlText);
    }
    // The rows are ordered by name, which is why the tests see Иванова (author1) as row 1 and
    // Петров (author2) as row 2.
    static QString typeSql()
    {
        return QStringLiteral("select IdInstance, InstanceName from vw_MD_InstanceName "
                              "where IdBaseType = :DerivedType order by InstanceName");
    }
    // The layout is stored for articleType and a new article (id 0) is opened. The control bound
    // to alias is returned, or null if it is missing or of another class.
    TZRDerivedQueryControl *open(TfrmInstanceCard &card, const QString &objects, const QString &alias)
    {
        storeLayout(articleType, layoutText(objects));
        card.OpenInstance(0, articleType, false);
        return qobject_cast<TZRDerivedQueryControl *>(card.FindAttribControl(alias, true));
    }

private:
    // This holds the DefaultConnection that was in place before SetUp, for TearDown to put back.
    qv::data::Connection *m_previousConnection = nullptr;
};

TEST_F(QueryControl, TheLayoutBuildsTheColumns_AndTheCardLoadsTheRows)
{
    TfrmInstanceCard card;
    TZRDerivedQueryControl *q = open(card, queryBlock(QStringLiteral("zrQuery"), dAuthors, typeSql()), dAuthors);
    ASSERT_NE(q, nullptr);
    qv::data::MemoryTable *data = q->Data();
    // There are three fields: a hidden RecID in front of the two FieldsInfo items. So a field's
    // index in Data is one more than its item's index.
    ASSERT_EQ(data->fieldCount(), 3);
    EXPECT_EQ(data->field(0)->fieldName(), QStringLiteral("RecID"));
    EXPECT_FALSE(data->field(0)->visible());
    EXPECT_TRUE(data->field(1)->readOnly());
    EXPECT_EQ(data->field(1)->displayLabel(), QStringLiteral("Код"));
    // The InstanceName item gives ftString but no size. It comes out as 8000 characters long, with
    // a display width of 30.
    EXPECT_EQ(data->field(2)->size(), 8000);
    EXPECT_EQ(data->field(2)->displayWidth(), 30);
    EXPECT_TRUE(q->HandlesOwnLoad());
    // For this forward link the control loads its own rows but leaves saving to the card. The
    // back-link test below shows the opposite for saving.
    EXPECT_FALSE(q->HandlesOwnSave());
    // The card's end of loading read the linked type's instances.
    ASSERT_EQ(data->recordCount(), 2);
    EXPECT_EQ(q->GetCount(), 2);
    // DerivedValue takes a 0-based index and gives -1 past the end. Here indexes 0 and 1 hold the
    // two authors, and index 2 gives -1.
    EXPECT_EQ(q->DerivedValue(0), author1);
    EXPECT_EQ(q->DerivedValue(1), author2);
    EXPECT_EQ(q->DerivedValue(2), -1);
    // IndexOfValue answers with the 1-based record number: author2 sits at index 1 but gives 2. A
    // key that is not present gives -1.
    EXPECT_EQ(q->IndexOfValue(author2), 2);
    EXPECT_EQ(q->IndexOfValue(-5), -1);
    EXPECT_FALSE(q->GetModified());
    // Adding a key that is already listed adds no row; the count stays at 2.
    q->AddValue(author1, QStringLiteral("x"));
    EXPECT_EQ(data->recordCount(), 2);
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(QueryControl, CountAndDerivedValueSkipKeyZeroAndRowsClearedByAFlaggedColumn)
{
    // Active is flagged EmptyValueClearLink. The SQL below makes it false only for Петров.
    const QString flagged = QStringLiteral("\n      item\n        Name = 'Active'\n        DataType = ftBoolean\n"
                                           "        EmptyValueClearLink = True\n      end");
    const QString sqlText = QStringLiteral("select IdInstance, InstanceName, InstanceName <> ''Петров'' as Active "
                                           "from vw_MD_InstanceName where IdBaseType = :DerivedType "
                                           "order by InstanceName");
    TfrmInstanceCard card;
    TZRDerivedQueryControl *q = open(card, queryBlock(QStringLiteral("zrQuery"), dAuthors, sqlText, flagged), dAuthors);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Data()->recordCount(), 2);
    q->Data()->last();
    // With the cursor on Петров, only Иванова counts, because Петров's flagged column is false. So
    // the count is 1 and the first link is author1.
    EXPECT_EQ(q->GetCount(), 1);
    EXPECT_EQ(q->DerivedValue(0), author1);
    // Counting walks the rows but puts the cursor back on the row it was on.
    EXPECT_EQ(q->Data()->recNo(), 2) << "the current row is kept";
    // A row with key 0 (a new row's Null) is no link.
    q->Data()->append();
    q->Data()->fieldByName(u"Active")->setValue(true);
    q->Data()->post();
    EXPECT_EQ(q->GetCount(), 1);
}

TEST_F(QueryControl, InsertingAndDeletingAreRefusedWithoutTheirGridActions)
{
    TfrmInstanceCard card;
    TZRDerivedQueryControl *q = open(card, queryBlock(QStringLiteral("zrQuery"), dAuthors, typeSql()), dAuthors);
    ASSERT_NE(q, nullptr);
    // Without gaInsert and gaDelete, both append and delete raise SilentAbort. The table keeps its
    // two rows and the control stays unmarked.
    q->SetGridActions({gaPost, gaCancel});
    EXPECT_THROW(q->Data()->append(), qv::data::SilentAbort);
    EXPECT_THROW(q->Data()->deleteRecord(), qv::data::SilentAbort);
    EXPECT_EQ(q->Data()->recordCount(), 2);
    EXPECT_FALSE(q->GetModified());
    // Allowed, deleting a linked row marks the control and runs Change.
    q->SetGridActions({gaInsert, gaDelete});
    q->Data()->first();
    // Deleting the first row (author1) removes a linked row, so the control becomes modified.
    q->Data()->deleteRecord();
    EXPECT_EQ(q->Data()->recordCount(), 1);
    EXPECT_TRUE(q->GetModified());
    // A reload reads the rows again, unmarked.
    q->Reload();
    // Reload reads the two rows again and clears the mark.
    EXPECT_EQ(q->Data()->recordCount(), 2);
    EXPECT_FALSE(q->GetModified());
}

// Layouts store GridActions as a set; the default (all but refresh and the record card) is not written.
TEST_F(QueryControl, StoredGridActionsGoverTheRowRules_AndOnlyADifferentSetIsWritten)
{
    TfrmInstanceCard card;
    TZRDerivedQueryControl *q = open(card,
                                     queryBlock(QStringLiteral("zrQuery"), dAuthors, typeSql(), QString(),
                                                QStringLiteral("    GridActions = [gaInsert, gaPost]\n")),
                                     dAuthors);
    ASSERT_NE(q, nullptr);
    // The set is read from the layout exactly as stored.
    EXPECT_EQ(q->GridActions(), (TGridActions{gaInsert, gaPost}));
    // gaDelete is absent from the set, so deleting is refused. gaInsert is present, so the append
    // goes through; the cancel then returns the table to browsing.
    EXPECT_THROW(q->Data()->deleteRecord(), qv::data::SilentAbort);
    q->Data()->append();
    q->Data()->cancel();
    // This set differs from the default, so writing the component out includes it.
    EXPECT_TRUE(qv::FormTextWriter::write(*q).contains(QStringLiteral("GridActions = [gaInsert, gaPost]")));

    TfrmInstanceCard plainCard;
    TZRDerivedQueryControl *plain = open(plainCard, queryBlock(QStringLiteral("zrQuery"), dAuthors, typeSql()), dAuthors);
    ASSERT_NE(plain, nullptr);
    // The default set leaves out gaRefresh and gaRecView but has gaDelete and gaCustomize. A
    // control with the default set writes no GridActions line.
    EXPECT_FALSE(plain->GridActions().contains(gaRefresh));
    EXPECT_FALSE(plain->GridActions().contains(gaRecView));
    EXPECT_TRUE(plain->GridActions().contains(gaDelete));
    EXPECT_TRUE(plain->GridActions().contains(gaCustomize));
    EXPECT_FALSE(qv::FormTextWriter::write(*plain).contains(QStringLiteral("GridActions")));
}

TEST_F(QueryControl, LeavingAnEditedRowMarksTheControlOnlyForAKeyAboveZeroOrWhenAlreadyMarked)
{
    TfrmInstanceCard card;
    TZRDerivedQueryControl *q = open(card, queryBlock(QStringLiteral("zrQuery"), dAuthors, typeSql()), dAuthors);
    ASSERT_NE(q, nullptr);
    qv::data::MemoryTable *data = q->Data();
    data->append();
    data->fieldByName(u"InstanceName")->setValue(QStringLiteral("Новый"));
    // The row counts as a change while it is still being inserted, before any post.
    EXPECT_TRUE(q->GetModified()) << "a row being inserted counts";
    data->post();
    EXPECT_TRUE(q->GetModified()) << "a posted new row becomes a linked instance: a change";
    // PostedRows collects the rows posted since load. SetModified(false) below clears the mark but
    // not this list, which is why the count later reaches 2.
    EXPECT_EQ(q->PostedRows().size(), 1);
    q->SetModified(false);
    data->first();
    // An existing row with a key above 0 marks the control again on post and joins PostedRows.
    data->edit();
    data->fieldByName(u"InstanceName")->setValue(QStringLiteral("Иванова-Петрова"));
    data->post();
    EXPECT_TRUE(q->GetModified());
    EXPECT_EQ(q->PostedRows().size(), 2);
    data->last();
    // The control is already marked when this row is edited, so it stays marked.
    data->edit();
    data->fieldByName(u"InstanceName")->setValue(QStringLiteral("Ещё"));
    data->post();
    EXPECT_TRUE(q->GetModified()) << "it already was";
}

TEST_F(QueryControl, BeforeSaveCreatesALinkedInstanceForANewRow_AndWritesItsIdBack)
{
    // The extra column is named after the linked type's Name attribute. The SQL gives InstanceName
    // that name as a quoted alias.
    const QString nameAlias = authorAlias + QStringLiteral(".Name");
    const QString nameItem = QStringLiteral("\n      item\n        Name = '%1'\n        DataType = ftString\n      end")
                                 .arg(nameAlias);
    const QString sqlText = QStringLiteral("select IdInstance, InstanceName, InstanceName as \"%1\" "
                                           "from vw_MD_InstanceName where IdBaseType = :DerivedType "
                                           "order by InstanceName")
                                .arg(nameAlias);
    TfrmInstanceCard card;
    TZRDerivedQueryControl *q = open(card, queryBlock(QStringLiteral("zrQuery"), dAuthors, sqlText, nameItem), dAuthors);
    ASSERT_NE(q, nullptr);
    const int before = sql("select count(*) from MD_Instances where IdBaseType = :t", {authorType}).toInt();
    qv::data::MemoryTable *data = q->Data();
    data->append();
    data->fieldByName(nameAlias)->setValue(QStringLiteral("Сидорова"));
    data->post();
    // BeforeSave creates one author instance for the posted new row and empties PostedRows. The
    // table count of that type therefore goes up by exactly 1.
    q->BeforeSave();
    EXPECT_TRUE(q->PostedRows().isEmpty());
    EXPECT_EQ(sql("select count(*) from MD_Instances where IdBaseType = :t", {authorType}).toInt(), before + 1);
    // The new instance's id is written back into the row's IdInstance. It is expected to lie above
    // the seeded authors' ids.
    const int created = data->fieldByName(u"IdInstance")->value().toInt();
    EXPECT_GT(created, author2);
    EXPECT_TRUE(q->GetModified());
    // The row can now be found by its new key: its record number is the current one.
    EXPECT_EQ(q->IndexOfValue(created), data->recNo());
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(authorType, created, doc);
    // The created instance carries the name typed into the row.
    EXPECT_EQ(valueOf(doc, nameAlias), QStringLiteral("Сидорова"));
}

TEST_F(QueryControl, AMasterRowChangeReloadsTheDetail_AMasterColumnWinsOverTheNameEnding)
{
    const QString detailSql = QStringLiteral("select IdInstance, InstanceName from vw_MD_InstanceName "
                                             "where IdInstance = :IdInstance");
    // A second multiple link for the detail.
    const QString dCoauthors = articleAlias + QStringLiteral(".Coauthors");
    // This adds a second multiple link, article to author, under its own alias with ordinal 3, so
    // the detail can bind to it.
    sql("insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, DerivedAttribName, "
        "DerivedAttribAlias, Ordinal) values (:t, :d, 2, 'Соавторы', :a, 3)",
        {articleType, authorType, dCoauthors});
    TfrmInstanceCard card;
    // The detail is placed at Top 180, below the master, which ends at 8 + 160 = 168. Its
    // :IdInstance parameter is taken from the master's current IdInstance column.
    const QString objects = queryBlock(QStringLiteral("zrMaster"), dAuthors, typeSql())
                            + queryBlock(QStringLiteral("zrDetail"), dCoauthors, detailSql, QString(),
                                         QStringLiteral("    MasterControl = zrMaster\n"), 180);
    TZRDerivedQueryControl *master = open(card, objects, dAuthors);
    // open returns only the control for dAuthors, so the detail is looked up by its component name
    // under the card root.
    auto *detail = qobject_cast<TZRDerivedQueryControl *>(card.pRoot->findComponent(QStringLiteral("zrDetail")));
    ASSERT_NE(master, nullptr);
    ASSERT_NE(detail, nullptr) << takeBoxes().join(u'|').toStdString();
    ASSERT_EQ(detail->MasterControl(), master);
    master->Data()->first();
    // On the master's first row (author1) the detail shows just that author. Moving to the next
    // row reloads it with author2.
    ASSERT_EQ(detail->Data()->recordCount(), 1);
    EXPECT_EQ(detail->DerivedValue(0), author1);
    master->Data()->next();
    ASSERT_EQ(detail->Data()->recordCount(), 1);
    EXPECT_EQ(detail->DerivedValue(0), author2);
}

TEST_F(QueryControl, ThePickListIsRefilledOnlyWhenAParameterChanged)
{
    // The Note item's SQLMru query fills the pick list. Its :IdInstance comes from the current
    // row, so each row gives its own name with "!".
    const QString pickItem = QStringLiteral("\n      item\n        Name = 'Note'\n        DataType = ftString\n"
                                            "        SQLMru.Strings = (\n          'select InstanceName || ''!'' "
                                            "from vw_MD_InstanceName where IdInstance = :IdInstance')\n      end");
    // '''' in the layout block becomes '' in SQL, so Note starts as an empty string.
    const QString sqlText = QStringLiteral("select IdInstance, InstanceName, '''' as Note from vw_MD_InstanceName "
                                           "where IdBaseType = :DerivedType order by InstanceName");
    TfrmInstanceCard card;
    TZRDerivedQueryControl *q = open(card, queryBlock(QStringLiteral("zrQuery"), dAuthors, sqlText, pickItem), dAuthors);
    ASSERT_NE(q, nullptr);
    const int note = q->FieldsInfo()->IndexOfName(QStringLiteral("Note"));
    // FieldsInfo indexes have no RecID, so Note is item 2 here even though it is field 3 of Data.
    ASSERT_EQ(note, 2);
    QStringList items;
    q->Data()->first();
    EXPECT_TRUE(q->FillPickList(note, items));
    EXPECT_EQ(items, QStringList{QStringLiteral("Иванова!")});
    items.clear();
    // On the same row the parameter is unchanged, so no refill happens and the call returns false.
    // The cleared list is still filled again with the kept entry.
    EXPECT_FALSE(q->FillPickList(note, items));
    EXPECT_EQ(items, QStringList{QStringLiteral("Иванова!")});
    q->Data()->next();
    // Moving to Петров changes :IdInstance, so the list is read again.
    EXPECT_TRUE(q->FillPickList(note, items));
    EXPECT_EQ(items, QStringList{QStringLiteral("Петров!")});
}

TEST_F(QueryControl, TheDesignersSqlAsksOnlyForANewText_AndAddsAnItemPerNewColumn)
{
    TfrmInstanceCard card;
    TZRDerivedQueryControl *q = open(card, queryBlock(QStringLiteral("zrQuery"), dAuthors, typeSql()), dAuthors);
    ASSERT_NE(q, nullptr);
    takeBoxes();
    // Handing back the same SQL text asks nothing.
    q->DesignSQL(q->SQL());
    EXPECT_TRUE(takeBoxes().isEmpty());
    // The queued answer is Yes to the one question the new text brings up.
    answers = {int(mrYes)};
    q->DesignSQL({QStringLiteral("select IdInstance, InstanceName, IdBaseType, 'abc'::varchar(20) as Short "
                                 "from vw_MD_InstanceName where IdBaseType = :DerivedType")});
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Обновить список полей?")});
    // The two old items stay, and one item is added for each new column, giving four. IdBaseType
    // arrives under the lowercase name the database reports for it.
    ASSERT_EQ(q->FieldsInfo()->count(), 4);
    EXPECT_EQ(q->FieldsInfo()->Item(2)->Name(), QStringLiteral("idbasetype"));
    // The varchar(20) cast gives the new item a size of 20.
    EXPECT_EQ(q->FieldsInfo()->Item(3)->Size(), 20);
    EXPECT_TRUE(q->Data()->findField(u"Short"));
}

TEST_F(QueryControl, ADeletedRowOfABackLinkControlStaysDeletedAfterTheSaveAndAReload)
{
    // The back link is seen from the author's card. Its alias joins the article type's alias and
    // the forward link's alias.
    const QString backAlias = articleAlias + u'.' + dAuthors;
    const int article = newArticle(QStringLiteral("Первая"));
    {
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(articleType, article, doc);
        // Before the author's card opens, the article is saved linked to author1 alone.
        setLinks(doc, dAuthors, {author1});
        exchange->SaveInstanceXML(article, doc, {}, {});
    }
    // The back link's query takes the link's id and the opened author's id as parameters.
    const QString backSql = QStringLiteral("select d.IdInstance, d.InstanceName from vw_MD_DerivedAttrInstances d "
                                           "where d.IdDerivedAttrib = :IdDerivedAttrib and d.IdDerivedInstance = :IdInstance");
    storeLayout(authorType, layoutText(queryBlock(QStringLiteral("zrArticles"), backAlias, backSql)));
    TfrmInstanceCard card;
    card.OpenInstance(author1, authorType, false);
    auto *q = qobject_cast<TZRDerivedQueryControl *>(card.FindAttribControl(backAlias, true));
    ASSERT_NE(q, nullptr);
    ASSERT_GT(q->tag(), 0);
    // Unlike the forward link, the back-link control saves itself.
    EXPECT_TRUE(q->HandlesOwnSave());
    ASSERT_EQ(q->Data()->recordCount(), 1);
    EXPECT_EQ(q->DerivedValue(0), article);
    q->Data()->deleteRecord();
    EXPECT_TRUE(q->GetModified());
    // The card only writes when marked, so Modified is set here before SaveValues.
    card.Modified = true;
    takeBoxes();
    card.SaveValues();
    EXPECT_TRUE(takeBoxes().isEmpty());
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, article, doc);
    // After the save, the article's forward link holds no authors.
    EXPECT_TRUE(linksOf(doc, dAuthors).isEmpty());
    q->Reload();
    // A reload reads the link from the database and finds none, so the deletion held.
    EXPECT_EQ(q->Data()->recordCount(), 0);
}

TEST_F(QueryControl, ScriptsSeeIsPostWhileAPostedRowRunsChange_AndTheHelpLinesNameTheMembers)
{
    // The handler shows "posted" while a post runs Change, and "changed" otherwise.
    const QString handler = QStringLiteral(
        "    ChangeHandler.Strings = (\n"
        "      'if zrQuery.IS_POST then ShowMessage(''posted'') else ShowMessage(''changed'');')\n");
    TfrmInstanceCard card;
    TZRDerivedQueryControl *q =
        open(card, queryBlock(QStringLiteral("zrQuery"), dAuthors, typeSql(), QString(), handler), dAuthors);
    ASSERT_NE(q, nullptr);
    takeBoxes();
    q->Data()->first();
    q->Data()->edit();
    q->Data()->fieldByName(u"InstanceName")->setValue(QStringLiteral("Иванова-Сидорова"));
    // Setting a field runs Change with IS_POST false. The post then runs it again with IS_POST
    // true.
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("changed")});
    q->Data()->post();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("posted")});
    // IS_POST is only set while the post's Change runs; afterwards it reads false again.
    EXPECT_FALSE(q->IsPost());
    // ChangeProps carries the help line for the RefreshData method.
    EXPECT_TRUE(q->ChangeProps().contains(
        QStringLiteral("метод RefreshData - обновляет содержимое таблицы, перечитывая заново записи из базы.")));
}

// A card script reaches the control's rows through DATA: it moves through them, reads their fields, and a
// field it writes posts the row under the control's own rules (a key above 0 marks the control modified).
TEST_F(QueryControl, ScriptsMoveThroughAndWriteTheRowsOfData)
{
    TfrmInstanceCard card;
    TZRDerivedQueryControl *q = open(card, queryBlock(QStringLiteral("zrQuery"), dAuthors, typeSql()), dAuthors);
    ASSERT_NE(q, nullptr);
    // The script is created on the card root and aimed at the control, which the script text
    // reaches as zrQuery.
    auto *script = TZRComponent::Create<TZRPascalScript>(card.pRoot);
    script->setName(QStringLiteral("zsData"));
    script->SetTargetControl(q);
    const auto run = [&](const QString &text) {
        // The buffer is cleared before each run, so a run that fails to assign it returns an empty
        // string.
        SetGlobalBuffer(QString());
        script->SetScript(text.split(u'\n'));
        script->ExecuteScript(false);
        return GlobalBuffer();
    };
    takeBoxes();
    q->Data()->last();
    // Tracing the run: it starts on row 2, the loop lists both names and ends at EOF, then RECNO
    // := 1 and MoveBy(1) land on row 2. That gives 2 rows, row 2 and author2's id.
    EXPECT_EQ(run(QStringLiteral("var D: TDataSet; S: string;\nbegin\n"
                                 "  D := zrQuery.DATA;\n"
                                 "  S := IntToStr(D.RECNO) + '|';\n"
                                 "  D.First;\n"
                                 "  while not D.EOF do begin S := S + D.FieldByName('InstanceName').AsString + ';'; D.Next; end;\n"
                                 "  if D.EOF then S := S + 'eof';\n"
                                 "  D.RECNO := 1; D.MoveBy(1);\n"
                                 "  S := S + '|' + IntToStr(D.RECORDCOUNT) + ':' + IntToStr(D.RECNO) + ':' + "
                                 "D.FieldByName('IdInstance').AsString;\n"
                                 "  GlobalBuffer := S;\nend.")),
              QStringLiteral("2|Иванова;Петров;eof|2:2:%1").arg(author2));
    EXPECT_FALSE(q->GetModified());
    // The script moves the control's own table, so the table is left on the row where the script
    // stopped.
    EXPECT_EQ(q->Data()->recNo(), 2) << "the script's moves stay on the table";

    // Writing a field edits and posts the row: the post runs Change with IS_POST and marks the control.
    EXPECT_EQ(run(QStringLiteral("begin\n  zrQuery.DATA.First;\n"
                                 "  zrQuery.DATA.FieldByName('InstanceName').AsString := 'Иванова-Смирнова';\n"
                                 "  GlobalBuffer := zrQuery.DATA.FieldByName('InstanceName').AsString;\nend.")),
              QStringLiteral("Иванова-Смирнова"));
    // Assigning the field from the script edited and posted the row in one step, so the table is
    // back to browsing. The key is above 0, so the control is marked.
    EXPECT_EQ(q->Data()->state(), qv::data::DataSetState::Browse);
    EXPECT_TRUE(q->GetModified());
    EXPECT_EQ(q->Data()->fieldByName(u"InstanceName")->asString(), QStringLiteral("Иванова-Смирнова"));

    // REFRESHDATA reads the rows again; a field the table lacks leaves the script as the host's error.
    EXPECT_EQ(run(QStringLiteral("begin zrQuery.REFRESHDATA; GlobalBuffer := zrQuery.DATA.FieldByName('InstanceName').AsString; end.")),
              QStringLiteral("Иванова"));
    // REFRESHDATA rereads the rows, which clears the mark and puts the cursor on Иванова.
    EXPECT_FALSE(q->GetModified());
    try {
        run(QStringLiteral("begin GlobalBuffer := zrQuery.DATA.FieldByName('Nope').AsString; end."));
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        // The host's error for a missing field reaches the caller as a std::exception carrying
        // this text.
        EXPECT_STREQ(e.what(), "Поле 'Nope' не найдено");
    }
    EXPECT_EQ(q->Data()->recordCount(), 2);
    EXPECT_TRUE(takeBoxes().isEmpty());
    SetGlobalBuffer(QString());
}

} // namespace

// A column whose item names an InputTypeField takes, row by row, the type the other column names: dates
// shown in the short date format (stored as ISO text with dtANSI, in the short date form with dtSystem),
// flags as Да/Нет, and a typed editor over the cell that writes back only a changed text.
TEST_F(QueryControl, TypedCellsShowAndWriteDatesByDateFormat_AndFlagsAsYesNo)
{
    // Val takes its type, row by row, from the ValType column named by InputTypeField.
    const QString typed = QStringLiteral("\n      item\n        Name = 'ValType'\n        DataType = ftString\n      end"
                                         "\n      item\n        Name = 'Val'\n        DataType = ftString\n"
                                         "        InputTypeField = 'ValType'\n      end");
    // Петров's row is a bit with "1". Иванова's row is a datetime stored as ISO text matching
    // stored.
    const QString sqlText = QStringLiteral(
        "select IdInstance, InstanceName, case when InstanceName = ''Петров'' then ''bit'' else ''datetime'' end as ValType, "
        "case when InstanceName = ''Петров'' then ''1'' else ''2026-03-05T00:00:00.000'' end as Val "
        "from vw_MD_InstanceName where IdBaseType = :DerivedType order by InstanceName");
    const QDate stored(2026, 3, 5), chosen(2026, 4, 7);
    struct Case {
        const char *format;
        QString dateShown;
        QString written;
    };
    // Under dtANSI the ISO text is shown in the locale's short date form, and the chosen date is
    // written back as ISO. Under dtSystem the ISO text is shown as it is, and the chosen date is
    // written in the short form.
    const Case cases[] = {
        {"dtANSI", QLocale().toString(stored, QLocale::ShortFormat), QStringLiteral("2026-04-07T00:00:00.000")},
        {"dtSystem", QStringLiteral("2026-03-05T00:00:00.000"), QLocale().toString(chosen, QLocale::ShortFormat)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        TfrmInstanceCard card;
        TZRDerivedQueryControl *q = open(card,
                                         queryBlock(QStringLiteral("zrQuery"), dAuthors, sqlText, typed,
                                                    QStringLiteral("    DateFormat = %1\n").arg(QLatin1String(c.format))),
                                         dAuthors);
        ASSERT_NE(q, nullptr);
        qv::data::MemoryTable *data = q->Data();
        ASSERT_EQ(data->recordCount(), 2);
        qv::data::Field *val = data->fieldByName(u"Val");
        ASSERT_TRUE(data->locate(QStringLiteral("ValType"), QStringLiteral("bit")));
        // A bit of "1" is shown as Да.
        EXPECT_EQ(val->displayText(), QStringLiteral("Да"));
        ASSERT_TRUE(data->locate(QStringLiteral("ValType"), QStringLiteral("datetime")));
        EXPECT_EQ(val->displayText(), c.dateShown);

        // The card is shown so that the grid exists on screen for the typed editor to be placed
        // over its cell.
        card.resize(700, 400);
        card.show();
        qv::grid::DBGrid *grid = q->Frame()->Grid;
        grid->setFocusedColumn(grid->columnByFieldName(QStringLiteral("Val")));
        // The focused column has an InputTypeField, so a typed editor is shown. Under both formats
        // it opens on the stored date.
        ASSERT_TRUE(q->ShowTypedEditor());
        // QPointer becomes null once the editor is deleted, which the check below relies on.
        QPointer<QWidget> editor = q->TypedEditor();
        auto *dateEdit = qobject_cast<QDateEdit *>(editor.data());
        ASSERT_NE(dateEdit, nullptr);
        EXPECT_EQ(dateEdit->date(), stored);
        dateEdit->setDate(chosen);
        if (QLatin1String(c.format) == QLatin1String("dtANSI"))
            qvtest::saveScreenshot(&card, QStringLiteral("querycontrol-typed-date"));
        q->CommitTypedEditor();
        EXPECT_EQ(val->asString(), c.written);
        // The changed text leaves the row in edit, not posted. The post further down ends the edit
        // before the flag row is located.
        EXPECT_EQ(data->state(), qv::data::DataSetState::Edit);
        // The committed editor is freed by deferred delete, which is flushed here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(editor.isNull()) << "the editor is freed once control is back in the event loop";
        data->post();

        // The flag row: a check box; committing it unchanged leaves the row alone.
        ASSERT_TRUE(data->locate(QStringLiteral("ValType"), QStringLiteral("bit")));
        ASSERT_TRUE(q->ShowTypedEditor());
        auto *box = qobject_cast<QCheckBox *>(q->TypedEditor());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked());
        q->CommitTypedEditor();
        // The box was left as it was, so nothing is written and the row stays in browse with "1".
        EXPECT_EQ(data->state(), qv::data::DataSetState::Browse);
        EXPECT_EQ(val->asString(), QStringLiteral("1"));
        // A column without an InputTypeField keeps the grid's own editor.
        grid->setFocusedColumn(grid->columnByFieldName(QStringLiteral("ValType")));
        // ValType has no InputTypeField, so no typed editor is shown for it.
        EXPECT_FALSE(q->ShowTypedEditor());
        card.close();
    }
    EXPECT_TRUE(takeBoxes().isEmpty());
}
