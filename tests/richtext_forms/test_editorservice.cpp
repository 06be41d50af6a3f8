// The rich-text services of the shell as the program fills them at start-up: a style loaded from
// stored rich text and the content editor opened through the hook.

#include "richtext/rvflinkbar.h"
#include "richtext/tfmqelrvxmledit.h"
#include "richtext_forms/richtexteditorservice.h"
#include "shell/datamodule/neighbourservices.h"

#include "platform/core/exception.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString editorServiceStyleText()
{
    RvDocument doc;
    RvStyleSheet sheet;
    sheet.TextStyles[0].Unicode = false;
    RvTextStyle unicode;
    unicode.StyleName = QStringLiteral("Юникод");
    sheet.TextStyles.append(unicode);
    RvListStyle list;
    list.StyleName = QStringLiteral("Список");
    list.Levels = {RvListLevel{}};
    sheet.ListStyles.append(list);
    doc.setStyleSheet(sheet);
    RvXmlWriteOptions options;
    options.withStyles = true;
    return rvxmlWriteText(doc, options);
}

} // namespace

TEST(RichTextEditorService, TheHooksAreFilledAndOpenTheContentEditor)
{
    QTemporaryDir settings;
    qputenv("QV_REGISTRY_FILE", settings.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    const TNeighbourServices saved = NeighbourServices();
    RegisterRichTextEditorService();
    EXPECT_FALSE(UnfilledNeighbourServices().contains(QStringLiteral("LoadRVStyle")));
    EXPECT_FALSE(UnfilledNeighbourServices().contains(QStringLiteral("EditRichText")));

    // The style: loaded through the hook, the first Unicode text style the default.
    QObject style;
    LoadRVStyle(&style, editorServiceStyleText(), nullptr);
    RvStyleSheet *sheet = RVStyleSheetOf(&style);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->TextStyles.size(), 2);
    EXPECT_EQ(sheet->ListStyles.size(), 1);
    EXPECT_EQ(sheet->DefUnicodeStyle, 1);
    EXPECT_THROW(LoadRVStyle(&style, QStringLiteral("<rvxml><document>"), nullptr), qv::Exception);

    // The editor: the window is found, written in, saved and closed.
    TEditRichTextRequest request;
    request.Caption = QStringLiteral("Редактирование шаблона");
    request.Style = &style;
    request.ShowAttributeBar = true;
    QList<int> kinds;
    request.RequestValue = [&kinds](int kind) {
        kinds << kind;
        return QVariant(kind == 3 ? 11 : 0);
    };
    QStringList texts;
    request.TextEdited = [&texts](int flag, const QString &text) { texts << QString::number(flag) + u':' + text; };
    QString caption;
    bool sideBar = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<TfmQELRVXMLEdit *>(widget);
            if (!form || !form->isVisible())
                continue;
            poll.stop();
            caption = form->windowTitle();
            sideBar = !form->SideBar()->isHidden();
            form->Editor()->typeText(QStringLiteral("Шаблон"));
            form->SaveAction()->trigger();
            form->close();
            return;
        }
    });
    poll.start();
    EXPECT_TRUE(EditRichText(request));
    EXPECT_EQ(caption, QStringLiteral("Редактирование шаблона"));
    EXPECT_TRUE(sideBar);
    EXPECT_TRUE(kinds.contains(3));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("0:<")));
    EXPECT_TRUE(texts.first().contains(QStringLiteral("Шаблон")));

    // A style object that was never loaded lacks every kind of style.
    QObject empty;
    request.Style = &empty;
    EXPECT_THROW(EditRichText(request), qv::Exception);
    NeighbourServices() = saved;
}
