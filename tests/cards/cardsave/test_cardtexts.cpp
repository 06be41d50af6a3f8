// What the card says to the user in the user's words: its window's picture, a file that is no picture,
// and the card designer's choice of controls, each reached as the user reaches it.

#include "cards/pictures/tqelsimpleimage.h"
#include "cards/pictures/tzrsimplegraphiccontrol.h"
#include "metadata/designer/tfmdesigner.h"
#include "metadata/basetypes/tfmtypecard.h"
#include "platform/grid/treelist/treelist.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "shell/ui/timagelist.h"

#include "boxanswers.h"
#include "cardsavetest.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

namespace {

QImage cardTextsPicture(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The card's window shows its base type's icon (the article's), not the style's picture for windows that
// have none.
TEST_F(CardSave, ACardWindowShowsItsTypesIcon)
{
    BoxAnswers boxes({}, mrYes);
    TfmMetaData *list = openList(QStringLiteral("Статьи"));
    ASSERT_NE(list, nullptr);
    TfrmInstanceCard *card = openCard(list, 7);
    ASSERT_NE(card, nullptr);
    const int image = GetIconImageIndex(dm->GetBaseTypeIcon(card->IdBaseType));
    ASSERT_GE(image, 0) << "the article's type has an icon in the demo";
    auto *window = qobject_cast<QMdiSubWindow *>(card->HostWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->windowIcon().isNull()) << "the window shows the style's own picture";
    EXPECT_EQ(cardTextsPicture(window->windowIcon()), cardTextsPicture(ProgramImages().Icon(image)));
    qvtest::saveScreenshot(form, QStringLiteral("cardtexts-window-icon"));
    clickCardButton(card, QStringLiteral("Отмена"));
    flush();
}

// "Открыть" on a picture's card (the article's "Восход (JPEG)", opened as the article's picture list
// opens it) with a text file: the message names the file and says it holds no picture, instead of the
// decoder's graphic class; the picture stays as it was.
TEST_F(CardSave, AFileThatIsNoPictureIsNamedAsSuch)
{
    BoxAnswers boxes({}, mrYes);
    const int type = DemoValue(db(), "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardPicture'").toInt();
    const int id = DemoValue(db(), "select IdInstance from MD_Instances where InstanceName = 'Восход (JPEG)'").toInt();
    ASSERT_GT(id, 0);
    TfrmInstanceCard *card = nullptr;
    ASSERT_EQ(OpenInstanceCard(id, type, false, [](bool, bool) { return true; }, nullptr, &card), id);
    ASSERT_NE(card, nullptr);
    auto *picture = qobject_cast<TZRSimpleGraphicControl *>(card->FindAttribControl(QStringLiteral("CardPicture.Image"), false));
    ASSERT_NE(picture, nullptr);
    const QByteArray before = picture->Image()->ImageData();

    QTemporaryDir dir;
    const QString notes = dir.filePath(QStringLiteral("заметки.txt"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Это не картинка, а просто текст.\n");
    file.close();
    picture->Image()->PromptOpenFile = [&notes](const QString &, const QString &) { return notes; };
    QAction *open = picture->Image()->Action(QStringLiteral("aOpen"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    QApplication::processEvents();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Файл \"%1\" не содержит изображения известного формата").arg(notes)});
    EXPECT_EQ(picture->Image()->ImageData(), before);
    EXPECT_FALSE(picture->GetModified());
    qvtest::saveScreenshot(form, QStringLiteral("cardtexts-no-picture"));
    picture->Image()->PromptOpenFile = nullptr;
    clickCardButton(card, QStringLiteral("Отмена"));
    flush();
}

// "Дизайнер ..." of the article's base-type card: the menu of an attribute not yet on the card offers the kinds of
// controls in words, each with its class name in parentheses for the component list.
TEST_F(CardSave, TheDesignersFieldMenuNamesTheKindsOfControls)
{
    BoxAnswers boxes({}, mrYes);
    const int type = DemoValue(db(), "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Article'").toInt();
    ASSERT_GT(type, 0);
    QStringList offered;
    auto typeCard = std::make_unique<TfmTypeCard>();
    typeCard->SetIdBaseType(type);
    const TDesignerExecHandler previous = SetDesignerExecHandler([&](TfmDesigner &d) {
        d.setWindowState(Qt::WindowNoState);
        d.resize(1280, 900);
        d.show();
        QTest::qWait(20);
        for (int r = 0; r < d.FieldsTable.size(); ++r) {
            if (d.FieldsTable.at(r).Item->FieldName.toString() != QStringLiteral("Article.Pages"))
                continue;
            d.SetFieldsRecNo(r);
            d.BuildItemMenu();
            for (QAction *a : d.pmItem->actions())
                offered << a->text();
            d.pmItem->popup(d.mapToGlobal(QPoint(300, 200)));
            QApplication::processEvents();
            qvtest::saveScreenshot(d.pmItem, QStringLiteral("cardtexts-designer-menu"));
            d.pmItem->hide();
        }
        return int(QDialog::Rejected);
    });
    typeCard->BtnDesign->click();
    SetDesignerExecHandler(previous);
    ASSERT_FALSE(offered.isEmpty()) << "no menu for the article's pages";
    EXPECT_TRUE(offered.contains(QStringLiteral("Число (TZRNumControl)"))) << offered.join(u'\n').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("Поле ввода (TZRTextControl)"))) << offered.join(u'\n').toStdString();
    for (const QString &text : offered)
        EXPECT_FALSE(text.startsWith(QStringLiteral("TZR"))) << text.toStdString();
}

// The article's base-type card, tab "Базовые атрибуты": the codes of two digits (10 to 14) are shown whole
// in the "Код" column beside the row's picture, as the one-digit codes are.
TEST_F(CardSave, TheBaseTypeCardShowsAttributeCodesOfTwoDigits)
{
    BoxAnswers boxes({}, mrYes);
    const int type = DemoValue(db(), "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Article'").toInt();
    ASSERT_GT(type, 0);
    auto typeCard = std::make_unique<TfmTypeCard>();
    typeCard->SetIdBaseType(type);
    typeCard->resize(900, 600);
    typeCard->show();
    typeCard->PageControl->setCurrentWidget(typeCard->tsBaseAttribs);
    QApplication::processEvents();
    QTreeView *view = typeCard->BaseTree->view();
    QAbstractItemModel *model = view->model();
    const QFontMetrics metrics(view->font());
    int twoDigits = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex code = model->index(row, 0);
        const QString text = code.data(Qt::DisplayRole).toString();
        if (text.size() < 2)
            continue;
        ++twoDigits;
        // The cell holds the row's picture and then the text, with the style's margins around both.
        const int room = view->visualRect(code).width() - 16 - 3 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 6;
        EXPECT_GE(room, metrics.horizontalAdvance(text)) << "code " << text.toStdString() << " does not fit";
    }
    EXPECT_GE(twoDigits, 5);
    qvtest::saveScreenshot(typeCard.get(), QStringLiteral("cardtexts-basetype-codes"));
}
