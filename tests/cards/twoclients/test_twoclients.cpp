// Two programs of one login edit one instance: the demo article's card opened as a user opens it
// ("Статьи" from the menu, "Свойства"), and a second connection of the same login that saves the article
// while the card is open. The card's save is refused with its reason, the card stays open with its edit,
// and the other program's save stays in the database; the card's own saves one after another go through.

#include "cards/framework/tzrattributecontrol.h"
#include "platform/data/connection/connection.h"
#include "platform/xml/xmldocument.h"

#include "articleeditorfixture.h"
#include "qstringprint.h"
#include "typetext.h"

#include <QDomElement>
#include <QLineEdit>
#include <QPointer>

namespace {

class TwoClients : public ArticleEditorTest {
protected:
    static QString storedTitle()
    {
        return DemoValue(*form->MainConn, QStringLiteral("select InstanceName from MD_Instances where IdInstance = :i"),
                         {kArticle})
            .toString();
    }
    static TZRAttributeControl *title(TfrmInstanceCard *card)
    {
        return qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Title"), false));
    }
    // Types a new title into the card's title field as a user does: a click, everything selected, the keys.
    static void typeTitle(TfrmInstanceCard *card, const QString &text)
    {
        const QString shown = title(card)->GetStringValue();
        QLineEdit *edit = nullptr;
        for (QLineEdit *e : card->findChildren<QLineEdit *>())
            if (e->isVisible() && e->text() == shown)
                edit = e;
        ASSERT_NE(edit, nullptr) << shown.toStdString();
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        qvtest::typeText(edit, text);
        QApplication::processEvents();
        EXPECT_TRUE(title(card)->GetModified());
    }
};

// The second program: its own connection of the same login, its own data module, the title set and saved
// as a card saves it.
void saveTitleElsewhere(const QString &text)
{
    qv::data::Connection other;
    other.setConnectionString(qvtest::database().connectionString());
    other.open();
    // A data module makes itself the program's one; the main window's comes back afterwards.
    Tdm *const mainData = dm;
    struct DataBack {
        Tdm *data;
        ~DataBack() { dm = data; }
    } back{mainData};
    Tdm otherData(other);
    qv::xml::XmlDocument doc;
    otherData.LoadInstanceXML(3, 7, doc);
    const QDomElement attributes = doc.documentElement()
                                       .firstChildElement(QStringLiteral("Instance"))
                                       .firstChildElement(QStringLiteral("attributes"));
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("BaseAttribAlias")) != QLatin1String("Article.Title"))
            continue;
        while (!e.firstChild().isNull())
            e.removeChild(e.firstChild());
        e.appendChild(doc.dom().createCDATASection(text));
        e.setAttribute(QStringLiteral("action"), QString());
    }
    EXPECT_EQ(otherData.SaveInstanceXML(7, doc, {}, {}), 7);
}

} // namespace

TEST_F(TwoClients, ASaveOverAnotherProgramsSaveIsRefusedAndTheCardKeepsItsEdit)
{
    QStringList errors;
    SetMessageBoxHandler([&](MessageBoxKind kind, const QString &text, const QString &) {
        if (kind == MessageBoxKind::Error)
            errors << text;
        else
            ADD_FAILURE() << "message box: " << text.toStdString();
        return 0;
    });

    // Saves of the card one after another go through: its own save is no change from elsewhere.
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    typeTitle(card, QStringLiteral("Заголовок первый"));
    card->aApply->trigger();
    settle();
    typeTitle(card, QStringLiteral("Заголовок второй"));
    card->aApply->trigger();
    settle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(storedTitle(), QStringLiteral("Заголовок второй"));

    // The other program saves while the card holds an edit of its own.
    typeTitle(card, QStringLiteral("TITLE_FROM_A"));
    saveTitleElsewhere(QStringLiteral("TITLE_FROM_B"));
    EXPECT_EQ(storedTitle(), QStringLiteral("TITLE_FROM_B"));
    QPointer<QWidget> host = card->HostWindow();
    card->aOk->trigger();
    settle();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Экземпляр изменён после открытия карточки")))
        << errors.first().toStdString();
    EXPECT_EQ(storedTitle(), QStringLiteral("TITLE_FROM_B"));
    ASSERT_FALSE(host.isNull());
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(title(card)->GetStringValue(), QStringLiteral("TITLE_FROM_A"));
    EXPECT_TRUE(card->Modified);
    qvtest::saveScreenshot(form, QStringLiteral("twoclients-refused"));

    // Closed without saving and opened again, the card shows the other program's title and saves.
    card->aCancel->trigger();
    settle();
    card = openArticleCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(title(card)->GetStringValue(), QStringLiteral("TITLE_FROM_B"));
    typeTitle(card, QStringLiteral("TITLE_FROM_A"));
    card->aOk->trigger();
    settle();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(storedTitle(), QStringLiteral("TITLE_FROM_A"));
}
