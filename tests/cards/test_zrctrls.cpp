// The standard attribute controls: the value table of every class, blanks, protected text values,
// edit masks, dates, numbers, colours, links, the binary file control and its view file, read-only
// colouring, registration defaults and a picture of a card holding every control.

#include "cards/framework/cardslibrary.h"
#include "cards/framework/controlclassrows.h"
#include "cards/framework/ecarderror.h"
#include "cards/standard/textencrypt.h"
#include "cards/extra/tzrblobcontrol.h"
#include "cards/standard/tzrboolcontrol.h"
#include "cards/standard/tzrcalccontrol.h"
#include "cards/standard/tzrcolorcontrol.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "cards/standard/tzrdatecontrol.h"
#include "cards/standard/tzrdatetimecontrol.h"
#include "cards/standard/tzrhugememocontrol.h"
#include "cards/standard/tzrhyperlinkcontrol.h"
#include "cards/standard/tzrlabelcontrol.h"
#include "cards/standard/tzrmemocontrol.h"
#include "cards/standard/tzrnumcontrol.h"
#include "cards/standard/tzrtextcontrol.h"
#include "cards/standard/zrctrls.h"
#include "cards/framework/zrdesktop.h"
#include "cards/standard/zrmemomenu.h"
#include "platform/component/classregistry.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/core/variant.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "qel_common/ui/messageboxes.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The twelve class names RegisterStandardControls is expected to register.
// RegisteredClassesGiveTheDefaultsAndReadBackFromLayouts checks each one, and freeStandardNames
// frees them.
const char *const kStandardClasses[] = {"TZRNumControl",   "TZRCalcControl",      "TZRHugeMemoControl", "TZRBlobControl",
                                        "TZRDateControl",  "TZRDateTimeControl",  "TZRBoolControl",     "TZRTextControl",
                                        "TZRMemoControl",  "TZRColorControl",     "TZRHyperLinkControl", "TZRLabelControl"};

// The other tests of this program register stand-ins under these names; the component class registry
// keeps names across tests, so the names are freed before and after.
void freeStandardNames()
{
    for (const char *name : kStandardClasses)
        qv::ClassRegistry::unregisterClass(QString::fromLatin1(name));
}

// Gives every test a fresh 640 by 480 root panel for controls and the standard classes under their
// names. Message boxes and desktop opens are recorded instead of shown or launched, so the tests
// can assert on them.
class StandardControls : public ::testing::Test {
protected:
    // The order matters. The control lists are cleared and the twelve names freed before
    // RegisterStandardControls, so the real classes take those names instead of meeting names left
    // by other tests.
    void SetUp() override
    {
        qv::registerControlClasses();
        RegisterCardsLibrary();
        zrobj::ControlClasses().Clear();
        freeStandardNames();
        RegisterStandardControls();
        root = std::make_unique<qv::Panel>();
        root->setName(QStringLiteral("pRoot"));
        root->setBounds(0, 0, 640, 480);
        boxes.clear();
        // Each message text is recorded. A yes/no question returns the answer field, mrYes unless
        // a test changes it, and any other kind returns 0. The handler it replaces is kept for
        // TearDown.
        previousBoxes = SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &) {
            boxes.append(text);
            return kind == MessageBoxKind::YesNo ? answer : 0;
        });
        opened.clear();
        // Each URL handed to the desktop is recorded and reported as opened, so OpenLink and the
        // blob's Open button can be checked without a desktop session.
        previousOpener = SetDesktopOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        // The root goes first, destroying its child controls while the recording handlers are
        // still installed. Only then are the previous handlers and the emptied registry put back.
        root.reset();
        SetMessageBoxHandler(previousBoxes);
        SetDesktopOpener(previousOpener);
        zrobj::ControlClasses().Clear();
        freeStandardNames();
    }

    // Creates a control owned by root, so tests need not free it. The id 7 default makes it an
    // instance that already has an id, while id 0 gives the behaviour
    // ANewInstanceProtectsTextSetByProgram checks.
    template <class T>
    T *make(int id = 7)
    {
        T *control = TZRComponent::Create<T>(root.get());
        control->SetIdInstance(id);
        return control;
    }

    std::unique_ptr<qv::Panel> root;
    QStringList boxes;
    // Answer for yes/no questions. The view-file test relies on the default yes to take the
    // changed file back as the value.
    int answer = mrYes;
    MessageBoxHandler previousBoxes;
    QList<QUrl> opened;
    TDesktopOpener previousOpener;
};

// Types text into an editor as a user does (the editor marks itself modified).
void typeInto(QWidget *editor, const QString &text)
{
    // Only a line edit is emptied first. Other editors get the keys at their cursor, so text is
    // added to what they hold.
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->selectAll();
        edit->del();
    }
    // Key by key with the text of each, so that any character can be typed.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

// ---- Protected text values ----

TEST(TextEncrypt, DigestsHaveTheirFixedFormsAndXorGoesBothWays)
{
    const QString cyrillic = QStringLiteral("Пароль");
    const QString md5 = EncryptTextValue(cyrillic, TextEncryptTypes::teMD5);
    EXPECT_EQ(md5, QStringLiteral("CPjgO9WafGfcRAKLPgc9Xg==")); // MD5 of the code page 1251 bytes
    EXPECT_EQ(EncryptTextValue(QString(), TextEncryptTypes::teMD5), QStringLiteral("1B2M2Y8AsgTpgAmY7PhCfg=="));
    // Digest length does not depend on the input. A single letter and 40000 Cyrillic letters both
    // give 24 characters ending in "==", the Base64 form of a 16-byte MD5 digest.
    for (const QString &text : {QStringLiteral("x"), QString(40000, u'я')}) {
        const QString digest = EncryptTextValue(text, TextEncryptTypes::teMD5);
        EXPECT_EQ(digest.size(), 24);
        EXPECT_TRUE(digest.endsWith(QLatin1String("==")));
    }
    // openssl passwd -apr1 -salt KavoRtel, over the code page 1251 bytes.
    EXPECT_EQ(Apr1Crypt(QStringLiteral("secret")), QStringLiteral("$apr1$KavoRtel$e3.GXFmegjHqvPkpKqY7o1"));
    EXPECT_EQ(EncryptTextValue(cyrillic, TextEncryptTypes::teApache), QStringLiteral("$apr1$KavoRtel$zv5xEW2.R7gtRnof5hlqM1"));
    // A 300-character password still gives 37 characters: six for "$apr1$", eight for the salt,
    // one '$' and 22 for the hash.
    EXPECT_EQ(Apr1Crypt(QString(300, u'a')).size(), 37);
    // The salt is fixed, so equal texts give equal results on every call.
    EXPECT_EQ(Apr1Crypt(QStringLiteral("a")), Apr1Crypt(QStringLiteral("a")));

    // XOR keeps the length of the text and is undone by DecryptTextValue with the same method.
    const QString scrambled = EncryptTextValue(cyrillic, TextEncryptTypes::teXOR);
    EXPECT_NE(scrambled, cyrillic);
    EXPECT_EQ(scrambled.size(), cyrillic.size());
    EXPECT_EQ(DecryptTextValue(scrambled, TextEncryptTypes::teXOR), cyrillic);
    // Decrypting with any method other than XOR returns the input untouched, since neither digest
    // can be reversed.
    for (auto method : {TextEncryptTypes::teNone, TextEncryptTypes::teMD5, TextEncryptTypes::teApache})
        EXPECT_EQ(DecryptTextValue(md5, method), md5);
    EXPECT_EQ(EncryptTextValue(cyrillic, TextEncryptTypes::teNone), cyrillic);
    // An unknown method code, here 9, leaves the text as it is, the same as teNone.
    EXPECT_EQ(EncryptTextValue(cyrillic, static_cast<TTextEncryptMethod>(9)), cyrillic);
}

