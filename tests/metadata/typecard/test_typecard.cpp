// The base-type card on the demo information space with the real controller library: loading a type,
// the checks before a save in their order, storing a new type with items of every kind, saves that send
// only what changed, a save that fails half-way and stores nothing, view-only mode for a type another
// login holds, the close question, the role grid, the preview switches and the check-out refusals of the
// procedures that store a type's settings.

#include "metadata/basetypes/tfmbaseattrib.h"
#include "metadata/basetypes/tfmderivedattrib.h"
#include "metadata/designer/tfmdesigner.h"
#include "metadata/basetypes/tfmlistdesign.h"
#include "metadata/basetypes/tfmmethod.h"
#include "metadata/basetypes/tfmmethodres.h"
#include "metadata/basetypes/tfmtypecard.h"
#include "platform/com/comruntime.h"
#include "platform/core/exception.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tbasemethod.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/gridframe/gridpickers.h"
#include "qel_common/gridframe/tfmdbselect.h"
#include "shell/datamodule/tdm.h"
#include "shell/datamodule/tidrec.h"

#include "demologin.h"
#include "qvtest.h"
#include "toolbarpictures.h"
#include "shelldbtest.h"
#include "qstringprint.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The demo type that the loading, designer and screenshot tests read from the shared data. It is
// also the target of every derived attribute the tests create, so its name appears as the target
// text in column 3 of the derived tree.
constexpr int ArticleType = 3; // "Статья"
// Group key passed to SetGroup for every new type. The loading test expects it back from GroupId
// for the demo type, so it is also that type's group.
constexpr int PublicationsGroup = 1;

