// The small input dialogs: the list choice and the password prompt, the time and date checkers, the
// parameter dialog with its editor kinds, the object information and the calendar.

#include "qvtest.h"

#include "boxanswers.h"

#include "platform/core/variant.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "qel_common/sqleditor/tfmparams.h"
#include "qel_common/ui/normalizetext.h"
#include "qel_common/ui/tfmdlgdat.h"
#include "qel_common/ui/tfmfingers.h"
#include "qel_common/ui/tfminputdlg.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

using qv::data::FieldType;

namespace {

// Runs check on the dialog that shows, then presses the button.
void answerDialog(std::function<void(QWidget *)> check, const QString &button)
{
    // The handler is registered before the dialog opens because the call that opens a modal dialog
    // blocks until it closes. check runs before the click, so its assertions see the dialog as it
    // was first shown; then the button with the given caption is pressed.
    qvtest::whenModalShown([check = std::move(check), button](QWidget *dialog) {
        check(dialog);
        qvtest::clickButton(dialog, button);
    });
}

// The items are neither in order nor in one case, so sorting moves them. "груша" is at position 0
// here but second once sorted, which lets the tests tell an original index from a shown one.
struct Fruit {
    QStringList items{QStringLiteral("груша"), QStringLiteral("Яблоко"), QStringLiteral("абрикос")};
};

} // namespace

TEST(InputListValue, PreselectsByOriginalPositionAndReturnsTheText)
{
    const Fruit f;
    // selectIndex counts in the unsorted list: with sorting on, 0 still picks "груша" even though
    // it is shown second. -1 picks whatever is first on screen ("абрикос" sorted, "груша"
    // unsorted), and the out-of-range 7 lands on the sorted list's first item as -1 does.
    struct Case {
        bool sorted;
        int selectIndex;
        const char *shown;
    } cases[] = {{true, 0, "груша"}, {true, -1, "абрикос"}, {false, -1, "груша"}, {false, 1, "Яблоко"}, {true, 7, "абрикос"}};
    for (const Case &c : cases) {
        QString shown;
        QStringList order;
        // The combo's text and item order are captured while the dialog is up and compared only
        // after InputListValue returns.
        answerDialog(
            [&](QWidget *dialog) {
                auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("cbList"));
                shown = combo->currentText();
                for (int i = 0; i < combo->count(); ++i)
                    order.append(combo->itemText(i));
                // Both prompts are built on one form: for a list the combo is editable and the
                // password edit is hidden.
                EXPECT_TRUE(combo->isEditable());
                EXPECT_TRUE(dialog->findChild<QLineEdit *>(QStringLiteral("EditPass"))->isHidden());
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбор"));
            },
            QStringLiteral("OK"));
        EXPECT_EQ(InputListValue(QStringLiteral("Выбор"), QStringLiteral("Фрукт"), f.items, c.selectIndex, c.sorted),
                  QString::fromUtf8(c.shown));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        if (c.sorted) {
            // The expected order ignores case: the capital "Яблоко" comes last, after the
            // lower-case "груша", and is not put first.
            EXPECT_EQ(order, QStringList({QStringLiteral("абрикос"), QStringLiteral("груша"), QStringLiteral("Яблоко")}));
        }
    }

    // A typed text is returned as well; Cancel returns nothing.
    answerDialog([](QWidget *dialog) { dialog->findChild<QComboBox *>()->setEditText(QStringLiteral("слива")); },
                 QStringLiteral("OK"));
    // Text typed into the editable combo that matches no item is returned as typed.
    EXPECT_EQ(InputListValue(QStringLiteral("Выбор"), QString(), f.items, 0, false), QStringLiteral("слива"));
    answerDialog([](QWidget *) {}, QStringLiteral("Отмена"));
    // Cancel yields an empty string even though the list offered items.
    EXPECT_EQ(InputListValue(QStringLiteral("Выбор"), QString(), f.items, 0, false), QString());
}

TEST(InputListValue, FormSizesItselfToItsItemsAndPrompt)
{
    // The box is as wide as its widest item and 35 pixels more, but at most half the screen.
    const int halfScreen = QApplication::primaryScreen()->availableGeometry().width() / 2;
    const QFontMetrics metrics(QApplication::font());
    for (const QString &item : {QString(25, u'ж'), QString(200, u'ж')}) {
        int comboWidth = 0;
        answerDialog(
            [&](QWidget *dialog) {
                auto *combo = dialog->findChild<QComboBox *>();
                comboWidth = combo->width();
                // The dialog is exactly the combo plus equal margins on both sides, and the OK
                // button starts at least 4 pixels below the combo's bottom edge.
                EXPECT_EQ(dialog->width(), combo->x() * 2 + comboWidth);
                EXPECT_GE(dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->y(), combo->geometry().bottom() + 4);
            },
            QStringLiteral("OK"));
        // The result is not checked; only the geometry captured in the handler matters here.
        InputListValue(QStringLiteral("Выбор"), QStringLiteral("Коротко"), {item}, 0, false);
        // With w as the item's width in the application font, the combo is min(max(250, w) + 35,
        // half the screen). An item narrower than 250 still gets 285 pixels. The same formula is
        // applied to both lengths, so the test holds whichever limit applies on the screen in use.
        EXPECT_EQ(comboWidth, std::min(std::max(250, metrics.horizontalAdvance(item)) + 35, halfScreen));
    }
}