// For each method, a loaded value is returned as stored and not encrypted again. Only text typed
// by the user or set by a script is encrypted, and then exactly once.
TEST_F(StandardControls, ProtectedTextIsDigestedOnceAndOnlyWhenChanged)
{
    struct Case {
        TTextEncryptMethod method;
        QString stored;
        QString shown;
    };
    const QString digest = EncryptTextValue(QStringLiteral("old"), TextEncryptTypes::teMD5);
    const QString scrambled = EncryptTextValue(QStringLiteral("old"), TextEncryptTypes::teXOR);
    // teXOR is the one method whose editor shows the plain text; the digest methods show the
    // digest itself.
    const Case cases[] = {{TextEncryptTypes::teNone, QStringLiteral("old"), QStringLiteral("old")},
                          {TextEncryptTypes::teMD5, digest, digest},
                          {TextEncryptTypes::teApache, Apr1Crypt(QStringLiteral("old")), Apr1Crypt(QStringLiteral("old"))},
                          {TextEncryptTypes::teXOR, scrambled, QStringLiteral("old")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.method));
        auto *text = make<TZRTextControl>();
        text->SetEncrypt(c.method);
        text->SetValue(c.stored);
        EXPECT_EQ(text->Edit()->text(), c.shown);
        EXPECT_FALSE(text->GetModified());
        // Unmodified: what was loaded, never digested again (teXOR: the plain text shown).
        EXPECT_EQ(text->GetValue().toString(), c.method == TextEncryptTypes::teXOR ? QStringLiteral("old") : c.stored);
        // Typing "new" marks the control modified, and the value becomes EncryptTextValue of
        // "new". With teNone that is simply "new".
        typeInto(text->Edit(), QStringLiteral("new"));
        EXPECT_TRUE(text->GetModified());
        EXPECT_EQ(text->GetValue().toString(), EncryptTextValue(QStringLiteral("new"), c.method));
        // A script's new value counts as typed.
        text->SetNewValue(QStringLiteral("script"));
        EXPECT_EQ(text->Edit()->text(), QStringLiteral("script"));
        EXPECT_EQ(text->GetValue().toString(), EncryptTextValue(QStringLiteral("script"), c.method));
        // Deleting the control removes it from root before the next case makes a new one.
        delete text;
    }
}

// Id 0 makes a new instance, so text set by program is digested on read even though the control is
// not modified.
TEST_F(StandardControls, ANewInstanceProtectsTextSetByProgram)
{
    auto *text = make<TZRTextControl>(0);
    text->SetEncrypt(TextEncryptTypes::teMD5);
    text->SetValue(QStringLiteral("preset"));
    EXPECT_FALSE(text->GetModified());
    EXPECT_EQ(text->GetValue().toString(), EncryptTextValue(QStringLiteral("preset"), TextEncryptTypes::teMD5));
    // Whitespace-only text still reads as null, not as the digest of blanks.
    text->SetValue(QStringLiteral("   "));
    EXPECT_TRUE(qv::isNull(text->GetValue()));
    // Saved once, the instance has its id: the stored digest comes back as it stands.
    text->SetIdInstance(12);
    text->SetValue(QStringLiteral("digest"));
    EXPECT_EQ(text->GetValue().toString(), QStringLiteral("digest"));
}

// ---- The value table ----