// Fixture shared by every test. One admin connection, one data module, one second login and one
// temporary registry directory live for the whole suite. Each test gets a fresh prefix, a fresh
// box recorder and an empty list of sent documents. Cards come from newCard, so their dialogs are
// answered by the answer member and each controller document is recorded in sent.
class TypeCard : public ::testing::Test {
protected:
    // The order matters. The two registry paths are set before the library is registered, then the
    // connection is opened and the demo script run. Only after that are the data module and the
    // second login built on that connection.
    static void SetUpTestSuite()
    {
        registryDir = std::make_unique<QTemporaryDir>();
        // Both paths point into the directory kept in registryDir. The directory must outlive
        // every test, which is why it is a static member and is released last.
        qputenv("QV_CLASS_REGISTRY_FILE", registryDir->filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        qputenv("QV_REGISTRY_FILE", registryDir->filePath(QStringLiteral("registry.ini")).toLocal8Bit());
        // The suite stops here when registration does not return S_OK, because every card below
        // calls into that library.
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
        admin = std::make_unique<qv::data::Connection>();
        shelltest::connect(*admin);
        // The demo script runs before Tdm is constructed, so the data module is built over the
        // demo information space the tests compare against.
        admin->execute(DemoScript());
        data = std::make_unique<Tdm>(*admin);
        other = std::make_unique<shelltest::TestLogin>(*admin, QStringLiteral("qvt_typecard_other"));
    }
    // Teardown runs in reverse order of setup. The login and the data module were built on the
    // admin connection, so they are released while it still exists, and the registry directory
    // goes last.
    static void TearDownTestSuite()
    {
        other.reset();
        data.reset();
        admin.reset();
        registryDir.reset();
    }
    void SetUp() override
    {
        // The counter is static, so it keeps counting across tests. The first test gets "TC1", the
        // third "TC3", and so on. Names and aliases made by fillGeneral and storedType therefore
        // never clash within one run, for example alias "TC3" and attribute alias "TC3_s".
        static int counter = 0;
        prefix = QStringLiteral("TC%1").arg(++counter);
        // A fresh recorder per test, so boxes shown and answers queued in one test never reach the
        // next.
        boxes = std::make_unique<shelltest::BoxRecorder>();
        // Removes every type check-out before the test. A lock left by an earlier test, including
        // one that failed before its reject, would otherwise make SetIdBaseType open the card
        // view-only.
        sql(QStringLiteral("delete from APP_CheckOuts where ItemType = 'T'"));
    }
    void TearDown() override
    {
        // These show hooks are global. They are cleared so a later test is not intercepted by a
        // lambda that captures locals of a test that has already ended.
        OnTypeCardShown = nullptr;
        OnMethodResultsShown = nullptr;
        boxes.reset();
    }

    // Runs a statement on the admin connection and returns the value shelltest::sqlValue gives for
    // it. Named parameters such as :t are bound in order from values.
    static QVariant sql(const QString &text, const QVariantList &values = {})
    {
        return shelltest::sqlValue(*admin, text, values);
    }
    // Integer form of sql for count queries. A null or empty result gives 0 through
    // QVariant::toInt.
    static int count(const QString &text, const QVariantList &values = {}) { return sql(text, values).toInt(); }

    // A card whose dialogs are answered by the test and whose controller calls are counted.
    std::unique_ptr<TfmTypeCard> newCard()
    {
        // The card's modal dialogs go through ExecDialog. While answer is empty, every dialog is
        // rejected, so a test only sees accepted dialogs where it set an answer first.
        auto card = std::make_unique<TfmTypeCard>();
        card->ExecDialog = [this](QDialog &dialog) { return answer ? answer(dialog) : int(QDialog::Rejected); };
        // Each document is appended to sent before it reaches the data module. Tests can therefore
        // tell how many documents a save produced even when the apply throws.
        card->ApplyXML = [this](const QString &xml) {
            sent.append(xml);
            return data->ApplyBaseTypeXML(xml);
        };
        return card;
    }
    // A new type in the card with general data, not yet stored.
    void fillGeneral(TfmTypeCard &card)
    {
        // The name becomes "Тип TC5" and the alias is the bare prefix. Several tests later find
        // the stored type with BaseTypeAlias = prefix.
        card.edName->setText(QStringLiteral("Тип ") + prefix);
        card.edAlias->setText(prefix);
        card.SetGroup(PublicationsGroup);
    }
    // Adds a base attribute of the attribute type through the card's dialog.
    void addBaseAttrib(TfmTypeCard &card, int type, const QString &alias)
    {
        // Answers only the base-attribute dialog. Any other dialog class is rejected, so
        // EditBaseAttrib would then return false and the assert below would stop the test.
        answer = [&](QDialog &dialog) {
            auto *d = qobject_cast<TfmBaseAttrib *>(&dialog);
            if (!d)
                return int(QDialog::Rejected);
            d->edName->setText(QStringLiteral("Атрибут ") + alias);
            // The attribute type key is passed straight through. The tests use 1 to 7, and
            // storedType uses 7 for its one attribute.
            d->SetTypeKey(type);
            d->edAlias->setText(alias);
            return int(QDialog::Accepted);
        };
        // With no row given, EditBaseAttrib adds a new attribute. The assert expects true, the
        // value it gives once the dialog is accepted.
        ASSERT_TRUE(card.EditBaseAttrib(nullptr));
    }
    // A stored type of the test's own with one string attribute and a method, made through a card.
    int storedType(bool withMethod = false)
    {
        // The type is made through a card rather than by SQL, so its stored rows are exactly what
        // the card itself writes and later reloads.
        auto card = newCard();
        card->SetIdBaseType(0);
        fillGeneral(*card);
        addBaseAttrib(*card, 7, prefix + QStringLiteral("_s"));
        if (withMethod) {
            // The cast result is used without a check. This answer relies on the method dialog
            // being the only dialog that EditMethod shows.
            answer = [this](QDialog &dialog) {
                auto *d = qobject_cast<TfmMethod *>(&dialog);
                d->edName->setText(QStringLiteral("Все"));
                d->edAlias->setText(prefix + QStringLiteral("_all"));
                return int(QDialog::Accepted);
            };
            card->EditMethod(nullptr);
            // The query text is set on the new method directly, after its dialog closed. It
            // selects the instances of type 3, and RunningAnEditedMethodSavesFirst executes it.
            card->MethodOf(card->MethodTree->item(0))->ParsedValue =
                QStringLiteral("SELECT i.* FROM vw_APP_InterfaceInstances i WHERE i.IdBaseType = 3");
        }
        // After a successful save, IdBaseType holds the key of the new row, which is read on the
        // next line.
        card->SaveType();
        const int id = card->IdBaseType;
        // Clearing the flags before reject skips the close question. Reject then gives the type's
        // lock back, as AStoredTypeLoadsIntoThePagesWithItsLock checks, so the next card can hold
        // it.
        card->Changes = 0;
        card->reject();
        // The document of this setup save is dropped, so a test's own checks of sent start from
        // zero.
        sent.clear();
        return id;
    }
    // The number after the first '=' of the entry at index. An entry "x=42" gives 42. An index
    // past the end gives an empty string, and so 0.
    static int iconId(int index)
    {
        return data->IconIds.value(index).section(u'=', 1).toInt();
    }

    static std::unique_ptr<QTemporaryDir> registryDir;
    static std::unique_ptr<qv::data::Connection> admin;
    static std::unique_ptr<Tdm> data;
    static std::unique_ptr<shelltest::TestLogin> other;
    QString prefix;
    std::unique_ptr<shelltest::BoxRecorder> boxes;
    // The test's answer to the card's dialogs. It returns the dialog result; when empty, every
    // dialog is rejected.
    std::function<int(QDialog &)> answer;
    // Every document handed to the controller since the last clear, in order.
    QStringList sent;
};

std::unique_ptr<QTemporaryDir> TypeCard::registryDir;
std::unique_ptr<qv::data::Connection> TypeCard::admin;
std::unique_ptr<Tdm> TypeCard::data;
std::unique_ptr<shelltest::TestLogin> TypeCard::other;

// ---- loading

TEST_F(TypeCard, AStoredTypeLoadsIntoThePagesWithItsLock)
{
    auto card = newCard();
    // Loading a stored key fills every page and checks the type out for the current login. The
    // check-out count further down relies on this.
    card->SetIdBaseType(ArticleType);
    EXPECT_EQ(card->pKod->text(), QStringLiteral("Код: 3"));
    EXPECT_EQ(card->pState->text(), QStringLiteral("Изменение"));
    EXPECT_EQ(card->edName->text(), QStringLiteral("Статья"));
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Статья"));
    EXPECT_EQ(card->edAlias->text(), QStringLiteral("Article"));
    EXPECT_EQ(card->GroupId(), PublicationsGroup);
    // The flags stay zero after loading, which is why Apply is disabled and reject closes without
    // a question.
    EXPECT_EQ(card->Changes, 0) << "loading marks nothing";
    EXPECT_FALSE(card->btnApply->isEnabled());
    // Each page's row count is compared with its table, so a row dropped or duplicated while
    // loading shows here.
    EXPECT_EQ(card->BaseTree->count(), count(QStringLiteral("select count(*) from MD_BaseAttribs where IdBaseType = 3")));
    EXPECT_EQ(card->DerivedTree->count(), count(QStringLiteral("select count(*) from MD_DerivedAttribs where IdBaseType = 3")));
    EXPECT_EQ(card->MethodTree->count(), count(QStringLiteral("select count(*) from MD_BaseMethods where IdBaseType = 3")));
    EXPECT_EQ(card->UserGroups->recordCount(), count(QStringLiteral("select count(*) from USR_AllowedBaseTypes where IdBaseType = 3")));
    // coalesce turns a type without an open icon into 0, the value PickerId gives for an empty
    // picker.
    EXPECT_EQ(TfmTypeCard::PickerId(card->edOpen),
              sql(QStringLiteral("select coalesce(IdIconOpened, 0) from APP_BaseTypeView where IdBaseType = 3")).toInt());

    // Row texts: the type with its domain, "Обязательно" checked for a required attribute.
    const TBaseAttrib *first = card->BaseAttribOf(card->BaseTree->item(0));
    ASSERT_NE(first, nullptr);
    // The expected type column is "type name (domain name)", built by the same concatenation from
    // the type view.
    const QString typeText = sql(QStringLiteral("select BaseAttribTypeName || ' (' || DomainName || ')' from vw_APP_BaseAttribTypes "
                                                "where IdBaseAttribType = :t"),
                                 {first->IdBaseAttribType})
                                 .toString();
    EXPECT_EQ(card->BaseTree->item(0)->text(3), typeText);
    // Column 4 holds the text "1" when AllowNull is true and "0" otherwise.
    EXPECT_EQ(card->BaseTree->item(0)->text(4), first->AllowNull ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'T' and DBID = 3 and UserName = current_user")), 1)
        << "the card holds the type";

    // Ctrl+C copies the focused cell.
    card->BaseTree->setFocusedTreeNode(card->BaseTree->item(0));
    // Column 2 is focused. The clipboard then holds the attribute's alias, so column 2 shows the
    // alias.
    card->BaseTree->setFocusedColumn(card->BaseTree->column(2));
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(card->BaseTree, &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), first->Alias);

    // No changes are pending, so reject closes at once and the check-out row is deleted.
    card->reject();
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'T' and DBID = 3")), 0)
        << "closing gives the lock back";
    // Neither loading nor an unchanged close shows any message box.
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(TypeCard, ANewTypeIsMarkedChangedAndAsksAtClose)
{
    auto card = newCard();
    // Key 0 starts a new type. It is marked chGeneral at once, so Apply is enabled and closing
    // asks.
    card->SetIdBaseType(0);
    card->SetGroup(PublicationsGroup);
    EXPECT_EQ(card->pKod->text(), QStringLiteral("Новый тип"));
    EXPECT_EQ(card->Changes, TfmTypeCard::chGeneral);
    EXPECT_TRUE(card->btnApply->isEnabled());
    EXPECT_EQ(card->edAlias->text(), QString());

    // A role cannot be granted before the type is stored.
    try {
        // Roles are keyed by the stored type, so the insert is refused with an exception while
        // IdBaseType is 0.
        card->UserGroups->insert();
        ADD_FAILURE() << "insert accepted";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Для управления правами пользователей необходимо сохранить базовый тип"));
    }

    // The card is shown so that its visibility after each reject can be checked.
    card->show();
    // Queues the answer for the next box. Cancel leaves the card open, and the second reject then
    // gets No.
    boxes->answer({mrCancel});
    card->reject();
    EXPECT_TRUE(card->isVisible()) << "Cancel keeps the card open";
    ASSERT_EQ(boxes->boxes.size(), 1u) << "and shows nothing else";
    EXPECT_EQ(boxes->boxes[0].kind, MessageBoxKind::YesNoCancel);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("Были сделаны изменения. Хотите их сохранить?"));
    boxes->answer({mrNo});
    // No closes without saving, and the empty sent confirms that no document went out.
    card->reject();
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(sent.isEmpty());
}

// ---- saving

TEST_F(TypeCard, TheChecksComeInOrderAndSwitchToTheGeneralPage)
{
    struct Case {
        QString name, alias;
        int group;
        bool attribute;
        QString message;
    };
    // The name is checked first, the alias second, the group third and an attribute last. The
    // first case leaves everything empty and still gets the name message. The second has all but
    // the name and gets the same message. Each later case fills every earlier field, so only the
    // next check can fail.
    const QList<Case> cases = {
        {{}, {}, 0, false, QStringLiteral("Поле 'Название базового типа' должно иметь значение")},
        {{}, QStringLiteral("a"), PublicationsGroup, true, QStringLiteral("Поле 'Название базового типа' должно иметь значение")},
        {QStringLiteral("n"), {}, PublicationsGroup, true, QStringLiteral("Поле 'Псевдоним базового типа' должно иметь значение")},
        {QStringLiteral("n"), QStringLiteral("a"), 0, true, QStringLiteral("Поле 'Группа базового типа' должно иметь значение")},
        {QStringLiteral("n"), QStringLiteral("a"), PublicationsGroup, false,
         QStringLiteral("Базовый тип должен содержать хотя бы один атрибут")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " / " + c.name.toStdString() + c.alias.toStdString());
        auto card = newCard();
        card->SetIdBaseType(0);
        // Type 7 and alias "x" are enough to pass the attribute check. The row is never stored,
        // because every case fails earlier or at that check.
        if (c.attribute)
            addBaseAttrib(*card, 7, QStringLiteral("x"));
        card->edName->setText(c.name);
        card->edAlias->setText(c.alias);
        if (c.group > 0)
            card->SetGroup(c.group);
        // The card starts on the methods page, so a switch to the general page by the check can be
        // observed.
        card->PageControl->setCurrentWidget(card->tsMethods);
        try {
            card->SaveType();
            ADD_FAILURE() << "saved";
        } catch (const qv::Exception &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Only the checks of general fields switch to the general page. The attribute check, whose
        // message starts with "Базовый", is not checked for the page.
        if (!c.message.startsWith(QStringLiteral("Базовый"))) {
            EXPECT_EQ(card->PageControl->currentWidget(), card->tsGeneral);
        }
        // A refused save leaves the flags as they were, and no document was sent.
        EXPECT_NE(card->Changes, 0) << "the flags stay";
        EXPECT_TRUE(sent.isEmpty());
        // Clearing the flags lets reject close without a question, which would otherwise consume a
        // box answer.
        card->Changes = 0;
        card->reject();
    }
}

TEST_F(TypeCard, ANewTypeWithItemsOfEveryKindIsStoredAndHeld)
{
    auto card = newCard();
    card->SetIdBaseType(0);
    fillGeneral(*card);
    // Types 1 to 7 give one attribute of each kind, with aliases from prefix_a1 to prefix_a7.
    for (int type = 1; type <= 7; ++type)
        addBaseAttrib(*card, type, prefix + QStringLiteral("_a%1").arg(type));
    // The smallest relation key in the view, so the test works whatever keys the demo data uses.
    const int relation = sql(QStringLiteral("select min(IdRelationType) from vw_APP_RelationTypes")).toInt();
    answer = [&](QDialog &dialog) {
        auto *d = qobject_cast<TfmDerivedAttrib *>(&dialog);
        d->edName->setText(QStringLiteral("Автор"));
        d->SetTypeKey(ArticleType);
        d->SetRelatKey(relation);
        d->edAlias->setText(prefix + QStringLiteral("_link"));
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(card->EditDerivedAttrib(nullptr));
    EXPECT_EQ(card->DerivedTree->item(0)->text(3), QStringLiteral("Статья"));
    // The smallest method key is used as the parameter of the new method. The stored parameter row
    // is later found by IdBaseMethodParam equal to this key.
    const int param = sql(QStringLiteral("select min(IdBaseMethod) from MD_BaseMethods")).toInt();
    answer = [&](QDialog &dialog) {
        auto *d = qobject_cast<TfmMethod *>(&dialog);
        d->edName->setText(QStringLiteral("С параметром"));
        d->edAlias->setText(prefix + QStringLiteral("_m"));
        d->AddParam(param);
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(card->EditMethod(nullptr));
    // Each kind of edit sets its own flag, and the four flags are combined with OR.
    EXPECT_EQ(card->Changes, TfmTypeCard::chGeneral | TfmTypeCard::chBaseAttribs | TfmTypeCard::chDerivedAttribs |
                                 TfmTypeCard::chMethods);

    // Saving through the Apply button. Any error would appear as a box, which the next assert
    // prints.
    card->btnApply->click();
    ASSERT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text.toStdString();
    ASSERT_EQ(sent.size(), 1);
    // The derived attribute's dialog set no default method. The document must still carry the
    // IdBaseMethod element, empty, in either of its two empty forms.
    EXPECT_TRUE(sent[0].contains(QStringLiteral("<IdBaseMethod/>")) || sent[0].contains(QStringLiteral("<IdBaseMethod></IdBaseMethod>")))
        << "a related attribute without default method";
    // The new key is found by the alias fillGeneral set, independently of what the card reports.
    const int id = sql(QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = :a"), {prefix}).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(card->IdBaseType, id);
    EXPECT_EQ(card->pKod->text(), QStringLiteral("Код: %1").arg(id));
    EXPECT_EQ(card->Changes, 0);
    EXPECT_FALSE(card->btnApply->isEnabled());
    EXPECT_EQ(count(QStringLiteral("select count(*) from MD_BaseAttribs where IdBaseType = :t"), {id}), 7);
    // Seven distinct attribute types prove that each kind was stored as its own type, not only
    // that seven rows exist.
    EXPECT_EQ(count(QStringLiteral("select count(distinct IdBaseAttribType) from MD_BaseAttribs where IdBaseType = :t"), {id}), 7);
    EXPECT_TRUE(sql(QStringLiteral("select IdBaseMethod from MD_DerivedAttribs where IdBaseType = :t"), {id}).isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from MD_BaseMethodParams p join MD_BaseMethods m using (IdBaseMethod) "
                                   "where m.IdBaseType = :t and p.IdBaseMethodParam = :p"),
                    {id, param}),
              1);
    // After the save the pages are reloaded, so the rows carry keys from the database instead of
    // 0.
    EXPECT_EQ(card->BaseTree->count(), 7) << "reloaded with the stored ids";
    EXPECT_GT(card->BaseAttribOf(card->BaseTree->item(0))->Id, 0);

    // The check-out moved to the new type: a second login sees it locked.
    qv::data::Connection second;
    shelltest::connect(second, other->name(), shelltest::TestLogin::password());
    EXPECT_EQ(shelltest::sqlValue(second, QStringLiteral("select IsCheckedOut from sp_APP_GetBTCheckedOut(:id)"), {id}).toInt(), 1);
    card->reject();
    EXPECT_EQ(shelltest::sqlValue(second, QStringLiteral("select IsCheckedOut from sp_APP_GetBTCheckedOut(:id)"), {id}).toInt(), 0);
}

TEST_F(TypeCard, AnIconChangeSendsNoDocumentAndTheDuplicatesOnlyTheirSwitch)
{
    const int id = storedType();
    auto card = newCard();
    card->SetIdBaseType(id);
    ASSERT_GE(data->IconIds.size(), 2);
    // The closed picker was empty, so it takes the same icon as the open one. While the two
    // pickers hold the same icon, the copy-to-close button stays disabled. Once they differ, both
    // copy buttons are enabled.
    card->SetPickerId(card->edOpen, iconId(1));
    EXPECT_EQ(TfmTypeCard::PickerId(card->edClose), iconId(1)) << "the empty closed icon takes the open one";
    EXPECT_FALSE(card->btnCopyToClose->isEnabled());
    card->SetPickerId(card->edClose, iconId(0));
    EXPECT_TRUE(card->btnCopyToClose->isEnabled());
    EXPECT_TRUE(card->btnCopyToOpen->isEnabled());
    // Only the icon flag is set, so the save should run only the icon step.
    EXPECT_EQ(card->Changes, TfmTypeCard::chIcons);
    {
        // The counter records the statements run on the admin connection inside this block only.
        shelltest::StatementCounter statements(*admin);
        card->SaveType();
        EXPECT_TRUE(sent.isEmpty()) << "no document";
        // Exactly one call of the view procedure, and neither the type procedure nor the card
        // procedure, shows that an icon-only save sends just the icons.
        EXPECT_EQ(statements.statements.filter(QStringLiteral("sp_APP_BaseTypeView"), Qt::CaseInsensitive).size(), 1);
        EXPECT_TRUE(statements.statements.filter(QStringLiteral("sp_APP_BaseTypes"), Qt::CaseInsensitive).isEmpty());
        EXPECT_TRUE(statements.statements.filter(QStringLiteral("sp_APP_InstanceCards"), Qt::CaseInsensitive).isEmpty());
    }
    EXPECT_EQ(sql(QStringLiteral("select IdIconOpened from APP_BaseTypeView where IdBaseType = :t"), {id}).toInt(), iconId(1));
    EXPECT_EQ(sql(QStringLiteral("select IdIconClosed from APP_BaseTypeView where IdBaseType = :t"), {id}).toInt(), iconId(0));

    // The stored switch is read first so the test can flip it whichever way the demo data holds
    // it.
    const bool before = sql(QStringLiteral("select ShowDuplicates from MD_BaseTypes where IdBaseType = :t"), {id}).toBool();
    card->edDupl->setChecked(!before);
    EXPECT_EQ(card->Changes, TfmTypeCard::chDuplicates);
    card->SaveType();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(sql(QStringLiteral("select ShowDuplicates from MD_BaseTypes where IdBaseType = :t"), {id}).toBool(), !before);
    // After the save the checkbox shows the value read back from the database, which must equal
    // the flipped value.
    EXPECT_EQ(card->edDupl->isChecked(), !before) << "read back after the save";
    card->reject();
}

TEST_F(TypeCard, ASaveFailingAtTheIconsStoresNothingAndKeepsTheEdits)
{
    // Copying an existing icon row gives a new key that the test can delete without touching demo
    // icons.
    const int doomed = sql(QStringLiteral("insert into APP_Icons (IconValue, IdGroup) select IconValue, IdGroup from APP_Icons "
                                        "order by IdIcon limit 1 returning IdIcon"))
                           .toInt();
    // The images are reloaded so the pickers offer the new key. Without this, SetPickerId would
    // have nothing to select, and the assert below would fail.
    data->LoadIconImages();
    auto card = newCard();
    card->SetIdBaseType(0);
    fillGeneral(*card);
    addBaseAttrib(*card, 7, prefix + QStringLiteral("_s"));
    card->SetPickerId(card->edOpen, doomed);
    ASSERT_EQ(TfmTypeCard::PickerId(card->edOpen), doomed);
    const unsigned char flags = card->Changes;
    // The icon row is deleted only after the picker holds its key, so the icon step of the save
    // fails at the database.
    sql(QStringLiteral("delete from APP_Icons where IdIcon = :i"), {doomed});

    // One document in sent shows that the document step ran before the icon step. The alias lookup
    // and the closed transaction show that both steps were undone together.
    EXPECT_THROW(card->SaveType(), qv::Exception);
    EXPECT_EQ(sent.size(), 1) << "the document went to the controller";
    EXPECT_EQ(count(QStringLiteral("select count(*) from MD_BaseTypes where BaseTypeAlias = :a"), {prefix}), 0) << "rolled back";
    EXPECT_FALSE(admin->inTransaction());
    // The card keeps the flags, the key 0, the "Новый тип" text and the single unsaved attribute.
    // The failed save neither reloaded the card nor took the new key.
    EXPECT_EQ(card->Changes, flags);
    EXPECT_EQ(card->IdBaseType, 0);
    EXPECT_EQ(card->pKod->text(), QStringLiteral("Новый тип"));
    EXPECT_EQ(card->BaseTree->count(), 1) << "no reload";
    EXPECT_EQ(card->edName->text(), QStringLiteral("Тип ") + prefix);

    // With both pickers cleared, the same card saves again, and exactly one type with the alias
    // exists. The failed attempt therefore left no row behind.
    card->SetPickerId(card->edOpen, 0);
    card->SetPickerId(card->edClose, 0);
    card->SaveType();
    EXPECT_EQ(count(QStringLiteral("select count(*) from MD_BaseTypes where BaseTypeAlias = :a"), {prefix}), 1) << "one type";
    EXPECT_GT(card->IdBaseType, 0);
    card->reject();
    // The icon row no longer exists, so the images are reloaded to drop its key from the data
    // module.
    data->LoadIconImages();
}

TEST_F(TypeCard, RunningAnEditedMethodSavesFirst)
{
    const int id = storedType(true);
    auto card = newCard();
    card->SetIdBaseType(id);
    ASSERT_EQ(card->MethodTree->count(), 1);
    card->MethodTree->setFocusedTreeNode(card->MethodTree->item(0));
    // Only the name is changed. Returning Accepted marks the methods page changed.
    answer = [](QDialog &dialog) {
        qobject_cast<TfmMethod *>(&dialog)->edName->setText(QStringLiteral("Изменённый"));
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(card->EditMethod(card->MethodTree->item(0)));
    QString shown;
    // The results form is modal. Its title is read, and it is rejected from the event loop once it
    // runs.
    OnMethodResultsShown = [&](TfmMethodRes &form) {
        shown = form.windowTitle();
        QTimer::singleShot(0, &form, &QDialog::reject);
    };
    // Enabled states are recomputed from the focused row and the flags, which the assert on the
    // execute action needs.
    card->UpdateActions();
    ASSERT_TRUE(card->aExecMethod->isEnabled());
    card->aExecMethod->trigger();
    // Running the method sent one document first. The stored name and the results title both carry
    // the edited name, so the method ran only after the save.
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(sql(QStringLiteral("select BaseMethodName from MD_BaseMethods where IdBaseType = :t"), {id}).toString(),
              QStringLiteral("Изменённый"));
    EXPECT_EQ(shown, QStringLiteral("Результаты для метода: Изменённый"));
    EXPECT_TRUE(boxes->boxes.empty()) << boxes->boxes.front().text.toStdString();
    card->reject();
}

TEST_F(TypeCard, DeletingAsksWithTheNameAndMarksItsList)
{
    const int id = storedType(true);
    auto card = newCard();
    card->SetIdBaseType(id);
    // A derived attribute with relation key 1 is added, so all three lists have one row to delete.
    answer = [this](QDialog &dialog) {
        auto *d = qobject_cast<TfmDerivedAttrib *>(&dialog);
        d->edName->setText(QStringLiteral("Ссылка"));
        d->SetTypeKey(ArticleType);
        d->SetRelatKey(1);
        d->edAlias->setText(prefix + QStringLiteral("_link"));
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(card->EditDerivedAttrib(nullptr));
    // The flags are cleared after the additions, so each deletion's own flag can be seen alone.
    card->Changes = 0;
    struct Case {
        qv::grid::TreeList *list;
        QAction *action;
        unsigned char flag;
        QString question;
    };
    // Each question names the row in quotes. The base attribute's name is "Атрибут " plus its
    // alias, as addBaseAttrib set it.
    const QList<Case> cases = {
        {card->BaseTree, card->aDeleteBase, TfmTypeCard::chBaseAttribs,
         QStringLiteral("Удалить атрибут \"Атрибут %1_s\"?").arg(prefix)},
        {card->DerivedTree, card->aDeleteDerived, TfmTypeCard::chDerivedAttribs, QStringLiteral("Удалить атрибут \"Ссылка\"?")},
        {card->MethodTree, card->aDeleteMethod, TfmTypeCard::chMethods, QStringLiteral("Удалить метод \"Все\"?")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        c.list->setFocusedTreeNode(c.list->item(0));
        // Earlier boxes are cleared, so the size check counts only this deletion's question.
        boxes->boxes.clear();
        // No keeps the row and sets no flag.
        boxes->answer({mrNo});
        c.action->trigger();
        ASSERT_EQ(boxes->boxes.size(), 1u);
        EXPECT_EQ(boxes->boxes[0].text, c.question);
        EXPECT_EQ(c.list->count(), 1) << "No keeps the row";
        EXPECT_EQ(card->Changes & c.flag, 0);
        // Yes removes the row and sets that list's flag. The delete action then turns off, because
        // no row is left to focus.
        boxes->answer({mrYes});
        c.action->trigger();
        EXPECT_EQ(c.list->count(), 0);
        EXPECT_EQ(card->Changes & c.flag, c.flag);
        EXPECT_FALSE(c.action->isEnabled()) << "no row left";
    }
    // Clearing the flags lets reject close without a question.
    card->Changes = 0;
    card->reject();
}

TEST_F(TypeCard, AnIconNewToTheLibraryRefillsThePickers)
{
    auto card = newCard();
    card->SetIdBaseType(0);
    // A copy of an existing icon gives a key the card's pickers do not yet hold, as the next
    // assert confirms.
    const int added = sql(QStringLiteral("insert into APP_Icons (IconValue, IdGroup) select IconValue, IdGroup from APP_Icons "
                                         "order by IdIcon limit 1 returning IdIcon"))
                          .toInt();
    ASSERT_LT(card->edClose->findData(added), 0);
    int offered = -1;
    // The chooser hook receives the picker's current key and writes the chosen key back, returning
    // true for a choice.
    card->ChooseIconId = [&](int &icon) {
        offered = icon;
        icon = added;
        return true;
    };
    card->btnSelectClose->click();
    // The closed picker was empty, so the chooser was offered 0.
    EXPECT_EQ(offered, 0) << "an empty picker offers 0";
    EXPECT_EQ(TfmTypeCard::PickerId(card->edClose), added);
    EXPECT_EQ(TfmTypeCard::PickerId(card->edOpen), added) << "the empty open icon takes the closed one";
    // Both pickers were refilled from the library, so the open picker also holds the new key and
    // not only the one clicked.
    EXPECT_GE(card->edOpen->findData(added), 0) << "both pickers were filled anew";
    EXPECT_TRUE(card->Changes & TfmTypeCard::chIcons);
    card->Changes = 0;
    card->reject();
    // The test icon is removed and the images reloaded, so later tests do not see it.
    sql(QStringLiteral("delete from APP_Icons where IdIcon = :i"), {added});
    data->LoadIconImages();
}

// ---- locks and view-only mode

TEST_F(TypeCard, ATypeAnotherLoginHoldsOpensViewOnly)
{
    const int id = storedType();
    // The lock is written directly as a row for the other login, so this login sees the type as
    // held.
    sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('T', :id, :u)"), {id, other->name()});

    // The unlock offer: No opens the card for viewing.
    boxes->answer({mrNo});
    bool shown = false;
    // ShowTypeCard runs the card modally, so the checks run in this hook. The card is then
    // rejected from the event loop.
    OnTypeCardShown = [&](TfmTypeCard &card) {
        shown = true;
        EXPECT_TRUE(card.ReadOnly);
        EXPECT_EQ(card.pState->text(), QStringLiteral("Только просмотр"));
        EXPECT_FALSE(card.aAddBase->isEnabled());
        EXPECT_FALSE(card.btnApply->isEnabled());
        EXPECT_TRUE(card.edName->isReadOnly());
        EXPECT_TRUE(card.btnSelectOpen->isHidden());
        EXPECT_FALSE(card.UserGroups->AllowInsert());
        qvtest::saveScreenshot(&card, QStringLiteral("typecard_viewonly"));
        QTimer::singleShot(0, &card, &QDialog::reject);
    };
    ShowTypeCard(id, 0, false);
    EXPECT_TRUE(shown);
    // Refusing the unlock offer leaves the lock row under the other login.
    EXPECT_EQ(sql(QStringLiteral("select UserName from APP_CheckOuts where ItemType = 'T' and DBID = :id"), {id}).toString(),
              other->name()) << "the other login keeps its lock";

    // Cancel in the unlock offer opens nothing.
    shown = false;
    // Cancel in the offer ends ShowTypeCard with SilentAbort, and no card is shown.
    boxes->answer({mrCancel});
    EXPECT_THROW(ShowTypeCard(id, 0, false), qv::data::SilentAbort);
    EXPECT_FALSE(shown);

    // A check-out that fails while the card opens the type also leaves it view-only.
    auto card = newCard();
    // Opened directly, the card's check-out fails because the other login holds the type, and the
    // card falls back to view-only.
    card->SetIdBaseType(id);
    EXPECT_TRUE(card->ReadOnly);
    EXPECT_EQ(card->pState->text(), QStringLiteral("Только просмотр"));
    card->reject();
}

TEST_F(TypeCard, SettingsProceduresRefuseWhileAnotherLoginHoldsTheType)
{
    const int id = storedType();
    // The card row's key is read before the lock is written. With the other login's lock in place,
    // this same call is refused.
    const int cardRow = sql(QStringLiteral("select IdInstanceCard from sp_APP_InstanceCards(null, :t, 3)"), {id}).toInt();
    sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('T', :id, :u)"), {id, other->name()});
    // Each statement stores some part of a type's settings. The %1 in the last two is the card row
    // read above.
    const QStringList refused = {
        QStringLiteral("select sp_APP_BaseTypeView(:t, 0, 0, true, 0)"),
        QStringLiteral("select sp_APP_SetBTTreeView(:t, true)"),
        QStringLiteral("select sp_APP_InstanceCards(null, :t, 3)"),
        QStringLiteral("select sp_APP_InstanceCards(%1, null, 3, 10, 10, null, null, null, 1)").arg(cardRow),
        QStringLiteral("select sp_APP_InstanceCards(%1, null, null, null, null, null, null, null, 2)").arg(cardRow),
    };
    for (const QString &statement : refused) {
        SCOPED_TRACE(statement.toStdString());
        try {
            // Each statement goes through the admin connection. Its error must name the holder.
            sql(statement, {id});
            ADD_FAILURE() << "accepted";
        } catch (const qv::Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("заблокирован пользователем ") + other->name())) << e.message().toStdString();
        }
    }
    // Reading the switch stays open to everyone, and the holder itself may store.
    EXPECT_NO_THROW(sql(QStringLiteral("select ShowDuplicates from sp_APP_SetBTTreeView(:t)"), {id}));
    // Once the lock belongs to the current user, the same store call that was refused goes
    // through.
    sql(QStringLiteral("update APP_CheckOuts set UserName = current_user where ItemType = 'T' and DBID = :id"), {id});
    EXPECT_NO_THROW(sql(QStringLiteral("select sp_APP_BaseTypeView(:t, 0, 0, true, 0)"), {id}));
    // A grant without the operation is refused by the procedure.
    qv::data::Connection second;
    shelltest::connect(second, other->name(), shelltest::TestLogin::password());
    try {
        shelltest::sqlValue(second, QStringLiteral("select st_USR_AllowedBaseTypes(1, :t, 0)"), {id});
        ADD_FAILURE() << "granted";
    } catch (const qv::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Недостаточно прав"))) << e.message().toStdString();
    }
}

// ---- roles

TEST_F(TypeCard, RolesAreGrantedThroughThePickerAndRevoked)
{
    const int id = storedType();
    auto card = newCard();
    card->SetIdBaseType(id);
    // The row count before the grant, since a stored type may already have roles.
    const int before = card->UserGroups->recordCount();
    QString caption;
    // The picker hook gets the query of roles and the chooser's caption. It returns whether a
    // record was chosen, here by positioning on "Редакторы".
    card->PickRecord = [&](qv::data::Query *query, const QString &text) {
        caption = text;
        return query->locate(QStringLiteral("RoleName"), QStringLiteral("Редакторы"));
    };
    // The insert opens the picker and posts the chosen role at once. The dataset is back in Browse
    // with one more row, and the grant exists in the database.
    card->UserGroups->insert();
    EXPECT_EQ(caption, QStringLiteral("Выберите группу пользователей"));
    EXPECT_EQ(card->UserGroups->state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(card->UserGroups->recordCount(), before + 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from USR_AllowedBaseTypes a join USR_Roles r using (IdRole) "
                                   "where a.IdBaseType = :t and r.RoleName = 'Редакторы'"),
                    {id}),
              1);
    // The query of available roles is closed again after the pick.
    EXPECT_FALSE(card->AvGroups->active());

    // The chooser as the program shows it: the group's name under its caption, the key hidden.
    QStringList headers;
    // The real chooser is used this time. The modal hook reads its visible column captions and
    // rejects it, so only the role name column is visible.
    card->PickRecord = [](qv::data::Query *query, const QString &text) { return SelectFromQuery(query, text); };
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *chooser = qobject_cast<TfmDBSelect *>(modal);
        ASSERT_NE(chooser, nullptr) << modal->metaObject()->className();
        for (int i = 0; i < chooser->DBGrid1->visibleColumnCount(); ++i)
            headers << chooser->DBGrid1->visibleColumn(i)->caption();
        qvtest::saveScreenshot(chooser, QStringLiteral("typecard_role_chooser"));
        chooser->reject();
    });
    card->UserGroups->insert();
    EXPECT_EQ(headers, QStringList{QStringLiteral("Название группы")});
    // The rejected chooser added no row.
    EXPECT_EQ(card->UserGroups->recordCount(), before + 1);

    // A cancelled picker leaves no row behind; an edit is refused silently.
    card->PickRecord = [](qv::data::Query *, const QString &) { return false; };
    card->UserGroups->insert();
    EXPECT_EQ(card->UserGroups->state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(card->UserGroups->recordCount(), before + 1);
    // Grants cannot be edited. edit ends in SilentAbort, which shows no message.
    EXPECT_THROW(card->UserGroups->edit(), qv::data::SilentAbort);

    ASSERT_TRUE(card->UserGroups->locate(QStringLiteral("RoleName"), QStringLiteral("Редакторы")));
    // Deleting the row revokes the grant in the database.
    card->UserGroups->deleteRecord();
    EXPECT_EQ(count(QStringLiteral("select count(*) from USR_AllowedBaseTypes a join USR_Roles r using (IdRole) "
                                   "where a.IdBaseType = :t and r.RoleName = 'Редакторы'"),
                    {id}),
              0);
    card->reject();
}

// ---- preview switches

TEST_F(TypeCard, ThePreviewSwitchesSurviveARestart)
{
    {
        // A scope ensures the first card is destroyed before the second is built. The switch it
        // changed is read back by the new card.
        auto card = newCard();
        EXPECT_TRUE(card->DerivedTree->testOption(qv::grid::TreeListOption::Preview)) << "on by default";
        // The derived page is made current, so the preview action reflects the derived tree's
        // option.
        card->PageControl->setCurrentWidget(card->tsDerivedAttribs);
        card->UpdateActions();
        EXPECT_TRUE(card->aShowPreview->isChecked());
        card->aShowPreview->trigger();
        EXPECT_FALSE(card->DerivedTree->testOption(qv::grid::TreeListOption::Preview));
        card->reject();
    }
    auto card = newCard();
    // The second card starts with the derived preview off and the other two still on. The switch
    // is kept per list.
    EXPECT_FALSE(card->DerivedTree->testOption(qv::grid::TreeListOption::Preview));
    EXPECT_TRUE(card->BaseTree->testOption(qv::grid::TreeListOption::Preview));
    EXPECT_TRUE(card->MethodTree->testOption(qv::grid::TreeListOption::Preview));
    // The default is restored, so later tests and runs start with the preview on.
    card->DerivedTree->setOption(qv::grid::TreeListOption::Preview, true);
    card->reject();
}

// ---- pictures

TEST_F(TypeCard, ScreenshotsOfThePages)
{
    auto card = newCard();
    card->SetIdBaseType(ArticleType);
    card->show();
    // One name per page in page order. The loop indexes this list by page, so the card must have
    // no more than five pages.
    const QStringList names = {QStringLiteral("general"), QStringLiteral("baseattribs"), QStringLiteral("derivedattribs"),
                               QStringLiteral("methods"), QStringLiteral("users")};
    for (int i = 0; i < card->PageControl->count(); ++i) {
        card->PageControl->setCurrentIndex(i);
        QApplication::processEvents();
        // A non-empty result is the path of the saved picture.
        EXPECT_FALSE(qvtest::saveScreenshot(card.get(), QStringLiteral("typecard_article_") + names[i]).isEmpty());
    }
    card->reject();

    auto fresh = newCard();
    fresh->SetIdBaseType(0);
    fresh->SetGroup(PublicationsGroup);
    fresh->show();
    QApplication::processEvents();
    EXPECT_FALSE(qvtest::saveScreenshot(fresh.get(), QStringLiteral("typecard_new")).isEmpty());
    // The fresh card is marked changed, so the flags are cleared to close without a question.
    fresh->Changes = 0;
    fresh->reject();
}

} // namespace

// ---- the layouts of a type's instances

namespace {
// The demo type that has a designed card row, list controls and a related attribute.
constexpr int RubricType = 1; // "Рубрика"
}

TEST_F(TypeCard, CardSettingsLoadFromTheCardRow)
{
    // A type that has no card row at all.
    const int plain = storedType(); // no card row
    // The extra letter gives the second type its own alias, for example "TC9b", next to "TC9".
    prefix += QStringLiteral("b");
    const int listOnly = storedType(); // a row with a list layout and no card layout
    // A row with only a list layout and style 2, to show that the card switch follows the card
    // layout and not the row's presence.
    sql(QStringLiteral("insert into APP_InstanceCards (IdBaseType, FormStyle, FormWidth, FormHeight, ListControls) "
                       "values (:t, 2, 640, 480, '[FIELDS]')"),
        {listOnly});
    // The cases below expect a designed card for the rubric, so its layout must not be empty.
    const QString rubricCard = sql(QStringLiteral("select coalesce(CardControls, '') from APP_InstanceCards where IdBaseType = 1")).toString();
    ASSERT_FALSE(rubricCard.isEmpty());
    const QVariantList rubricRow = {sql(QStringLiteral("select FormStyle from APP_InstanceCards where IdBaseType = 1")),
                                    sql(QStringLiteral("select FormWidth from APP_InstanceCards where IdBaseType = 1")),
                                    sql(QStringLiteral("select FormHeight from APP_InstanceCards where IdBaseType = 1"))};
    struct Case {
        const char *what;
        int id;
        bool readOnly;
        bool standard;
        int style, width, height;
        QString card, list;
    };
    // Without a row, and with an empty card layout, the standard switch is on, the style is -1 and
    // the sizes are 0. The list layout is still loaded from the row. The view-only case reloads
    // the rubric after SetReadOnlyMode and expects the same card values; its list layout is not
    // checked.
    const Case cases[] = {
        {"designed card", RubricType, false, false, rubricRow[0].toInt(), rubricRow[1].toInt(), rubricRow[2].toInt(),
         rubricCard, sql(QStringLiteral("select coalesce(ListControls, '') from APP_InstanceCards where IdBaseType = 1")).toString()},
        {"no row", plain, false, true, -1, 0, 0, QString(), QString()},
        {"empty card layout", listOnly, false, true, -1, 0, 0, QString(), QStringLiteral("[FIELDS]")},
        {"view-only designed card", RubricType, true, false, rubricRow[0].toInt(), rubricRow[1].toInt(), rubricRow[2].toInt(),
         rubricCard, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto card = newCard();
        card->SetIdBaseType(c.id);
        if (c.readOnly) {
            // View-only mode is set after loading, so the settings are read again to get its
            // enabled states.
            card->SetReadOnlyMode();
            card->ReadCardSettings();
        }
        EXPECT_EQ(card->edCard->isChecked(), c.standard);
        EXPECT_EQ(card->edStyle->currentIndex(), c.style);
        EXPECT_EQ(card->edWidth->value(), c.width);
        EXPECT_EQ(card->edHeight->value(), c.height);
        EXPECT_EQ(card->CardControls, c.card);
        if (!c.readOnly) {
            EXPECT_EQ(card->ListControls, c.list);
        }
        // The width is editable only for a designed card. The design button is enabled only for a
        // designed card and only outside view-only mode, while the two list buttons depend on
        // view-only mode alone.
        EXPECT_EQ(card->edWidth->isEnabled(), !c.standard);
        EXPECT_EQ(card->BtnDesign->isEnabled(), !c.standard && !c.readOnly);
        EXPECT_EQ(card->BtnDesPrev->isEnabled(), !c.readOnly);
        EXPECT_EQ(card->BtnDesList->isEnabled(), !c.readOnly);
        // The style combo is hidden for every case, whatever style the row holds.
        EXPECT_FALSE(card->edStyle->isVisibleTo(card.get()));
        EXPECT_EQ(card->Changes, 0) << "loading marks nothing";
        card->Changes = 0;
        card->reject();
    }
}

// At the size the card opens with, both layout groups get the height their controls need: every control
// lies inside its group at its full height (the group was once squeezed to an empty strip).
TEST_F(TypeCard, TheLayoutGroupsShowTheirControlsAtTheOpeningSize)
{
    auto card = newCard();
    card->SetIdBaseType(ArticleType);
    card->show();
    QApplication::processEvents();
    // The size after the first layout pass. It is compared again after the screenshot to show that
    // taking the picture resized nothing.
    const QSize opening = card->size();
    // The card must open no higher than 680 pixels.
    EXPECT_LE(opening.height(), 680) << "the card stays a dialog that fits a small screen";
    struct Group {
        QGroupBox *box;
        QList<QWidget *> controls;
    };
    // Each group with the controls it must show in full.
    const Group groups[] = {
        {card->gbCard, {card->edCard, card->lbWidth, card->edWidth, card->lbHeight, card->edHeight, card->BtnPreview,
                        card->BtnDesign, card->BtnDABrowse}},
        {card->gbList, {card->BtnDesPrev, card->BtnDesList, card->edDupl}},
    };
    for (const Group &g : groups) {
        SCOPED_TRACE(g.box->title().toStdString());
        // A group at least as high as its own minimum hint.
        EXPECT_GE(g.box->height(), g.box->minimumSizeHint().height());
        const QRect inside = g.box->contentsRect();
        for (QWidget *w : g.controls) {
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_TRUE(w->isVisible());
            // Every control must lie inside the group's contents rectangle and be as high as its
            // own minimum hint.
            EXPECT_TRUE(inside.contains(w->geometry())) << "geometry " << w->geometry().y() << "+" << w->height()
                                                        << " in a group of height " << g.box->height();
            EXPECT_GE(w->height(), w->minimumSizeHint().height());
        }
    }
    // The card group ends above the list group, which ends above the check-out switch. The groups
    // do not overlap.
    EXPECT_LT(card->gbCard->geometry().bottom(), card->gbList->geometry().top());
    EXPECT_LT(card->gbList->geometry().bottom(), card->edIgnoreCheckOut->geometry().top());
    EXPECT_FALSE(qvtest::saveScreenshot(card.get(), QStringLiteral("typecard_article_layoutgroups")).isEmpty());
    EXPECT_EQ(card->size(), opening);
    card->Changes = 0;
    card->reject();
}

// Saves of the layouts, each from the row a type starts with; the row afterwards, and what the card
// cache gives for the type.
TEST_F(TypeCard, TheLayoutsStepInsertsUpdatesKeepsOrDeletesTheRow)
{
    struct Case {
        const char *what;
        QString startRow; // values of the row at the start, empty: no row
        bool standard;
        QString cardText, listText;
        int rows;         // rows of the type afterwards
        QVariant style;   // FormStyle afterwards
        QString storedCard, storedList;
    };
    const QString layout = QStringLiteral("object TfrmCard: TPanel\n  Width = 400\nend\n");
    // A designed card with no row inserts one with FormStyle 3. With a row, the row is updated and
    // keeps style 1. A standard card deletes a row holding only a card layout. It keeps a row that
    // holds a list layout, but empties its card layout. With no row and no layouts, nothing is
    // made.
    const Case cases[] = {
        {"a designed card without a row inserts one with the dialog style", QString(), false, layout, QString(), 1, 3, layout, QString()},
        {"a designed card with a row updates it", QStringLiteral("1, 300, 200, 'old', null"), false, layout, QString(), 1, 1,
         layout, QString()},
        {"a standard card whose row holds nothing else deletes it", QStringLiteral("1, 300, 200, 'old', null"), true, QString(),
         QString(), 0, QVariant(), QString(), QString()},
        {"a standard card keeps a row with a list layout", QStringLiteral("1, 300, 200, 'old', '[FIELDS]'"), true, QStringLiteral("old"),
         QStringLiteral("[FIELDS]"), 1, 1, QString(), QStringLiteral("[FIELDS]")},
        {"a standard card without a row and without layouts makes none", QString(), true, QString(), QString(), 0, QVariant(),
         QString(), QString()},
    };
    const QString base = prefix;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case stores its own type. The index is appended to the test's prefix, for example
        // "TC12" with "0" to "4".
        prefix = base + QString::number(&c - cases);
        const int id = storedType();
        // The start values are spliced into the insert in column order: style, width, height, card
        // layout, list layout.
        if (!c.startRow.isEmpty())
            sql(QStringLiteral("insert into APP_InstanceCards (IdBaseType, FormStyle, FormWidth, FormHeight, CardControls, ListControls) "
                               "values (:t, %1)").arg(c.startRow),
                {id});
        auto card = newCard();
        card->SetIdBaseType(id);
        // The layout texts and the switch are set directly. MarkChanged then makes the save run
        // the layouts step.
        card->CardControls = c.cardText;
        card->ListControls = c.listText;
        card->edCard->setChecked(c.standard);
        card->MarkChanged(TfmTypeCard::chLayouts);
        // The cache holds the row read before the save.
        TIDRec key;
        // The cache is filled for this type before the save. GetCardLayout afterwards shows
        // whether the save dropped the stale entry.
        MakeIDRec(id, QString(), key);
        data->FindCardInfo(key, true);
        card->SaveType();
        EXPECT_EQ(card->Changes, 0);
        // A layout-only save sends no document.
        EXPECT_TRUE(sent.isEmpty()) << "a layout change sends no document";
        EXPECT_EQ(count(QStringLiteral("select count(*) from APP_InstanceCards where IdBaseType = :t"), {id}), c.rows);
        if (c.rows == 1) {
            EXPECT_EQ(sql(QStringLiteral("select FormStyle from APP_InstanceCards where IdBaseType = :t"), {id}), c.style);
            EXPECT_EQ(sql(QStringLiteral("select coalesce(CardControls, '') from APP_InstanceCards where IdBaseType = :t"), {id}).toString(),
                      c.storedCard);
            EXPECT_EQ(sql(QStringLiteral("select coalesce(ListControls, '') from APP_InstanceCards where IdBaseType = :t"), {id}).toString(),
                      c.storedList);
        }
        int width = 0, height = 0, style = 0;
        QString cached;
        // The cached card layout must equal the stored one. An empty stored layout must give an
        // empty cached text.
        data->GetCardLayout(key, width, height, style, false, cached);
        EXPECT_EQ(cached, c.storedCard) << "the save dropped the type from the card cache";
        card->reject();
    }
}

TEST_F(TypeCard, AFailingLayoutsStepStoresNothingAndKeepsTheDesignersWork)
{
    const int id = storedType();
    auto card = newCard();
    card->SetIdBaseType(id);
    // A name change adds a document to the same save, so both its steps fail together.
    card->edName->setText(QStringLiteral("Новое имя ") + prefix);
    card->CardControls = QStringLiteral("object TfrmCard: TPanel\nend\n");
    card->edCard->setChecked(false);
    // Another row of the type appears meanwhile: inserting a second card row fails in the procedure.
    sql(QStringLiteral("insert into APP_InstanceCards (IdBaseType, CardControls) values (:t, 'other')"), {id});
    // This replacement always inserts a new row. It reopens spCard with the new key and posts, so
    // the type's second row makes the layouts step throw.
    card->SaveCardSettings = [&](int NewId) {
        card->spCard->close();
        card->spCard->parameters().paramByName(u"IdBaseType")->setValue(NewId);
        card->spCard->open();
        card->spCard->insert();
        card->spCard->fieldByName(u"IdBaseType")->setValue(NewId);
        card->spCard->post();
    };
    EXPECT_ANY_THROW(card->SaveType());
    // The failed save keeps the designer's text and both flags, so nothing the user made is lost.
    EXPECT_EQ(card->CardControls, QStringLiteral("object TfrmCard: TPanel\nend\n")) << "no reload after the failure";
    EXPECT_TRUE(card->Changes & TfmTypeCard::chLayouts);
    EXPECT_TRUE(card->Changes & TfmTypeCard::chGeneral);
    // The stored name is still the one storedType set. The document sent before the failing
    // layouts step was undone with it.
    EXPECT_EQ(sql(QStringLiteral("select BaseTypeName from MD_BaseTypes where IdBaseType = :t"), {id}).toString(),
              QStringLiteral("Тип ") + prefix)
        << "the document of the same save was rolled back";
    card->Changes = 0;
    card->reject();
}

TEST_F(TypeCard, TheDesignerItemsOfRubricAndArticle)
{
    for (int type : {RubricType, ArticleType}) {
        SCOPED_TRACE(type);
        auto card = newCard();
        card->SetIdBaseType(type);
        // The card returns new items, and the test deletes them all at the end of each pass.
        const QList<TDesignDataItem *> items = card->CardDesignItems();
        QStringList captions, names;
        QList<int> attribute;
        for (const TDesignDataItem *item : items) {
            captions << item->FieldCaption;
            names << item->FieldName.toString();
            attribute << item->IsAttribute;
            // No item carries a field type name.
            EXPECT_TRUE(item->FieldTypeName.isEmpty());
        }
        QStringList expectedCaptions, expectedNames;
        // Runs a query with :t bound to the type and joins each row's first two columns with the
        // \x1f character, the same way captions and names are joined below.
        auto column = [&](const QString &text) {
            QStringList out;
            qv::data::Query q;
            q.setConnection(admin.get());
            q.setSqlText(text);
            q.parameters().paramByName(u"t")->setValue(type);
            q.open();
            for (q.first(); !q.eof(); q.next())
                out << q.fields().at(0)->value().toString() + u'\x1f' + q.fields().at(1)->value().toString();
            return out;
        };
        QStringList rows;
        // The expected order is: the type's base attributes, its derived attributes, then derived
        // attributes of other types that point at it. Those last are named "type.alias". After
        // them come seven typed free elements named "0" to "6" and an untyped one named "-1".
        for (const TBaseAttrib *a : card->BaseAttribs())
            rows << a->Name + u'\x1f' + a->Alias;
        for (const TDerivedAttrib *d : card->DerivedAttribs())
            rows << d->Name + u'\x1f' + d->Alias;
        rows << column(QStringLiteral("select t.BaseTypeName, t.BaseTypeAlias || '.' || d.DerivedAttribAlias from MD_DerivedAttribs d "
                                      "join MD_BaseTypes t on t.IdBaseType = d.IdBaseType where d.IdBaseTypeDerived = :t "
                                      "order by d.DerivedAttribName"));
        const QStringList kinds = {QStringLiteral("Дробное число"), QStringLiteral("Дата"), QStringLiteral("Логический"),
                                   QStringLiteral("Бинарные данные"), QStringLiteral("Целое число"), QStringLiteral("Текст"),
                                   QStringLiteral("Строка")};
        for (int i = 0; i < 7; ++i)
            rows << QStringLiteral("<Произвольный элемент типа %1>").arg(kinds[i]) + u'\x1f' + QString::number(i);
        rows << QStringLiteral("<Произвольный элемент (нетипизированный)>") + u'\x1f' + QStringLiteral("-1");
        QStringList got;
        for (int i = 0; i < captions.size(); ++i)
            got << captions[i] + u'\x1f' + names[i];
        EXPECT_EQ(got, rows);
        // Everything before the eight free elements counts as an attribute. For example, 3 base
        // rows, 2 derived rows and 1 link back give 14 items, of which the first 6 have
        // IsAttribute 1.
        const int attributes = int(rows.size()) - 8;
        for (int i = 0; i < attribute.size(); ++i)
            EXPECT_EQ(attribute[i], i < attributes ? 1 : 0) << i;
        if (type == RubricType) {
            // Exactly one item comes from the article type, its link to the rubric.
            EXPECT_EQ(got.filter(QStringLiteral("Статья\x1f")).size(), 1) << "the article's link back";
        }
        qDeleteAll(items);
        card->reject();
    }
}

// The sizes the designers get and what the card keeps of the sizes they give back.
TEST_F(TypeCard, TheDesignersGetAndGiveBackTheSizes)
{
    const int id = storedType();
    auto card = newCard();
    card->SetIdBaseType(id);
    int gotWidth = -1, gotHeight = -1;
    // The designer hook records the sizes it is given and returns a layout of 420 by 330.
    // Returning true means OK.
    card->RunCardDesigner = [&](QString &text, int &width, int &height, const QList<TDesignDataItem *> &) {
        gotWidth = width;
        gotHeight = height;
        text = QStringLiteral("object TfrmCard: TPanel\nend\n");
        width = 420;
        height = 330;
        return true;
    };
    // The new type has no stored size, so the designer gets width 500 and height 500.
    card->DesignCardClick();
    EXPECT_EQ(gotWidth, 500);
    EXPECT_EQ(gotHeight, 500) << "height 0 gives 500";
    EXPECT_EQ(card->edWidth->value(), 420);
    // The card keeps 420 and 330 plus 70, which is 400. Design also turns the standard switch off
    // and marks the layouts.
    EXPECT_EQ(card->edHeight->value(), 400) << "the designed height plus 70";
    EXPECT_FALSE(card->edCard->isChecked());
    EXPECT_EQ(card->Changes, TfmTypeCard::chLayouts);
    // The second call gets width 420 and height 400 minus 70, which is 330.
    card->DesignCardClick();
    EXPECT_EQ(gotWidth, 420);
    EXPECT_EQ(gotHeight, 330) << "the shown height minus 70";

    // The first preview design opens at 250 by 500. The sizes it gives back are not kept, so the
    // card keeps 420 by 400.
    card->DesignPreviewClick();
    EXPECT_EQ(gotWidth, 250);
    EXPECT_EQ(gotHeight, 500);
    EXPECT_EQ(card->edWidth->value(), 420) << "the preview's size is not kept";
    EXPECT_EQ(card->edHeight->value(), 400);
    // Once a preview layout exists, the designer gets 0 by 0 and keeps that layout's own size.
    card->DesignPreviewClick();
    EXPECT_EQ(gotWidth, 0) << "an existing preview layout opens at its own size";
    EXPECT_EQ(gotHeight, 0);

    // Cancel in the designer marks nothing.
    card->Changes = 0;
    // The designer returns false, so nothing is marked.
    card->RunCardDesigner = [](QString &, int &, int &, const QList<TDesignDataItem *> &) { return false; };
    card->DesignCardClick();
    EXPECT_EQ(card->Changes, 0);

    // The list designer: Cancel keeps and marks nothing, the clearing result empties, OK stores.
    card->ListControls = QStringLiteral("[FIELDS]\r\nInstanceName=1\r\n");
    // Its tool bar shows every command as a picture, the words as hints.
    qvtest::ToolBarPictures pictures;
    // The list designer is shown and inspected, then answered with Rejected, which is its Cancel.
    answer = [&](QDialog &dialog) {
        dialog.show();
        QApplication::processEvents();
        pictures.look(&dialog, [](QToolBar *bar) { return bar->objectName(); }, true);
        qvtest::saveScreenshot(&dialog, QStringLiteral("typecard_listdesign"));
        dialog.hide();
        return int(QDialog::Rejected);
    };
    card->DesignListClick();
    // The tool bars hold nine buttons, all with real pictures.
    EXPECT_EQ(pictures.buttons, 9);
    EXPECT_EQ(pictures.withoutPicture, QStringList());
    EXPECT_EQ(pictures.letterTiles, QStringList());
    EXPECT_EQ(card->Changes, 0);
    EXPECT_FALSE(card->ListControls.isEmpty());
    // IgnoreResult empties the list layout and marks the layouts.
    answer = [](QDialog &) { return TfmListDesign::IgnoreResult; };
    card->DesignListClick();
    EXPECT_TRUE(card->ListControls.isEmpty());
    EXPECT_EQ(card->Changes, TfmTypeCard::chLayouts);
    // Accepted stores the dialog's layout, which again holds a [FIELDS] section.
    answer = [](QDialog &) { return int(QDialog::Accepted); };
    card->DesignListClick();
    EXPECT_TRUE(card->ListControls.contains(QStringLiteral("[FIELDS]")));
    card->Changes = 0;
    card->reject();
}

TEST_F(TypeCard, BrowseSetupIsEnabledOnlyWithARowARelatedAttributeAndADesignedCard)
{
    const int plain = storedType();
    // This type gets a row with a designed card layout but has no related attribute, so only that
    // condition fails for it.
    sql(QStringLiteral("insert into APP_InstanceCards (IdBaseType, CardControls) values (:t, 'x')"), {plain});
    int opened = -1;
    {
        auto card = newCard();
        card->SetIdBaseType(RubricType); // a row, a designed card and a related attribute
        // The hook receives the key of the card row the setup would open.
        card->RunBrowseSetup = [&](int idCard, bool) { opened = idCard; };
        EXPECT_TRUE(card->aDABrowse->isEnabled());
        card->aDABrowse->trigger();
        EXPECT_EQ(opened, sql(QStringLiteral("select IdInstanceCard from APP_InstanceCards where IdBaseType = 1")).toInt());
        // Switching to the standard card turns the action off at once, before any save.
        card->edCard->setChecked(true);
        EXPECT_FALSE(card->aDABrowse->isEnabled()) << "standard card";
        card->Changes = 0;
        card->reject();
    }
    {
        auto card = newCard();
        card->SetIdBaseType(plain);
        EXPECT_FALSE(card->aDABrowse->isEnabled()) << "no related attribute";
        card->reject();
    }
    {
        auto card = newCard();
        card->SetIdBaseType(0);
        // An unstored type has no row, so browse setup is off. Previewing its card raises an error
        // naming the need to save first.
        EXPECT_FALSE(card->aDABrowse->isEnabled()) << "not stored";
        card->Changes = 0;
        try {
            card->PreviewCardClick();
            ADD_FAILURE() << "no error";
        } catch (const qv::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Для просмотра карточки экземпляра базовый тип должен быть сохранен"));
        }
        card->reject();
    }
}