TEST(InputPassword, ReturnsTheTypedTextLimitedInLength)
{
    answerDialog(
        [](QWidget *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("EditPass"));
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            // The edit's maxLength comes from InputPassword's last argument, so typing the six
            // letters of "secret" leaves "secre".
            EXPECT_EQ(edit->maxLength(), 5);
            EXPECT_TRUE(dialog->findChild<QComboBox *>()->isHidden());
            QTest::keyClicks(edit, QStringLiteral("secret"));
        },
        QStringLiteral("OK"));
    EXPECT_EQ(InputPassword(QStringLiteral("Пароль"), QStringLiteral("Введите пароль"), 5), QStringLiteral("secre"));
    // Text typed before Cancel is discarded, and the result is empty.
    answerDialog([](QWidget *dialog) { dialog->findChild<QLineEdit *>()->setText(QStringLiteral("x")); },
                 QStringLiteral("Отмена"));
    EXPECT_EQ(InputPassword(QStringLiteral("Пароль"), QString(), 5), QString());
}

TEST(NormalizeText, TimesAreCompletedAndChecked)
{
    BoxAnswers boxes;
    // The minute is read before NormalizeTimeText runs for the lone hour below.
    const QString minute = QTime::currentTime().toString(QStringLiteral("mm"));
    const struct {
        const char *typed;
        const char *result;
        bool ok;
    } cases[] = {{"9-5", "09:05", true},   {" 1234 ", "12:34", true}, {"", "", true},        {"00:00", "00:00", true},
                 {"930", "93:00", false},  {"1:2:3", "1:2:3", false}, {"12345", "12345", false}};
    // A hyphen separates hours from minutes, and each part is zero-padded, so "9-5" becomes
    // "09:05". Four bare digits split two and two after trimming. Three digits split into hours
    // "93" and minutes "0", padded to "93:00" and then rejected. Texts with three parts or five
    // digits are rejected and left unchanged; empty text passes.
    for (const auto &c : cases) {
        QString text = QString::fromUtf8(c.typed);
        EXPECT_EQ(NormalizeTimeText(text), c.ok) << c.typed;
        EXPECT_EQ(text, QString::fromUtf8(c.result)) << c.typed;
    }
    // A lone hour is completed with the current minute.
    QString onlyHours = QStringLiteral("7");
    EXPECT_TRUE(NormalizeTimeText(onlyHours));
    EXPECT_TRUE(onlyHours.startsWith(QStringLiteral("07:")));
    // The minute is compared both with the value read before the call and with one read after, so
    // a minute boundary crossed during the call does not fail the test.
    EXPECT_TRUE(onlyHours == QStringLiteral("07:") + minute ||
                onlyHours == QStringLiteral("07:") + QTime::currentTime().toString(QStringLiteral("mm")));
    // Each rejected time raises one error box, in case order, so box 1 belongs to "1:2:3".
    ASSERT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(boxes.kinds[1], MessageBoxKind::Error);
    EXPECT_EQ(boxes.texts[1], QStringLiteral("'1:2:3' - неправильное время"));
}

TEST(NormalizeText, DatesAreCompletedFromTodayAndChecked)
{
    BoxAnswers boxes;
    const QString year = QDate::currentDate().toString(QStringLiteral("yyyy"));
    const struct {
        QString typed;
        QString result;
        bool ok;
    } cases[] = {
        {QStringLiteral("1 2"), QStringLiteral("01.02.") + year, true},
        {QStringLiteral("010298"), QStringLiteral("01.02.") + year.left(2) + QStringLiteral("98"), true},
        {QStringLiteral("1.2.7"), QStringLiteral("01.02.") + year.left(3) + QStringLiteral("7"), true},
        {QStringLiteral("31/12/1999"), QStringLiteral("31.12.1999"), true},
        {QStringLiteral(""), QStringLiteral(""), true},
        {QStringLiteral("31.02.2001"), QStringLiteral("31.02.2001"), false},
        {QStringLiteral("1.2.20071"), QStringLiteral("1.2.20071"), false},
        {QStringLiteral("1.2.3.4"), QStringLiteral("1.2.3.4"), false},
    };
    // A missing year is taken from today. A two-digit year is prefixed with the current year's
    // first two digits, so "010298" gets year "…98". A one-digit year replaces only the last
    // digit, so "1.2.7" gets the current year's first three digits followed by 7. Slashes become
    // the separator passed in. An impossible 31 February, a five-digit year and four parts are
    // rejected as typed.
    for (const auto &c : cases) {
        QString text = c.typed;
        EXPECT_EQ(NormalizeDateText(text, u'.'), c.ok) << c.typed.toStdString();
        EXPECT_EQ(text, c.result) << c.typed.toStdString();
    }
    // The separator argument also sets the output: the spaces in "5 6 2010" become '-' and the day
    // and month are padded.
    QString dash = QStringLiteral("5 6 2010");
    EXPECT_TRUE(NormalizeDateText(dash, u'-'));
    EXPECT_EQ(dash, QStringLiteral("05-06-2010"));
    // Box 1 belongs to the second of the three rejected dates.
    ASSERT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(boxes.texts[1], QStringLiteral("'1.2.20071' - неправильная дата"));
}