TEST_F(StandardControls, BlankTextIsNullAndLeadingBlanksStay)
{
    auto *text = make<TZRTextControl>();
    auto *link = make<TZRHyperLinkControl>();
    auto *calc = make<TZRCalcControl>();
    auto *memo = make<TZRMemoControl>();
    auto *huge = make<TZRHugeMemoControl>();
    auto *label = make<TZRLabelControl>();
    // For each of these six classes, text made only of blanks and the null variant both read back
    // as null.
    for (TZRAttributeControl *control : std::initializer_list<TZRAttributeControl *>{text, link, calc, memo, huge, label}) {
        SCOPED_TRACE(control->metaObject()->className());
        control->SetValue(QStringLiteral("   "));
        EXPECT_TRUE(qv::isNull(control->GetValue()));
        control->SetValue(qv::nullVariant());
        EXPECT_TRUE(qv::isNull(control->GetValue()));
    }
    // Blanks around real text are kept as set: "  12 " comes back unchanged. The large memo is
    // left out because it adds a line end.
    for (TZRAttributeControl *control : std::initializer_list<TZRAttributeControl *>{text, link, calc, memo, label}) {
        control->SetValue(QStringLiteral("  12 "));
        EXPECT_EQ(control->GetValue().toString(), QStringLiteral("  12 ")) << control->metaObject()->className();
    }
    // The large memo returns its lines each ended by CR LF.
    huge->SetValue(QStringLiteral("  a\r\nb"));
    EXPECT_EQ(huge->GetValue().toString(), QStringLiteral("  a\r\nb\r\n"));
    // Setting the returned value again gives the same text, so a load and save cycle does not add
    // another CR LF each time.
    huge->SetValue(huge->GetValue());
    EXPECT_EQ(huge->GetValue().toString(), QStringLiteral("  a\r\nb\r\n"));
    // The plain memo shows LF line ends in its widget but returns CR LF, the form it was given.
    memo->SetValue(QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(memo->Memo()->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(memo->GetValue().toString(), QStringLiteral("one\r\ntwo"));
}

// For each class: a value set by program leaves it unmodified, SetNewValue with the same value
// marks it modified, and SetValue clears the mark again.
TEST_F(StandardControls, EveryClassLoadsUnmodifiedAndTakesANewValueAsAChange)
{
    struct Case {
        TZRAttributeControl *control;
        QVariant value;
        QVariant expected;
    };
    auto *num = make<TZRNumControl>();
    // btFloat keeps 2.5 whole. As NumbersTruncateTowardZeroForWholeAttributes shows, btInt would
    // cut it to 2.
    num->DataType = btFloat;
    auto *date = make<TZRDateControl>();
    auto *dateTime = make<TZRDateTimeControl>();
    auto *color = make<TZRColorControl>();
    // The date control drops the time, so 14:30 on that day reads back as 00:00. The date-time
    // control keeps it.
    const QDateTime moment(QDate(2024, 5, 12), QTime(14, 30));
    const Case cases[] = {
        {make<TZRTextControl>(), QStringLiteral("Текст"), QStringLiteral("Текст")},
        {make<TZRHyperLinkControl>(), QStringLiteral("example.org"), QStringLiteral("example.org")},
        {make<TZRLabelControl>(), QStringLiteral("Метка"), QStringLiteral("Метка")},
        {make<TZRCalcControl>(), QStringLiteral("12,5"), QStringLiteral("12,5")},
        {make<TZRMemoControl>(), QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb")},
        {make<TZRHugeMemoControl>(), QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb\r\n")},
        {date, moment, QDateTime(moment.date(), QTime(0, 0))},
        {dateTime, moment, moment},
        {num, 2.5, 2.5},
        {make<TZRBoolControl>(), true, true},
        {color, QStringLiteral("clRed"), QStringLiteral("clRed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className());
        int changes = 0;
        c.control->OnChanged = [&changes](TZRBaseControl *) { ++changes; };
        c.control->SetValue(c.value);
        EXPECT_FALSE(c.control->GetModified());
        EXPECT_EQ(c.control->GetValue(), c.expected);
        EXPECT_GE(changes, 1); // a value set by program reports a change as an edit does
        c.control->SetNewValue(c.value);
        EXPECT_TRUE(c.control->GetModified());
        EXPECT_EQ(c.control->GetValue(), c.expected);
        // A later SetValue clears the modified mark that SetNewValue set, as a fresh load does.
        c.control->SetValue(c.value);
        EXPECT_FALSE(c.control->GetModified());
    }
    // Both editors show day, month and year separated by dots; the date-time one adds hours and
    // minutes.
    EXPECT_EQ(dateTime->Edit()->text(), QStringLiteral("12.05.2024 14:30"));
    EXPECT_EQ(date->Edit()->text(), QStringLiteral("12.05.2024"));
}

TEST_F(StandardControls, ReadOnlyControlsArePaintedAsButtonFaces)
{
    const QList<TZRAttributeControl *> controls{
        make<TZRTextControl>(), make<TZRHyperLinkControl>(), make<TZRCalcControl>(), make<TZRMemoControl>(),
        make<TZRHugeMemoControl>(), make<TZRDateControl>(), make<TZRDateTimeControl>(), make<TZRNumControl>(),
        make<TZRColorControl>(), make<TZRBlobControl>()};
    for (TZRAttributeControl *control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        control->SetReadOnly(true);
        EXPECT_TRUE(control->GetReadOnly());
        // Read-only controls take the button-face colour and editable ones the window colour. The
        // colour follows each change of state.
        EXPECT_EQ(control->GetControlColor(), qv::ControlTypes::clBtnFace);
        control->SetReadOnly(false);
        EXPECT_FALSE(control->GetReadOnly());
        EXPECT_EQ(control->GetControlColor(), qv::ControlTypes::clWindow);
        // The layout's read-only setting holds whatever the card asks.
        control->SetControlReadOnly(true);
        control->SetReadOnly(false);
        EXPECT_TRUE(control->GetReadOnly());
    }
    auto *color = make<TZRColorControl>();
    color->SetReadOnly(true);
    // The colour control is made read-only by disabling its combo box.
    EXPECT_FALSE(color->ColorBox()->isEnabled());
    auto *label = make<TZRLabelControl>();
    // A label control is read-only from creation, and SetReadOnly(false) does not change that. Its
    // line edit stays read-only too.
    EXPECT_TRUE(label->GetReadOnly());
    label->SetReadOnly(false);
    EXPECT_TRUE(label->GetReadOnly());
    EXPECT_TRUE(label->Edit()->isReadOnly());
    // A script can still set a new value on the label, and that marks it modified.
    label->SetNewValue(QStringLiteral("из скрипта"));
    EXPECT_TRUE(label->GetModified());
    auto *check = make<TZRBoolControl>();
    check->SetReadOnly(true);
    EXPECT_TRUE(check->GetReadOnly());
    // A click on a read-only checkbox leaves it unchecked.
    QTest::mouseClick(check->CheckBox(), Qt::LeftButton);
    EXPECT_FALSE(check->CheckBox()->isChecked());
}

// ---- Edit masks ----

TEST(EditMask, TranslatesToQtAndReadsTheStoredValue)
{
    struct Case {
        const char *mask;
        const char *qt;
        bool saveLiterals;
    };
    // Each case gives the mask as stored in a layout, the Qt input mask it becomes, and whether
    // literals are saved. The second field decides saving: 0 means no. In the digit cases '0' and
    // '9' trade places, '/' becomes '.', the leading '!' is dropped, and the third field becomes
    // Qt's blank after ';', with '_' when none is given. L and l become A and a. a, A, c and C
    // become n, N, x and X, and the '<>' pair disappears. A stored '_' becomes a space literal,
    // and 'x', a Qt mask character, is escaped. A literal ';' gives no Qt mask at all.
    const Case cases[] = {
        {"!99/99/0000;1;_", "00.00.9999;_", true},
        {"(000) 000-00-00;0; ", "(999) 999-99-99; ", false},
        {">LL<ll\\A;1;*", ">AA<aa\\A;*", true},
        {"<>aAcC#", "nNxX#;_", true},
        {"00:00", "99:99;_", true},
        {"_xy_", " \\xy ;_", true},
        {"00\\;00;1;_", "", true}, // a literal ';' is beyond a Qt input mask
        {"", "", true},
    };
    for (const Case &c : cases) {
        const TEditMask mask{QString::fromLatin1(c.mask)};
        EXPECT_EQ(mask.qtInputMask(), QString::fromLatin1(c.qt)) << c.mask;
        EXPECT_EQ(mask.saveLiterals(), c.saveLiterals) << c.mask;
    }
    // With literals not saved, the stored value is the ten digits alone. The display puts the
    // brackets, space and dashes back in.
    const TEditMask phone(QStringLiteral("(000) 000-00-00;0;_"));
    EXPECT_EQ(phone.displayOfValue(QStringLiteral("4951234567")), QStringLiteral("(495) 123-45-67"));
    EXPECT_EQ(phone.valueOfDisplay(QStringLiteral("(495) 123-45-67")), QStringLiteral("4951234567"));
    // One blank left makes the text incomplete, yet it has input; a text of only blanks has none.
    EXPECT_FALSE(phone.isComplete(QStringLiteral("(495) 123-45-6_")));
    EXPECT_TRUE(phone.hasInput(QStringLiteral("(495) 123-45-6_")));
    EXPECT_FALSE(phone.hasInput(QStringLiteral("(___) ___-__-__")));
    // With literals saved, the blank '_' is stored as a space and shown again as '_'. A blank day
    // and month still count as complete, but letters in those places do not.
    const TEditMask date(QStringLiteral("99/99/0000;1;_"));
    EXPECT_EQ(date.valueOfDisplay(QStringLiteral("1_.05.2024")), QStringLiteral("1 .05.2024"));
    EXPECT_EQ(date.displayOfValue(QStringLiteral("1 .05.2024")), QStringLiteral("1_.05.2024"));
    EXPECT_TRUE(date.isComplete(QStringLiteral("__.__.2024")));
    EXPECT_FALSE(date.isComplete(QStringLiteral("ab.__.2024")));
}

TEST_F(StandardControls, AMaskedTextControlStoresByItsMaskAndRefusesAnUnfinishedText)
{
    auto *text = make<TZRTextControl>();
    text->SetEditMask(QStringLiteral("(000) 000-00-00;0;_"));
    text->SetValue(QStringLiteral("4951234567"));
    EXPECT_EQ(text->Edit()->displayText(), QStringLiteral("(495) 123-45-67"));
    EXPECT_EQ(text->GetValue().toString(), QStringLiteral("4951234567"));
    // The editor is emptied as a user would do it before keys are typed.
    text->Edit()->setFocus();
    text->Edit()->setCursorPosition(0);
    text->Edit()->selectAll();
    text->Edit()->del();
    // Three digits leave the text modified but incomplete, so validation fails. Seven more
    // complete it, and the value is the ten digits without literals.
    QTest::keyClicks(text->Edit(), QStringLiteral("812"));
    EXPECT_TRUE(text->GetModified());
    EXPECT_FALSE(text->ValidateValue());
    QTest::keyClicks(text->Edit(), QStringLiteral("5551122"));
    EXPECT_TRUE(text->ValidateValue());
    EXPECT_EQ(text->GetValue().toString(), QStringLiteral("8125551122"));
    // An untouched mask is an empty value.
    text->SetValue(qv::nullVariant());
    EXPECT_TRUE(qv::isNull(text->GetValue()));
    EXPECT_TRUE(text->ValidateValue());
    // Literals saved, and the mask taken away again keeps the text.
    text->SetEditMask(QStringLiteral("00.00;1;_"));
    text->SetValue(QStringLiteral("12.34"));
    EXPECT_EQ(text->GetValue().toString(), QStringLiteral("12.34"));
    text->SetEditMask(QString());
    EXPECT_EQ(text->GetValue().toString(), QStringLiteral("12.34"));
    // With a literal ';', which no Qt mask can express, the control still shows '_' for the
    // missing position. It refuses the text and stores that position as a space.
    text->SetEditMask(QStringLiteral("00\\;00;1;_"));
    text->SetValue(QStringLiteral("12;3"));
    EXPECT_EQ(text->Edit()->text(), QStringLiteral("12;3_"));
    EXPECT_FALSE(text->ValidateValue());
    EXPECT_EQ(text->GetValue().toString(), QStringLiteral("12;3 "));
    // Without a mask, the maximum length and the password character are passed on to the line
    // edit.
    text->SetEditMask(QString());
    text->SetMaxLength(3);
    EXPECT_EQ(text->Edit()->maxLength(), 3);
    text->SetPasswordChar(u'*');
    EXPECT_EQ(text->Edit()->echoMode(), QLineEdit::Password);
}

// ---- Dates and numbers ----

TEST_F(StandardControls, DatesRefuseWhatIsNoDateAndKeepOldOnes)
{
    auto *date = make<TZRDateControl>();
    date->SetValue(QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
    // Text of only separators, blanks, or nothing at all is an empty date. It reads as null and is
    // valid, not an error.
    for (const QString &empty : {QStringLiteral("..."), QStringLiteral(" . . "), QString()}) {
        typeInto(date->Edit(), empty);
        EXPECT_TRUE(qv::isNull(date->GetValue())) << empty.toStdString();
        EXPECT_TRUE(date->ValidateValue());
    }
    // Day 32 of month 13 marks the control modified, but both ValidateValue and CheckValue refuse
    // it.
    typeInto(date->Edit(), QStringLiteral("32.13.2020"));
    EXPECT_TRUE(date->GetModified());
    EXPECT_FALSE(date->ValidateValue());
    EXPECT_FALSE(date->CheckValue());
    // A date in 1850 is accepted, and 1700 below is shown and read back as well.
    typeInto(date->Edit(), QStringLiteral("01.01.1850"));
    EXPECT_TRUE(date->ValidateValue());
    EXPECT_EQ(date->GetValue().toDateTime(), QDateTime(QDate(1850, 1, 1), QTime(0, 0)));
    // A time typed into the date control is dropped; only the day is kept.
    typeInto(date->Edit(), QStringLiteral("05.06.2021 13:45"));
    EXPECT_EQ(date->GetValue().toDateTime(), QDateTime(QDate(2021, 6, 5), QTime(0, 0)));
    date->SetValue(QDateTime(QDate(1700, 3, 4), QTime(0, 0)));
    EXPECT_EQ(date->Edit()->text(), QStringLiteral("04.03.1700"));
    EXPECT_EQ(date->GetValue().toDateTime().date(), QDate(1700, 3, 4));

    // The date-time control keeps both the typed text and the time of day.
    auto *dateTime = make<TZRDateTimeControl>();
    typeInto(dateTime->Edit(), QStringLiteral("05.06.2021 13:45"));
    EXPECT_TRUE(dateTime->ValidateValue());
    EXPECT_EQ(dateTime->Edit()->text(), QStringLiteral("05.06.2021 13:45"));
    EXPECT_EQ(dateTime->GetValue().toDateTime(), QDateTime(QDate(2021, 6, 5), QTime(13, 45)));
}

TEST_F(StandardControls, NumbersTruncateTowardZeroForWholeAttributes)
{
    auto *num = make<TZRNumControl>();
    struct Case {
        TBaseType type;
        double value;
        QVariant expected;
    };
    // Whole-number attributes truncate toward zero: -2.7 gives -2, not the -3 that rounding down
    // would give. Values come back as qlonglong, while btFloat keeps the fraction.
    const Case cases[] = {{btInt, 2.7, qlonglong(2)},   {btInt, -2.7, qlonglong(-2)}, {btInt, 0.4, qlonglong(0)},
                          {btFloat, 2.7, 2.7},          {btFloat, -2.7, -2.7}};
    for (const Case &c : cases) {
        num->DataType = c.type;
        num->SetValue(c.value);
        EXPECT_EQ(num->GetValue(), c.expected) << c.value;
    }
    // Null empties the editor instead of showing 0.
    num->SetValue(qv::nullVariant());
    EXPECT_TRUE(qv::isNull(num->GetValue()));
    EXPECT_TRUE(num->Edit()->text().isEmpty());
    num->DataType = btInt;
    num->SetMinValue(0);
    num->SetMaxValue(10);
    // With the range 0 to 10, setting 25 stores 10.
    num->SetValue(25);
    EXPECT_EQ(num->GetValue(), QVariant(qlonglong(10)));
    // Disabling the editor only makes the line edit read-only; the control's own read-only state
    // stays false.
    num->SetEditorEnabled(false);
    EXPECT_TRUE(num->Edit()->isReadOnly());
    EXPECT_FALSE(num->GetReadOnly());
}

TEST_F(StandardControls, TheCheckBoxCarriesTheCaptionAndItsOwnFlag)
{
    auto *check = make<TZRBoolControl>();
    // The caption goes into the checkbox's own text, so there is no separate caption label.
    EXPECT_EQ(check->CaptionLabel(), nullptr);
    check->SetCaption(QStringLiteral("Опубликовано"));
    EXPECT_EQ(check->CheckBox()->text(), QStringLiteral("Опубликовано"));
    EXPECT_EQ(check->GetCaption(), QStringLiteral("Опубликовано"));
    check->SetValue(true);
    EXPECT_TRUE(check->CheckBox()->isChecked());
    EXPECT_FALSE(check->GetModified());
    // Text that is not a number leaves the check as it was, still checked from the line above.
    check->SetValue(QStringLiteral("не число"));
    EXPECT_TRUE(check->CheckBox()->isChecked());
    // Null unchecks the box, and the value reads false rather than null.
    check->SetValue(qv::nullVariant());
    EXPECT_EQ(check->GetValue(), QVariant(false));
    QTest::mouseClick(check->CheckBox(), Qt::LeftButton);
    EXPECT_TRUE(check->GetModified());
    EXPECT_EQ(check->GetValue(), QVariant(true));
}

TEST_F(StandardControls, TheCalculatorClosesWhenItsResultIsTaken)
{
    auto *calc = make<TZRCalcControl>();
    // The root is shown so the calculator can drop down from a visible control.
    root->widget()->show();
    calc->SetValue(QStringLiteral("12"));
    calc->DropDown();
    ASSERT_NE(calc->Calculator(), nullptr);
    // Keys are taken left to right: 12 + 3,5 gives 15,5, and times 2 gives 31. With multiplication
    // first the result would be 19. The comma is the decimal separator.
    for (const char *key : {"+", "3", ",", "5", "*", "2", "="})
        calc->PressCalculatorKey(QString::fromLatin1(key));
    // Calculator() is checked only after processEvents, so a close queued by "=" has run by then.
    // The result replaces the value and marks the control modified.
    QCoreApplication::processEvents();
    EXPECT_EQ(calc->Calculator(), nullptr);
    EXPECT_EQ(calc->GetValue().toString(), QStringLiteral("31"));
    EXPECT_TRUE(calc->GetModified());
}

// ---- Colours ----

TEST(ColorConversion, HtmlFormsBothWays)
{
    EXPECT_EQ(ColorToHtml(qv::ControlTypes::clRed), QStringLiteral("#ff0000"));
    EXPECT_EQ(ColorToHtml(qv::ControlTypes::clWindowText), QStringLiteral("#000000"));
    // clNone has no HTML form and gives an empty string.
    EXPECT_EQ(ColorToHtml(qv::ControlTypes::clNone), QString());
    // Red sits in the lowest byte of a colour. So 0x123456 has red 56, green 34 and blue 12, and
    // is written as #563412.
    EXPECT_EQ(ColorToHtml(0x123456), QStringLiteral("#563412"));
    struct Case {
        const char *text;
        int color;
    };
    // Names ignore case, and a hex string without '#' is read in HTML order, so 563412 gives
    // 0x123456. Unreadable text gives clBlack for "zz" and 0 for "#", "0x12", "-1" and seven
    // digits.
    const Case cases[] = {{"Silver", 0xC0C0C0}, {"#00ff00", qv::ControlTypes::clLime}, {"zz", qv::ControlTypes::clBlack},
                          {"NAVY", qv::ControlTypes::clNavy}, {"563412", 0x123456}, {"#", 0}, {"0x12", 0},
                          {"-1", 0}, {"#1234567", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(HtmlToColor(QString::fromLatin1(c.text)), c.color) << c.text;
    // The two-argument form reports an unreadable text through its return value.
    int color = 0;
    EXPECT_FALSE(HtmlToColor(QStringLiteral("zz"), &color));
}

TEST_F(StandardControls, TheColourBoxReadsNamesNumbersAndHtml)
{
    auto *color = make<TZRColorControl>();
    EXPECT_TRUE(qv::isNull(color->GetValue())); // None to start with
    struct Case {
        const char *stored;
        bool html;
        QVariant expected;
    };
    // Without SaveHtmlValue, a stored name or $ number keeps its form, and an HTML colour with a
    // name comes back as that name: #00ff00 as clLime. With it, each readable colour comes back as
    // #rrggbb, and "silver" as #c0c0c0. clBtnFace keeps its name. Unreadable or empty text is
    // null, and no load marks the control modified.
    const Case cases[] = {{"clRed", false, QStringLiteral("clRed")},    {"clRed", true, QStringLiteral("#ff0000")},
                          {"#00ff00", false, QStringLiteral("clLime")}, {"silver", true, QStringLiteral("#c0c0c0")},
                          {"$00123456", false, QStringLiteral("$00123456")}, {"$00123456", true, QStringLiteral("#563412")},
                          {"clBtnFace", false, QStringLiteral("clBtnFace")}, {"zz", false, qv::nullVariant()},
                          {"", false, qv::nullVariant()}};
    for (const Case &c : cases) {
        color->SetSaveHtmlValue(c.html);
        color->SetValue(QString::fromLatin1(c.stored));
        EXPECT_EQ(color->GetValue(), c.expected) << c.stored;
        EXPECT_FALSE(color->GetModified());
    }
    // Choosing an entry in the combo box counts as a user edit and marks the control modified.
    color->ColorBox()->setCurrentIndex(3);
    EXPECT_TRUE(color->GetModified());
}

// ---- Links ----

TEST_F(StandardControls, LinksGetTheirPrefixAndOnlyWebAndMailSchemesOpen)
{
    using L = TZRHyperLinkControl;
    struct Case {
        L::THyperlinkProtocol protocol;
        const char *text;
        const char *link;
    };
    // The protocol's prefix is added only when the text has no scheme, and a scheme written in
    // capitals is kept. hpNone only trims blanks, and blank text gives no link.
    const Case cases[] = {{L::hpHttp, "example.org", "http://example.org"},
                          {L::hpHttp, "HTTP://Example.org", "HTTP://Example.org"},
                          {L::hpHttp, "https://example.org/a", "https://example.org/a"},
                          {L::hpFtp, "files.example.org", "ftp://files.example.org"},
                          {L::hpMailTo, "user@example.org", "mailto:user@example.org"},
                          {L::hpNone, "  www.example.org ", "www.example.org"},
                          {L::hpHttp, "   ", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(L::LinkOfText(QString::fromUtf8(c.text), c.protocol), QString::fromUtf8(c.link)) << c.text;

    auto *link = make<L>();
    link->SetProtocol(L::hpHttp);
    // A Cyrillic path does not stop the link from opening; the URL handed over has scheme http and
    // host example.org.
    link->SetValue(QStringLiteral("example.org/путь"));
    EXPECT_TRUE(link->OpenLink());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).scheme(), QStringLiteral("http"));
    EXPECT_EQ(opened.at(0).host(), QStringLiteral("example.org"));
    link->SetProtocol(L::hpNone);
    // With hpNone, a file URL, javascript, a local path, smb, a bare host without a scheme and a
    // scheme without a host are each refused. Each refusal shows exactly one message and opens
    // nothing.
    for (const char *refused : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "smb://host/share",
                                "www.example.org", "http://"}) {
        boxes.clear();
        link->SetValue(QString::fromLatin1(refused));
        EXPECT_FALSE(link->OpenLink()) << refused;
        EXPECT_EQ(boxes.size(), 1) << refused;
    }
    // Only the http link opened in the whole test.
    EXPECT_EQ(opened.size(), 1);
    // An empty value is refused silently: the one message left from the last loop case is still
    // the only one.
    link->SetValue(QString());
    EXPECT_FALSE(link->OpenLink());
    EXPECT_TRUE(boxes.size() == 1);
}

// ---- Memo menu ----

TEST_F(StandardControls, TheMemoMenuEnablesItsItemsByState)
{
    auto *memo = make<TZRMemoControl>();
    auto *huge = make<TZRHugeMemoControl>();
    // Collects the data values of enabled actions, separators left out, after UpdateItems
    // refreshes them. The numbers are action tags, not positions in the menu.
    auto enabledTags = [](TZRCustomMemoControl *control) {
        control->MemoMenu()->UpdateItems();
        QList<int> tags;
        for (QAction *action : control->MemoMenu()->Menu()->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                tags << action->data().toInt();
        }
        return tags;
    };
    QStringList captions;
    // Each action is written as its caption plus shortcut, and each separator as "-", so the whole
    // menu is compared in order.
    for (QAction *action : memo->MemoMenu()->Menu()->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text() + u' ' + action->shortcut().toString());
    EXPECT_EQ(captions, (QStringList{"&Открыть... Ctrl+O", "&Сохранить как... Ctrl+S", "-", "Отменить Ctrl+Z", "-",
                                     "Вырезать Ctrl+X", "Копировать Ctrl+C", "Вставить Ctrl+V", "-", "Выделить все Ctrl+A"}));
    // The clipboard is emptied so pasting is not offered in the checks that follow.
    QGuiApplication::clipboard()->clear();
    // An empty memo enables only tag 0; the large memo enables tag 5 as well.
    EXPECT_EQ(enabledTags(memo), (QList<int>{0}));
    EXPECT_EQ(enabledTags(huge), (QList<int>{0, 5}));
    memo->SetValue(QStringLiteral("abc"));
    memo->Memo()->selectAll();
    // With text selected in an editable memo, tags 1, 3, 4 and 6 join tag 0.
    EXPECT_EQ(enabledTags(memo), (QList<int>{0, 1, 3, 4, 6}));
    memo->SetReadOnly(true);
    // Read-only drops tags 0 and 3 and keeps 1, 4 and 6.
    EXPECT_EQ(enabledTags(memo), (QList<int>{1, 4, 6}));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("memo.txt"));
    memo->SetReadOnly(false);
    memo->SetValue(QStringLiteral("строка 1\r\nстрока 2"));
    // The file gets the memo's value as UTF-8 with CR LF line ends, the same text GetValue
    // returns.
    memo->MemoMenu()->SaveToFile(path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), QStringLiteral("строка 1\r\nстрока 2"));
    // Loading into the large memo marks it modified and adds the final CR LF that control always
    // returns.
    huge->MemoMenu()->LoadFromFile(path);
    EXPECT_TRUE(huge->GetModified());
    EXPECT_EQ(huge->GetValue().toString(), QStringLiteral("строка 1\r\nстрока 2\r\n"));
    // A missing file throws qv::Exception instead of loading an empty text.
    EXPECT_THROW(huge->MemoMenu()->LoadFromFile(folder.filePath(QStringLiteral("none.txt"))), qv::Exception);
}

// ---- The binary file control ----

namespace {

// Adds a blob control captioned "Документ", a text control to act as its file name control, a
// temporary folder, and a recorded chooser for Open with.
class BlobControl : public StandardControls {
protected:
    void SetUp() override
    {
        StandardControls::SetUp();
        // The chooser records each path it is given and returns chooserAnswers, so a test can act
        // as a desktop without a chooser.
        previousChooser = SetDesktopChooser([this](const QString &path) {
            chosen.append(path);
            return chooserAnswers;
        });
        blob = make<TZRBlobControl>();
        blob->SetCaption(QStringLiteral("Документ"));
        name = make<TZRTextControl>();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        SetDesktopChooser(previousChooser);
        StandardControls::TearDown();
    }

    // Writes the bytes to a file in the temporary folder and returns its full path.
    QString writeFile(const QString &fileName, const QByteArray &bytes)
    {
        const QString path = folder.filePath(fileName);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // The visible buttons: Save, Delete, Open, Open with, Load.
    QString visibleButtons() const
    {
        QString out;
        // Builds one letter per button index, or '-' when hidden. A control with a value and no
        // file name shows "SD--L".
        for (int i = 0; i < 5; ++i)
            out += blob->Edit()->isButtonVisible(i) ? QStringLiteral("SDOWL").at(i) : QChar(u'-');
        return out;
    }

    TZRBlobControl *blob = nullptr;
    TZRTextControl *name = nullptr;
    QTemporaryDir folder;
    QStringList chosen;
    // Result the chooser reports; false makes Open with fall back to a message and a plain open.
    bool chooserAnswers = true;
    TDesktopChooser previousChooser;
};

} // namespace

TEST_F(BlobControl, ButtonsFollowTheValueTheNameAndTheReadOnlyState)
{
    struct Case {
        bool value;
        bool nameControl;
        bool nameValue;
        bool readOnly;
        const char *buttons;
        const char *text;
    };
    // Each case sets whether there is a value, a name control, a name in it, and read-only, then
    // gives the buttons and display text expected. Open and Open with need a file name. Read-only
    // hides Delete and Load. With no value only Load shows, or nothing when read-only. Without a
    // name the text is the caption in brackets; an empty control shows "(Нет)".
    const Case cases[] = {
        {false, false, false, false, "----L", "(Нет)"},
        {true, false, false, false, "SD--L", "(Документ)"},
        {true, true, false, false, "SD--L", "(Документ)"},
        {true, true, true, false, "SDOWL", nullptr},
        {true, true, true, true, "S-OW-", nullptr},
        {false, true, true, true, "-----", "(Нет)"},
    };
    for (const Case &c : cases) {
        blob->SetReadOnly(c.readOnly);
        name->SetValue(c.nameValue ? QVariant(QStringLiteral("отчет.pdf")) : qv::nullVariant());
        blob->SetFileNameControl(c.nameControl ? name : nullptr);
        blob->SetValue(c.value ? QVariant(QStringLiteral("1024")) : qv::nullVariant());
        EXPECT_EQ(visibleButtons(), QString::fromLatin1(c.buttons)) << c.buttons;
        // Cases with a file name give no fixed text. Their display must still start with '(' but
        // no longer be the caption.
        if (c.text)
            EXPECT_EQ(blob->Edit()->text(), QString::fromUtf8(c.text)) << c.buttons;
        else
            EXPECT_TRUE(blob->Edit()->text().startsWith(u'(') && blob->Edit()->text() != QStringLiteral("(Документ)"));
    }
    // The layout's button set limits what shows.
    blob->SetReadOnly(false);
    blob->SetValue(QStringLiteral("1024"));
    blob->SetButtons(TZRBlobControl::bbSave | TZRBlobControl::bbLoad);
    // Only Save and Load remain, though the state alone would also show Delete.
    EXPECT_EQ(visibleButtons(), QStringLiteral("S---L"));
    // A sibling's change of the file name updates the display.
    blob->SetButtons(TZRBlobControl::TZRBlobButtons(0x1F));
    name->SetValue(qv::nullVariant());
    // Emptying the name control hides Open and Open with; the blob itself was not touched.
    EXPECT_EQ(visibleButtons(), QStringLiteral("SD--L"));
    // The value is the file size as qint64.
    EXPECT_EQ(blob->GetValue(), QVariant(qint64(1024)));
    // A value that is not a number reads as null.
    blob->SetValue(QStringLiteral("не число"));
    EXPECT_TRUE(qv::isNull(blob->GetValue()));
    // ChangeProps describes the script properties, each by its text.
    EXPECT_TRUE(blob->ChangeProps().contains(QStringLiteral("свойство FileName: string [r] - название последнего открытого файла.")));
    EXPECT_TRUE(blob->ChangeProps().contains(QStringLiteral("свойство FileSize: integer [r] - размер текущего файла.")));
}

TEST_F(BlobControl, LoadsDeletesAndUploadsTheLoadedFile)
{
    const QString path = writeFile(QStringLiteral("a.bin"), QByteArray("12345"));
    int changes = 0;
    blob->OnChanged = [&changes](TZRBaseControl *) { ++changes; };
    // Loading a file sets the value to its size in bytes, marks the control modified, keeps the
    // path as the string value, and fires OnChanged once.
    blob->LoadFromFile(path);
    EXPECT_EQ(blob->GetValue(), QVariant(qint64(5)));
    EXPECT_TRUE(blob->GetModified());
    EXPECT_EQ(blob->GetStringValue(), path);
    EXPECT_EQ(blob->ScriptFileSize(), 5);
    EXPECT_EQ(changes, 1);
    // The stream reads the loaded file, and the caller owns it. It is released before the file is
    // copied below.
    std::unique_ptr<QIODevice> stream(blob->CreateDataStream());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->readAll(), QByteArray("12345"));
    stream.reset();

    // Saving a loaded file copies it.
    const QString copy = folder.filePath(QStringLiteral("copy.bin"));
    blob->SaveToFile(copy);
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("12345"));

    // Delete does nothing on a read-only control; the value stays 5.
    blob->SetReadOnly(true);
    blob->ExecuteButton(TZRBlobControl::baDelete);
    EXPECT_EQ(blob->GetValue(), QVariant(qint64(5)));
    blob->SetReadOnly(false);
    // Deleting clears the value and the path and fires OnChanged a second time. The control only
    // forgets the file; it stays on disk.
    blob->ExecuteButton(TZRBlobControl::baDelete);
    EXPECT_TRUE(qv::isNull(blob->GetValue()));
    EXPECT_TRUE(blob->GetStringValue().isEmpty());
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(QFileInfo::exists(path)); // the user's file stays
    // Without a value there is no stream to read.
    EXPECT_EQ(blob->CreateDataStream(), nullptr);

    // A path set as the string value loads when it exists, and clears when it does not.
    blob->SetStringValue(path);
    EXPECT_EQ(blob->GetValue(), QVariant(qint64(5)));
    blob->SetStringValue(folder.filePath(QStringLiteral("missing")));
    EXPECT_TRUE(qv::isNull(blob->GetValue()));
}

TEST_F(BlobControl, DownloadsReplaceTheTargetOnlyWhenTheyEnd)
{
    // A stored size of 6 with no loaded file, so saving must read the data through OnLoadData.
    blob->SetValue(QStringLiteral("6"));
    const QString target = folder.filePath(QStringLiteral("out.bin"));
    // No load handler: the value cannot be read, and no file is written.
    EXPECT_THROW(blob->SaveToFile(target), ECardError);
    EXPECT_FALSE(QFileInfo::exists(target));

    // The handler writes three bytes and then throws. The error reaches the caller, and no target
    // file appears.
    blob->OnLoadData = [](TZRBinaryControl *, QIODevice *stream) {
        stream->write("abc");
        throw ECardError(QStringLiteral("Загрузка прервана"));
    };
    EXPECT_THROW(blob->SaveToFile(target), ECardError);
    EXPECT_FALSE(QFileInfo::exists(target));
    // An existing target keeps its old content when the download fails, and old.bin is the only
    // file left in the folder.
    const QString existing = writeFile(QStringLiteral("old.bin"), QByteArray("old"));
    EXPECT_THROW(blob->SaveToFile(existing), ECardError);
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.bin")});

    // A download that ends normally writes the target with all six bytes.
    blob->OnLoadData = [](TZRBinaryControl *, QIODevice *stream) { stream->write("abcdef"); };
    blob->SaveToFile(target);
    QFile done(target);
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    EXPECT_EQ(done.readAll(), QByteArray("abcdef"));

    // From a click the error is shown instead of thrown.
    blob->OnLoadData = nullptr;
    name->SetValue(QStringLiteral("x.txt"));
    blob->SetFileNameControl(name);
    boxes.clear();
    blob->Edit()->button(TZRBlobControl::baOpen)->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0), QStringLiteral("Значение атрибута \"Документ\" не может быть прочитано."));
    EXPECT_TRUE(opened.isEmpty());
}

// "Открыть" hands the stored file to the desktop only when it is of a kind the document control opens
// too: a stored ".desktop", ".jar" or script is refused with a message, and nothing is written or opened.
TEST_F(BlobControl, OpenHandsOnlyDocumentKindsToTheDesktop)
{
    blob->SetValue(QStringLiteral("5"));
    // The handler supplies five bytes, matching the stored value of 5.
    blob->OnLoadData = [](TZRBinaryControl *, QIODevice *stream) { stream->write("hello"); };
    blob->SetFileNameControl(name);
    const struct {
        const char *stored;
        const char *refusal; // empty: opened
    } cases[] = {
        {"starter.desktop", "Документы вида \".desktop\" не открываются во внешней программе."},
        {"tool.jar", "Документы вида \".jar\" не открываются во внешней программе."},
        {"run.sh", "Документы вида \".sh\" не открываются во внешней программе."},
        {"noextension", "Документы вида \"noextension\" не открываются во внешней программе."},
        {"Отчёт.PDF", ""},
        {"note.txt", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case starts without a view file, so one written by an earlier case cannot count.
        blob->DeleteViewFile();
        name->SetValue(QString::fromUtf8(c.stored));
        // Refreshes the blob after the name changes, before Open is clicked.
        blob->UpdateDisplay();
        boxes.clear();
        opened.clear();
        blob->Edit()->button(TZRBlobControl::baOpen)->click();
        const QString view = QDir(TZRBlobControl::ViewFolder()).filePath(QString::fromUtf8(c.stored));
        // The extension check ignores case, so ".PDF" opens. A name without an extension is
        // refused under its whole name. A refused file is never written to the view folder.
        if (*c.refusal) {
            EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(view));
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
            EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(view)});
        }
    }
    blob->DeleteViewFile();
}

TEST_F(BlobControl, TheViewFileIsPrivateWatchedAndTakenBackWhenChanged)
{
    // Only the last part of the name is kept, whichever separator is used. A name of only ".."
    // parts, or an empty one, becomes "file"; blanks and Cyrillic stay.
    EXPECT_EQ(TZRBlobControl::SafeViewFileName(QStringLiteral("..\\..\\etc\\passwd")), QStringLiteral("passwd"));
    EXPECT_EQ(TZRBlobControl::SafeViewFileName(QStringLiteral("a/b/../..")), QStringLiteral("file"));
    EXPECT_EQ(TZRBlobControl::SafeViewFileName(QStringLiteral("")), QStringLiteral("file"));
    EXPECT_EQ(TZRBlobControl::SafeViewFileName(QStringLiteral("отчет 1.pdf")), QStringLiteral("отчет 1.pdf"));

    name->SetValue(QStringLiteral("../../отчет.txt"));
    blob->SetFileNameControl(name);
    blob->SetValue(QStringLiteral("5"));
    blob->OnLoadData = [](TZRBinaryControl *, QIODevice *stream) { stream->write("hello"); };
    // Open writes the data into the view folder under the stripped name and hands that file to the
    // desktop.
    blob->ExecuteButton(TZRBlobControl::baOpen);
    const QString view = blob->ViewFileName();
    EXPECT_EQ(QFileInfo(view).absolutePath(), QFileInfo(TZRBlobControl::ViewFolder()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(view).fileName(), QStringLiteral("отчет.txt"));
    // The view file has no execute bits and others cannot read it; the folder is closed to group
    // and others.
    EXPECT_EQ(QFile::permissions(view) & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ReadOther),
              QFile::Permissions());
    EXPECT_EQ(QFile::permissions(TZRBlobControl::ViewFolder()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0), QUrl::fromLocalFile(view));
    // Opening from an editable card starts a one-second timer that watches the view file.
    EXPECT_TRUE(blob->WatchTimer()->isActive());
    EXPECT_EQ(blob->WatchTimer()->interval(), 1000);

    // Unchanged: no question.
    blob->CheckViewFile();
    EXPECT_TRUE(boxes.isEmpty());
    // The viewer saved it: asked, and taken as the new value.
    {
        QFile file(view);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello, world");
        file.flush();
        // Set while open (setFileTime needs an open file): a write within the same clock tick as the
        // first one would otherwise leave the modification time unchanged.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        file.close();
    }
    // The change is found and the question asked. With the answer yes, the file's 12 bytes become
    // the value and the control is modified. The watch keeps running.
    blob->CheckViewFile();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0), QStringLiteral("Просматриваемый файл был изменен. Обновить содержимое файла?"));
    EXPECT_EQ(blob->GetValue(), QVariant(qint64(12)));
    EXPECT_TRUE(blob->GetModified());
    EXPECT_TRUE(blob->WatchTimer()->isActive());

    // Open with: the chooser gets the file; without a chooser the user is told, then it opens plainly.
    blob->ExecuteButton(TZRBlobControl::baOpenWith);
    EXPECT_EQ(chosen.size(), 1);
    chooserAnswers = false;
    boxes.clear();
    // With the chooser reporting failure, one message is shown, and the file then opens through
    // the plain opener: the second open.
    blob->ExecuteButton(TZRBlobControl::baOpenWith);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(opened.size(), 2);

    // A new value forgets the view file; a view file of our own goes with it.
    blob->SetValue(QStringLiteral("5"));
    EXPECT_TRUE(blob->ViewFileName().isEmpty());
    EXPECT_FALSE(blob->WatchTimer()->isActive());
    blob->ExecuteButton(TZRBlobControl::baOpen);
    const QString second = blob->ViewFileName();
    EXPECT_TRUE(QFileInfo::exists(second));
    blob->DeleteViewFile();
    EXPECT_FALSE(QFileInfo::exists(second));
    // A read-only card does not watch.
    blob->SetReadOnly(true);
    blob->ExecuteButton(TZRBlobControl::baOpen);
    EXPECT_FALSE(blob->WatchTimer()->isActive());
    // The file gone: forgotten.
    blob->SetReadOnly(false);
    blob->ExecuteButton(TZRBlobControl::baOpen);
    QFile::remove(blob->ViewFileName());
    // A check that finds the file gone clears the view file name and stops the timer.
    blob->CheckViewFile();
    EXPECT_TRUE(blob->ViewFileName().isEmpty());
    EXPECT_FALSE(blob->WatchTimer()->isActive());
}

