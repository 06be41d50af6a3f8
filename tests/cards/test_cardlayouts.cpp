// Card controls in stored layouts: a layout of card controls written as form text and read back gives
// the same text, with the published names and defaults that stored layouts carry.

#include "cards/framework/cardslibrary.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "cardstandins.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CardLayouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The platform's classes and the cards library are registered first. The card control list
        // is then cleared, so the registrations below are the only card classes present.
        qv::registerControlClasses();
        RegisterCardsLibrary();
        zrobj::ControlClasses().Clear();
        zrobj::RegisterAttributeControl(TTestTextControl::staticMetaObject, zrobj::CardFactory<TTestTextControl>(),
                                        {btString}, 100);
        zrobj::RegisterDerivedControl(TTestDerivedControl::staticMetaObject, zrobj::CardFactory<TTestDerivedControl>(), 100);
        zrobj::RegisterCardControl(TTestButton::staticMetaObject, zrobj::CardFactory<TTestButton>(), 100);
        zrobj::RegisterScriptClass(TTestScript::staticMetaObject, zrobj::CardFactory<TTestScript>(), 100);
        // The run log is emptied so a later empty check reflects only what the test itself did.
        TTestScript::Runs().clear();
    }
    void TearDown() override { zrobj::ControlClasses().Clear(); }
};

} // namespace