TEST(ParamsDialog, EditorKindsOfTheFieldTypes)
{
    const struct {
        FieldType type;
        int kind;
    } cases[] = {{FieldType::String, 0},   {FieldType::WideString, 0}, {FieldType::FixedChar, 0}, {FieldType::Float, 1},
                 {FieldType::Currency, 1}, {FieldType::SmallInt, 2},   {FieldType::LargeInt, 2},  {FieldType::AutoInc, 2},
                 {FieldType::Boolean, 3},  {FieldType::Memo, 4},       {FieldType::FmtMemo, 4},   {FieldType::Date, 5},
                 {FieldType::DateTime, 5}, {FieldType::Time, 6},       {FieldType::BCD, 6},       {FieldType::Unknown, 6},
                 {FieldType::Blob, 6}};
    // The kinds group the field types: strings 0, float and currency 1, integers 2, boolean 3,
    // memos 4, date and date-time 5. Time, BCD, Blob and Unknown all fall to 6.
    for (const auto &c : cases)
        EXPECT_EQ(ParamKindOfFieldType(c.type), c.kind) << static_cast<int>(c.type);
}

TEST(ParamsDialog, AQueryAsksEachParameterWithItsEditor)
{
    qv::data::Query query;
    // The parameters come from the SQL text in order of appearance, and their editors are named c0
    // to c5 in that order. Name is given no type, yet it still gets a line edit.
    query.setSqlText(QStringLiteral("select :Flag, :Day, :N, :Note, :Name, :Amount"));
    query.parameters().paramByName(u"Flag")->setDataType(FieldType::Boolean);
    query.parameters().paramByName(u"Day")->setDataType(FieldType::Date);
    query.parameters().paramByName(u"N")->setDataType(FieldType::Integer);
    query.parameters().paramByName(u"Note")->setDataType(FieldType::Memo);
    query.parameters().paramByName(u"Amount")->setDataType(FieldType::Float);
    answerDialog(
        [](QWidget *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Параметры запроса"));
            // The check box carries its caption itself; the date edit stands under its label.
            auto *flag = dialog->findChild<QCheckBox *>(QStringLiteral("c0"));
            ASSERT_NE(flag, nullptr);
            EXPECT_EQ(flag->text(), QStringLiteral("Flag"));
            EXPECT_EQ(flag->toolTip(), QStringLiteral("Значение параметра Flag"));
            auto *day = dialog->findChild<QDateEdit *>(QStringLiteral("c1"));
            ASSERT_NE(day, nullptr);
            QStringList labels;
            QLabel *dayLabel = nullptr;
            for (QLabel *l : dialog->findChildren<QLabel *>()) {
                labels.append(l->text());
                if (l->text() == QLatin1String("Day"))
                    dayLabel = l;
            }
            EXPECT_FALSE(labels.contains(QStringLiteral("Flag")));
            ASSERT_NE(dayLabel, nullptr);
            // The label stands 6 pixels from the left edge, and its editor starts 2 pixels below
            // the label's bottom.
            EXPECT_EQ(dayLabel->x(), 6);
            EXPECT_EQ(day->y(), dayLabel->y() + dayLabel->height() + 2);
            flag->setChecked(true);
            day->setDate(QDate(2020, 5, 17));
            dialog->findChild<QSpinBox *>(QStringLiteral("c2"))->setValue(42);
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("c3"))->setPlainText(QStringLiteral("a\nb"));
            dialog->findChild<QLineEdit *>(QStringLiteral("c4"))->setText(QStringLiteral("имя"));
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("c5"))->setValue(2.5);
            // Few editors: the form shrinks to them.
            EXPECT_LT(dialog->height(), 513);
        },
        QStringLiteral("OK"));
    // OK writes each editor's value back into its parameter, typed by the editor: bool, date, int,
    // text, text and double.
    ASSERT_TRUE(EditQueryParams(query));
    const auto &p = query.parameters();
    EXPECT_EQ(p.paramByName(u"Flag")->value().toBool(), true);
    EXPECT_EQ(p.paramByName(u"Day")->value().toDate(), QDate(2020, 5, 17));
    EXPECT_EQ(p.paramByName(u"N")->value().toInt(), 42);
    EXPECT_EQ(p.paramByName(u"Note")->value().toString(), QStringLiteral("a\nb"));
    EXPECT_EQ(p.paramByName(u"Name")->value().toString(), QStringLiteral("имя"));
    EXPECT_DOUBLE_EQ(p.paramByName(u"Amount")->value().toDouble(), 2.5);

    // Cancel leaves the values; a query without parameters asks nothing.
    answerDialog([](QWidget *dialog) { dialog->findChild<QSpinBox *>(QStringLiteral("c2"))->setValue(7); },
                 QStringLiteral("Отмена"));
    // Cancel returns false and leaves N at 42, even though its spin box was set to 7.
    EXPECT_FALSE(EditQueryParams(query, QStringLiteral("Свои")));
    EXPECT_EQ(query.parameters().paramByName(u"N")->value().toInt(), 42);
    qv::data::Query none;
    none.setSqlText(QStringLiteral("select 1"));
    // No answer is queued for this call; a query with no parameters still returns true.
    EXPECT_TRUE(EditQueryParams(none));
}