// ---- Registration ----

TEST_F(StandardControls, RegisteredClassesGiveTheDefaultsAndReadBackFromLayouts)
{
    // Only the standard classes are registered here, so each default is the first of them in its
    // table list. TZRMRUControl is absent, which leaves TZRTextControl as the string default.
    EXPECT_EQ(zrobj::GetDefaultAttributeControl(btFloat), &TZRNumControl::staticMetaObject);
    EXPECT_EQ(zrobj::GetDefaultAttributeControl(btInt), &TZRNumControl::staticMetaObject);
    EXPECT_EQ(zrobj::GetDefaultAttributeControl(btDate), &TZRDateControl::staticMetaObject);
    EXPECT_EQ(zrobj::GetDefaultAttributeControl(btBool), &TZRBoolControl::staticMetaObject);
    EXPECT_EQ(zrobj::GetDefaultAttributeControl(btText), &TZRHugeMemoControl::staticMetaObject);
    EXPECT_EQ(zrobj::GetDefaultAttributeControl(btBlob), &TZRBlobControl::staticMetaObject);
    EXPECT_EQ(zrobj::GetDefaultAttributeControl(btString), &TZRTextControl::staticMetaObject);
    // The colour control serves string attributes but not integer ones.
    EXPECT_TRUE(zrobj::IsAttributeControlClass(btString, &TZRColorControl::staticMetaObject));
    EXPECT_FALSE(zrobj::IsAttributeControlClass(btInt, &TZRColorControl::staticMetaObject));
    for (const char *name : kStandardClasses)
        EXPECT_TRUE(qv::ClassRegistry::isRegistered(QString::fromLatin1(name))) << name;
}