TEST_F(CardLayouts, ALayoutOfCardControlsRoundTrips)
{
    // The root is named pRoot to match stored layouts, and the written text names it that way.
    qv::Panel root;
    root.setName(QStringLiteral("pRoot"));
    root.setBounds(0, 0, 420, 320);
    auto *name = TZRComponent::Create<TTestTextControl>(&root);
    name->setName(QStringLiteral("zrName"));
    name->setBounds(8, 8, 300, 40);
    name->SetAttribAlias(QStringLiteral("Name"));
    name->SetRequired(true);
    name->SetCaption(QStringLiteral("Наименование"));
    name->SetLabelPosition(ZRTypes::lpLeft);
    name->SetLeftMargin(120);
    name->SetChangedColor(qv::ControlTypes::clRed);
    name->SetControlColor(qv::ControlTypes::clInfoBk);
    // The handler is a list of lines, written out as ChangeHandler.Strings.
    name->SetChangeHandler({QStringLiteral("begin"), QStringLiteral("  ShowMessage('Имя');"), QStringLiteral("end;")});
    auto *links = TZRComponent::Create<TTestDerivedControl>(&root);
    links->setName(QStringLiteral("zrLinks"));
    links->setBounds(8, 60, 300, 120);
    links->SetAttribAlias(QStringLiteral("Author.Books"));
    links->setAlign(qv::ControlTypes::alBottom);
    auto *button = TZRComponent::Create<TTestButton>(&root);
    button->setName(QStringLiteral("zrRun"));
    button->setBounds(320, 8, 80, 25);
    button->SetCaption(QStringLiteral("Пуск"));
    button->SetHint(QStringLiteral("Запустить"));
    auto *script = TZRComponent::Create<TTestScript>(&root);
    script->setName(QStringLiteral("zrScript"));
    script->SetTargetControl(name);
    // Both action flags are set, and the writer puts them out as one set in brackets.
    script->SetActions(ZRTypes::saControlChanged | ZRTypes::saInstanceLoad);
    script->SetScript({QStringLiteral("NEWVALUE := VALUE;")});
    // The log is cleared after the script is set up, so the check after reading covers only the
    // reader.
    TTestScript::Runs().clear();

    const QString text = qv::FormTextWriter::write(root);
    // Several fragments are values the test never sets: bkNone, bvNone and clBlack on zrLinks. A
    // stored layout writes these defaults out explicitly, so the writer must as well.
    for (const char *expected :
         {"object zrName: TTestTextControl", "AttribAlias = 'Name'", "Required = True", "LabelPosition = lpLeft",
          "LeftMargin = 120", "ChangedColor = clRed", "ControlColor = clInfoBk", "ControlBevelKind = bkNone",
          "BevelOuter = bvNone", "ChangeHandler.Strings = (", "ChangeProps.Strings = (",
          "object zrLinks: TTestDerivedControl", "ChangedColor = clBlack", "Align = alBottom",
          "object zrRun: TTestButton", "Hint = 'Запустить'", "TargetControl = zrName",
          "Actions = [saControlChanged, saInstanceLoad]", "Script.Strings = ("}) {
        // On failure, the missing fragment is printed with the whole written text.
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    // Unpublished panel properties and the inner controls stay out.
    for (const char *absent : {"HelpContext", "Cursor", "ControlFont", "ControlBevelEdges"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(absent))) << absent;
    // A script component publishes no panel property: it is invisible by construction.
    const QString scriptBlock = text.mid(text.indexOf(QLatin1String("object zrScript")));
    EXPECT_FALSE(scriptBlock.contains(QLatin1String("Visible")));
    EXPECT_FALSE(scriptBlock.contains(QLatin1String("Caption")));

    qv::Panel copy;
    qv::FormTextReader::read(copy, text);
    // Writing the read copy must reproduce the text byte for byte. This is the round trip the test
    // is named for.
    EXPECT_EQ(qv::FormTextWriter::write(copy), text);
    EXPECT_TRUE(TTestScript::Runs().empty()); // reading compiles no script
    auto *readName = qobject_cast<TTestTextControl *>(copy.findComponent(QStringLiteral("zrName")));
    ASSERT_NE(readName, nullptr);
    EXPECT_EQ(readName->GetCaption(), QStringLiteral("Наименование"));
    // LeftMargin 120 puts the inner control at x 120, beside the caption on the left.
    EXPECT_EQ(readName->Control()->x(), 120);
    EXPECT_TRUE(readName->CaptionLabel()->font().bold());
    auto *readScript = qobject_cast<TTestScript *>(copy.findComponent(QStringLiteral("zrScript")));
    ASSERT_NE(readScript, nullptr);
    // The reference was written by name and must resolve to the copy's component, not to the
    // original.
    EXPECT_EQ(readScript->TargetControl(), readName);
    auto *readButton = qobject_cast<TTestButton *>(copy.findComponent(QStringLiteral("zrRun")));
    ASSERT_NE(readButton, nullptr);
    EXPECT_EQ(readButton->GetHint(), QStringLiteral("Запустить"));
    EXPECT_EQ(readButton->GetCaption(), QStringLiteral("Пуск"));

    // A person looking at the card: save it for the screenshots folder when one is given.
    const QString folder = qEnvironmentVariable("QV_SCREENSHOTS");
    // The picture is made only when QV_SCREENSHOTS names a folder, so ordinary runs write no file.
    if (!folder.isEmpty()) {
        readName->SetValue(QStringLiteral("ООО «Ромашка»"));
        // The image matches the panel's size and is filled white first, so areas the panel does
        // not paint come out white.
        QImage shot(copy.width(), copy.height(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::white);
        QPainter painter(&shot);
        copy.widget()->render(&painter);
        painter.end();
        // mkpath creates the folder and any missing parents, and succeeds if it already exists.
        QDir().mkpath(folder);
        shot.save(folder + QStringLiteral("/cards_layout.png"));
    }
}

TEST_F(CardLayouts, AStoredLayoutMayNameThePlatformClasses)
{
    // The stored text uses the platform's class names TPanel and TGroupBox, with the card control
    // nested inside the group box.
    const QString text = QStringLiteral(R"(object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  object gbMain: TGroupBox
    Left = 4
    Top = 4
    Width = 290
    Height = 190
    Caption = 'Главное'
    TabOrder = 0
    object zrCity: TTestTextControl
      Left = 8
      Top = 20
      Width = 200
      Height = 40
      AttribAlias = 'City'
      Caption = 'Город'
      LabelPosition = lpTop
      LeftMargin = 0
      ChangedColor = clBlack
      ControlReadOnly = True
      TabOrder = 0
    end
  end
end
)");
    qv::Panel root;
    qv::FormTextReader::read(root, text);
    auto *city = qobject_cast<TTestTextControl *>(root.findComponent(QStringLiteral("zrCity")));
    ASSERT_NE(city, nullptr);
    // Nesting in the text becomes the control's parent: the group box, not the root panel.
    EXPECT_EQ(city->parentControl(), root.findComponent(QStringLiteral("gbMain")));
    EXPECT_TRUE(city->GetControlReadOnly());
    // The control is expected to be out of the tab order even though the text gives it TabOrder =
    // 0 together with ControlReadOnly = True.
    EXPECT_FALSE(city->tabStop());
    EXPECT_EQ(city->GetCaption(), QStringLiteral("Город"));
}