TEST(ParamsDialog, AssignedItemsGetNoEditorAndKeepTheirValues)
{
    TQueryParamList items;
    items.push_back(std::make_unique<TQueryParamRec>(QStringLiteral("A"), QStringLiteral("А"), QString(), QString(), 0));
    // An item marked Assigned gets no editor, so the form has no c0, and its preset value survives
    // OK untouched.
    items.back()->Assigned = true;
    items.back()->Value = QStringLiteral("kept");
    answerDialog(
        [](QWidget *dialog) {
            EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("c0")), nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ввод"));
        },
        QStringLiteral("OK"));
    EXPECT_TRUE(ShowParamsDialog(items, QStringLiteral("Ввод")));
    EXPECT_EQ(items[0]->Value.toString(), QStringLiteral("kept"));
    // An empty list makes ShowParamsDialog return false, unlike a query without parameters.
    EXPECT_FALSE(ShowParamsDialog(TQueryParamList(), QStringLiteral("Ввод")));
    // A newly built record starts unassigned with a null value.
    const TQueryParamRec fresh(QStringLiteral("X"), QStringLiteral("X"), QString(), QString(), 6);
    EXPECT_FALSE(fresh.Assigned);
    EXPECT_TRUE(qv::isNull(fresh.Value));
}

TEST(ObjectInfo, ShowsTheRecordsFields)
{
    // A local struct that carries only these member names is enough for ShowObjectInfo to compile
    // and fill the form.
    struct Info {
        QString LastUser = QStringLiteral("editor");
        QDateTime LastModified = QDateTime(QDate(2021, 3, 4), QTime(5, 6));
        QDateTime Created = QDateTime(QDate(2020, 1, 2), QTime(13, 14));
        int VersionNumber = 12;
        QString GeneratorStatusName = QStringLiteral("Опубликован");
    } info;
    answerDialog(
        [](QWidget *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Информация об объекте"));
            EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("edAuthor"))->text(), QStringLiteral("editor"));
            // Date-times are shown day first, zero-padded, with hours and minutes; the version is
            // shown as plain decimal text.
            EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("edCreated"))->text(), QStringLiteral("02.01.2020 13:14"));
            EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("edModified"))->text(), QStringLiteral("04.03.2021 05:06"));
            EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("edVersion"))->text(), QStringLiteral("12"));
            EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("edState"))->text(), QStringLiteral("Опубликован"));
            EXPECT_TRUE(dialog->findChild<QLineEdit *>(QStringLiteral("edState"))->isReadOnly());
        },
        QStringLiteral("Закрыть"));
    // The form only displays the record and is dismissed with Закрыть, so no result is checked.
    ShowObjectInfo(info);
}

TEST(Calendar, ADoubleClickOnADayClosesWithOk)
{
    TfmDlgDat form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Календарь"));
    form.Calendar->setSelectedDate(QDate(2022, 6, 15));
    // The signal is queued so it fires once exec has started its event loop. QCalendarWidget emits
    // activated on a double-click or Enter on a day, and the form accepts on it.
    QTimer::singleShot(0, [&] { emit form.Calendar->activated(QDate(2022, 6, 16)); });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    // The same form can run again; this time Cancel makes exec return Rejected.
    answerDialog([](QWidget *) {}, QStringLiteral("Отмена"));
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}
