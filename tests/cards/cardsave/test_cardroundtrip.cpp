// Every demo card through a whole round: a new value typed into each editable attribute control, a link
// added to or changed in each link control, a row changed in a query grid, OK; then the card opened
// again. Each control shows what was set, and the stored instance differs from before exactly in the
// attributes that were changed.

#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrderivedcontrol.h"
#include "cards/related/tzrderivedquerycontrol.h"
#include "cards/standard/tzrstandarddatecontrol.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/gridframe/tfrmgrid.h"

#include "boxanswers.h"
#include "cardsavetest.h"
#include "gridcell.h"

#include <QDomElement>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>

namespace {

// What a control shows: an attribute control's value as text, a related control's ids in order.
QString roundTripShown(TZRBaseControl *control)
{
    if (auto *derived = qobject_cast<TZRDerivedControl *>(control)) {
        QStringList ids;
        for (int i = 0; i < derived->GetCount(); ++i)
            ids << QString::number(derived->DerivedValue(i));
        return ids.join(u',');
    }
    if (auto *attribute = qobject_cast<TZRAttributeControl *>(control))
        return attribute->GetStringValue();
    return QString();
}

// The editor of the control that takes typed text, nullptr for none.
QWidget *roundTripEditor(TZRBaseControl *control)
{
    QWidget *inner = control->Control();
    if (!inner)
        return nullptr;
    if (qobject_cast<QLineEdit *>(inner) || qobject_cast<QPlainTextEdit *>(inner))
        return inner;
    // The spin edit of numbers and the list edit of recent values type into a line edit of their own.
    if (inner->inherits("TQELSpinEdit") || inner->inherits("TZRMRUEdit"))
        return inner->findChild<QLineEdit *>();
    return nullptr;
}

// Types a new value into the control as the user does; false when the control takes no typed value.
bool roundTripType(TZRAttributeControl *control, int round)
{
    QWidget *editor = roundTripEditor(control);
    if (!editor)
        return false;
    QString text;
    switch (control->DataType) {
    case btString:
    case btText:
        text = QStringLiteral("Новое значение %1").arg(round);
        break;
    case btDate: {
        QChar sep = u'.';
        if (auto *standard = qobject_cast<TZRStandardDateControl *>(control))
            sep = standard->DateSeparator();
        text = QStringList{QStringLiteral("15"), QStringLiteral("03"), QStringLiteral("2025")}.join(sep);
        break;
    }
    case btInt:
    case btFloat:
        text = QString::number(40 + round);
        break;
    default:
        return false;
    }
    QTest::mouseClick(editor, Qt::LeftButton);
    editor->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    TypeText(editor, text);
    QApplication::processEvents();
    return control->GetModified();
}

// Another instance of the linked type that the control does not hold yet, 0 when there is none.
int roundTripOtherInstance(TZRDerivedControl *control)
{
    QStringList held{QStringLiteral("0")};
    for (int i = 0; i < control->GetCount(); ++i)
        held << QString::number(control->DerivedValue(i));
    return DemoValue(CardSave::db(), QStringLiteral("select min(IdInstance) from MD_Instances where IdBaseType = :t "
                                                    "and IdInstance not in (%1)")
                                         .arg(held.join(u',')),
                     {control->IdBaseType()})
        .toInt();
}

} // namespace

TEST_F(CardSave, EveryDemoCardKeepsEveryValueAndLinkThroughASaveAndAReopen)
{
    // Each list with the instance to open: by name, or the first of its type (a type whose instances take
    // their names from the type).
    const struct {
        const char *list, *instance;
    } cards[] = {
        {"Авторы", "Петров Сергей Николаевич"},
        {"Статьи", "Городские новости недели"},
        {"Рубрики", "Наука"},
        {"Рукописи (элементы карточек)", "Рукопись о телескопах"},
        {"Выпуски (таблица запроса)", "CardQuery"},
        {"Фотоальбомы", "Летний альбом"},
    };
    int round = 0;
    for (const auto &c : cards) {
        SCOPED_TRACE(c.list);
        BoxAnswers boxes({}, mrYes);
        ++round;
        const int id = DemoValue(db(), "select coalesce((select min(IdInstance) from MD_Instances where InstanceName = :n), "
                                       "(select min(i.IdInstance) from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType "
                                       "where t.BaseTypeAlias = :a))",
                                 {QString::fromUtf8(c.instance), QString::fromUtf8(c.instance)})
                           .toInt();
        ASSERT_GT(id, 0) << c.instance;
        TfmMetaData *list = openList(QString::fromUtf8(c.list));
        ASSERT_NE(list, nullptr);
        TfrmInstanceCard *card = openCard(list, id);
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(card->DefaultLayout);
        const int type = card->IdBaseType;
        const QMap<QString, QString> before = StoredInstanceValues(type, id);

        // The edits, and what each control shows after them.
        QStringList edited, gridAliases;
        QMap<QString, QString> shown;
        for (TZRBaseControl *control : card->Controls) {
            const QString alias = control->GetAttribAlias();
            if (control->GetReadOnly())
                continue;
            if (auto *grid = qobject_cast<TZRDerivedQueryControl *>(control)) {
                // A cell of the first row in the grid's own editor.
                ASSERT_NO_FATAL_FAILURE(qvtest::editGridCell(grid->Frame()->Grid, 0, QStringLiteral("CardLists.Code"),
                                                             QStringLiteral("РТ-%1").arg(round)));
                // The attribute's links are the grid's rows, whatever was stored before.
                gridAliases << alias;
            } else if (auto *derived = qobject_cast<TZRDerivedControl *>(control)) {
                const int other = roundTripOtherInstance(derived);
                if (other <= 0 || derived->IdBaseType() <= 0)
                    continue;
                // What the instance picker gives the control: one link replaced, or one more link.
                if (!derived->IsMultiple())
                    derived->Clear();
                derived->AddNewDerived(other, dm->GetInstanceName(other));
                edited << alias;
            } else if (auto *attribute = qobject_cast<TZRAttributeControl *>(control)) {
                if (roundTripType(attribute, round))
                    edited << alias;
            }
        }
        for (TZRBaseControl *control : card->Controls)
            shown[control->GetAttribAlias()] = roundTripShown(control);
        EXPECT_FALSE(edited.isEmpty() && gridAliases.isEmpty());
        qvtest::saveScreenshot(form, QStringLiteral("cardroundtrip-%1").arg(round));
        closeWithOk(card);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();

        // Reopened: every control as it was before OK.
        card = openCard(list, id);
        ASSERT_NE(card, nullptr);
        for (TZRBaseControl *control : card->Controls)
            EXPECT_EQ(roundTripShown(control).toStdString(), shown.value(control->GetAttribAlias()).toStdString())
                << control->GetAttribAlias().toStdString();
        clickCardButton(card, QStringLiteral("Отмена"));
        flush();

        // Stored: the edited attributes changed, nothing else.
        const QMap<QString, QString> after = StoredInstanceValues(type, id);
        EXPECT_EQ(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (gridAliases.contains(it.key(), Qt::CaseInsensitive))
                EXPECT_EQ(after.value(it.key()).toStdString(), shown.value(it.key()).toStdString()) << it.key().toStdString();
            else if (edited.contains(it.key(), Qt::CaseInsensitive))
                EXPECT_NE(after.value(it.key()).toStdString(), it.value().toStdString()) << "unchanged: " << it.key().toStdString();
            else
                EXPECT_EQ(after.value(it.key()).toStdString(), it.value().toStdString()) << "changed: " << it.key().toStdString();
        }
        list->close();
        flush();
    }
}
