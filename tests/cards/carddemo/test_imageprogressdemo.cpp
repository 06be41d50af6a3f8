// The demo picture's card ("Картинка" "Восход (JPEG)", opened as a link opens it): a large photograph
// loaded into its picture with "Загрузить изображение" (its tool button and the file dialog) reports its loading
// through the picture's OnProgress and, with IncrementalDisplay, is painted at once, before the event
// loop comes back; the card then shows the whole photograph.

#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/pictures/imagecontrols.h"
#include "cards/pictures/torimage.h"
#include "cards/pictures/tqelsimpleimage.h"
#include "cards/pictures/tzrsimplegraphiccontrol.h"
#include "shell/main/tmainform.h"

#include "cardvariable.h"
#include "democards.h"
#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

using CardDemo = DemoCardsTest;

TEST_F(CardDemo, APhotographLoadedIntoThePictureReportsItsProgressAndPaintsAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RegisterImageControls();
    QStringList &boxes = this->boxes.texts;
    ASSERT_TRUE(form->MainConn->connected());
    qv::data::Connection &db = *form->MainConn;
    const int type = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardPicture'").toInt();
    const int id = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Восход (JPEG)'").toInt();
    ASSERT_GT(id, 0);

    // A photograph far larger than the card's picture.
    const QSize photoSize(2400, 1600);
    QImage photo(photoSize, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 255 / photo.width(), y * 255 / photo.height(), 96));
    const QString file = dir.filePath(QStringLiteral("panorama.jpg"));
    ASSERT_TRUE(photo.save(file, "JPEG", 90));

    const qint64 before = DemoValue(db, "select octet_length(b.AttribValue) from MD_DStoreBlob b join MD_BaseAttribs a on "
                                        "a.IdBaseAttrib = b.IdBaseAttrib where b.IdInstance = :i and a.BaseAttribAlias = 'CardPicture.Image'",
                                    {id})
                              .toLongLong();
    ASSERT_GT(before, 0);

    TfrmInstanceCard *card = nullptr;
    const qvtest::CardVariableScope cardScope(card);
    ASSERT_EQ(OpenInstanceCard(id, type, false, [](bool, bool) { return true; }, nullptr, &card), id);
    ASSERT_NE(card, nullptr);
    card->HostWindow()->resize(900, 700);
    QApplication::processEvents();
    auto *control = qobject_cast<TZRSimpleGraphicControl *>(card->FindAttribControl(QStringLiteral("CardPicture.Image"), false));
    ASSERT_NE(control, nullptr);
    TQELSimpleImage *frame = control->Image();
    TOrImage *image = frame->IE();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->isVisible());
    ASSERT_TRUE(image->setProperty("IncrementalDisplay", true));

    std::vector<int> steps;
    int paintsWhenReported = -1;
    int paints = 0;
    QObject::connect(image, &TOrImage::OnAfterPaint, [&paints](TOrImage *, QPainter *) { ++paints; });
    QObject::connect(image, &TOrImage::OnProgress, [&](TOrImage *sender, int percent) {
        EXPECT_EQ(sender, image);
        steps.push_back(percent);
        paintsWhenReported = paints;
    });

    bool chosen = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выберите файл для загрузки"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // The path put in whole (typed, the completer's popup would take the keys), then "Открыть".
        name->setText(file);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        QPushButton *accept = nullptr;
        for (QAbstractButton *b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                accept = qobject_cast<QPushButton *>(b);
        ASSERT_NE(accept, nullptr);
        chosen = true;
        QTest::mouseClick(accept, Qt::LeftButton);
    });
    // The picture's own tool bar: "Загрузить изображение".
    QAction *open = frame->Action(QStringLiteral("aOpen"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled());
    QToolButton *button = nullptr;
    for (QToolButton *b : frame->findChildren<QToolButton *>())
        if (b->defaultAction() == open && b->isVisible())
            button = b;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(steps, std::vector<int>{100}) << "the loading ends with 100 %";
    // Nothing ran the event loop since the load: only IncrementalDisplay painted the picture.
    EXPECT_GT(paints, paintsWhenReported) << "IncrementalDisplay paints the picture when its loading reports, not later";
    EXPECT_EQ(image->PictureOriginal().size(), photoSize);
    QApplication::processEvents();
    qvtest::saveScreenshot(form, QStringLiteral("carddemo-photograph-loaded"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

    // "Отмена" and "Нет" to the save question: the demo keeps its picture for the other tests.
    SetMessageBoxHandler([&boxes](MessageBoxKind, const QString &text, const QString &) {
        boxes << text;
        return int(mrNo);
    });
    card->aCancel->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(DemoValue(db, "select octet_length(b.AttribValue) from MD_DStoreBlob b join MD_BaseAttribs a on a.IdBaseAttrib = "
                            "b.IdBaseAttrib where b.IdInstance = :i and a.BaseAttribAlias = 'CardPicture.Image'",
                        {id})
                  .toLongLong(),
              before);
    SetMessageBoxHandler({});
}

} // namespace