TEST_F(StandardControls, ACardOfEveryControlReadsBackAndIsPainted)
{
    root->setBounds(0, 0, 640, 560);
    int top = 8;
    // Places controls down the left column, 6 pixels apart, keeping each control's own height
    // unless one is given. Base controls get their caption on the left with a 110-pixel margin.
    auto place = [this, &top](TZRComponent *control, const char *name, int height = 0) {
        control->setName(QString::fromLatin1(name));
        control->setBounds(8, top, 300, height > 0 ? height : control->height());
        top += control->height() + 6;
        if (auto *base = qobject_cast<TZRBaseControl *>(control))
            base->SetLabelPosition(ZRTypes::lpLeft), base->SetLeftMargin(110);
    };
    auto *text = make<TZRTextControl>();
    text->SetCaption(QStringLiteral("Наименование"));
    text->SetChangedColor(qv::ControlTypes::clRed);
    place(text, "zrText");
    auto *secret = make<TZRTextControl>();
    secret->SetCaption(QStringLiteral("Пароль"));
    secret->SetEncrypt(TextEncryptTypes::teMD5);
    secret->SetPasswordChar(u'*');
    place(secret, "zrSecret");
    auto *phone = make<TZRTextControl>();
    phone->SetCaption(QStringLiteral("Телефон"));
    phone->SetEditMask(QStringLiteral("(000) 000-00-00;0;_"));
    place(phone, "zrPhone");
    auto *link = make<TZRHyperLinkControl>();
    link->SetCaption(QStringLiteral("Сайт"));
    link->SetProtocol(TZRHyperLinkControl::hpHttp);
    place(link, "zrLink");
    auto *label = make<TZRLabelControl>();
    label->SetCaption(QStringLiteral("Код"));
    place(label, "zrLabel");
    auto *calc = make<TZRCalcControl>();
    calc->SetCaption(QStringLiteral("Сумма"));
    place(calc, "zrCalc");
    auto *num = make<TZRNumControl>();
    num->SetCaption(QStringLiteral("Количество"));
    num->SetMaxValue(100);
    num->SetIncrement(5);
    place(num, "zrNum");
    auto *date = make<TZRDateControl>();
    date->SetCaption(QStringLiteral("Дата"));
    place(date, "zrDate");
    auto *dateTime = make<TZRDateTimeControl>();
    dateTime->SetCaption(QStringLiteral("Начало"));
    place(dateTime, "zrDateTime");
    auto *check = make<TZRBoolControl>();
    check->SetCaption(QStringLiteral("Опубликовано"));
    place(check, "zrBool");
    auto *color = make<TZRColorControl>();
    color->SetCaption(QStringLiteral("Цвет"));
    color->SetSaveHtmlValue(true);
    place(color, "zrColor");
    auto *fileName = make<TZRTextControl>();
    fileName->SetCaption(QStringLiteral("Имя файла"));
    place(fileName, "zrFileName");
    auto *blob = make<TZRBlobControl>();
    blob->SetCaption(QStringLiteral("Файл"));
    blob->SetFileNameControl(fileName);
    blob->SetButtons(TZRBlobControl::bbSave | TZRBlobControl::bbOpen | TZRBlobControl::bbLoad);
    place(blob, "zrBlob");
    top = 8;
    // The right column restarts at the top and uses fixed heights for the two memos.
    auto placeRight = [&top](TZRComponent *control, const char *name, int height) {
        control->setName(QString::fromLatin1(name));
        control->setBounds(320, top, 310, height);
        top += height + 6;
    };
    auto *memo = make<TZRMemoControl>();
    memo->SetCaption(QStringLiteral("Примечание"));
    placeRight(memo, "zrMemo", 150);
    auto *huge = make<TZRHugeMemoControl>();
    huge->SetCaption(QStringLiteral("Текст"));
    huge->SetChangedColor(qv::ControlTypes::clRed);
    placeRight(huge, "zrHuge", 150);

    // The root is written, read into a fresh panel, and that panel written again. Each expected
    // line therefore shows that the property survived a read, not just a write.
    qv::Panel copy;
    qv::FormTextReader::read(copy, qv::FormTextWriter::write(*root));
    const QString written = qv::FormTextWriter::write(copy);
    for (const char *expected : {"object zrSecret: TZRTextControl", "Encrypt = teMD5", "PasswordChar = '*'",
                                 "EditMask = '(000) 000-00-00;0;_'", "Protocol = hpHttp", "SaveHtmlValue = True",
                                 "FileNameControl = zrFileName", "Buttons = [bbSave, bbOpen, bbLoad]", "MaxValue = 100",
                                 "object zrHuge: TZRHugeMemoControl", "object zrBool: TZRBoolControl"})
        EXPECT_TRUE(written.contains(QString::fromLatin1(expected))) << expected << "\n" << written.toStdString();
    auto *readBlob = qobject_cast<TZRBlobControl *>(copy.findComponent(QStringLiteral("zrBlob")));
    ASSERT_NE(readBlob, nullptr);
    // The file name reference is stored by name and resolves to the copy's own text control.
    EXPECT_EQ(readBlob->FileNameControl(), copy.findComponent(QStringLiteral("zrFileName")));
    auto *readSecret = qobject_cast<TZRTextControl *>(copy.findComponent(QStringLiteral("zrSecret")));
    ASSERT_NE(readSecret, nullptr);
    EXPECT_EQ(readSecret->Encrypt, TextEncryptTypes::teMD5);
    auto *readCheck = qobject_cast<TZRBoolControl *>(copy.findComponent(QStringLiteral("zrBool")));
    ASSERT_NE(readCheck, nullptr);
    EXPECT_EQ(readCheck->GetCaption(), QStringLiteral("Опубликовано"));

    // Values as a card shows them: some loaded, some changed (red), some read-only (button face).
    text->SetValue(QStringLiteral("ООО «Ромашка»"));
    typeInto(text->Edit(), QStringLiteral("ООО «Василёк»"));
    secret->SetValue(EncryptTextValue(QStringLiteral("пароль"), TextEncryptTypes::teMD5));
    phone->SetValue(QStringLiteral("4951234567"));
    link->SetValue(QStringLiteral("www.example.org"));
    link->SetReadOnly(true);
    label->SetValue(QStringLiteral("A-17"));
    calc->SetValue(QStringLiteral("1250,50"));
    num->DataType = btInt;
    num->SetValue(42);
    date->SetValue(QDateTime(QDate(1850, 1, 1), QTime(0, 0)));
    date->SetReadOnly(true);
    dateTime->SetValue(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    check->SetValue(true);
    color->SetValue(QStringLiteral("#c0c0c0"));
    fileName->SetValue(QStringLiteral("отчет.pdf"));
    blob->SetValue(QStringLiteral("20480"));
    memo->SetValue(QStringLiteral("Первая строка\r\nВторая строка"));
    memo->SetReadOnly(true);
    huge->SetValue(QStringLiteral("Длинный текст"));
    huge->SetNewValue(QStringLiteral("Длинный текст, изменен"));
    // Typing after the load marks the text changed, so its font takes the red set as its changed
    // colour.
    EXPECT_EQ(text->ControlFontColor(), qv::ControlTypes::clRed);

    // The picture is made only when QV_SCREENSHOTS names a folder; without it the test ends after
    // the checks.
    const QString folderName = qEnvironmentVariable("QV_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        root->widget()->show();
        // Renders the shown root into an image of its size on white, then saves it, creating the
        // folder if needed.
        QImage shot(root->width(), root->height(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::white);
        QPainter painter(&shot);
        root->widget()->render(&painter);
        painter.end();
        QDir().mkpath(folderName);
        shot.save(folderName + QStringLiteral("/cards_standard_controls.png"));
    }
}
