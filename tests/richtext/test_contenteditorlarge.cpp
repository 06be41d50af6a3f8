// The content editor on a large document: it opens at its start without being laid out whole.

#include "richtext/tfmqelrvxmledit.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"
#include "qel_common/ui/messageboxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Text styles: 0 plain, 1 the HTML importer's default font, 2 its fixed-pitch default, 3 links.
RvStyleSheet ceiSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].StyleName = QStringLiteral("Обычный");
    RvTextStyle times;
    times.StyleName = QStringLiteral("Основной");
    times.FontName = QStringLiteral("Times New Roman");
    times.SpecialSize = 12;
    sheet.TextStyles.append(times);
    RvTextStyle courier = times;
    courier.StyleName = QStringLiteral("Код");
    courier.FontName = QStringLiteral("Courier New");
    sheet.TextStyles.append(courier);
    RvTextStyle link;
    link.StyleName = QStringLiteral("Ссылка");
    link.Jump = true;
    link.Color = Qt::blue;
    sheet.TextStyles.append(link);
    sheet.ParaStyles[0].StyleName = QStringLiteral("Абзац");
    RvListStyle list;
    list.StyleName = QStringLiteral("Список");
    list.Levels = {RvListLevel{}};
    sheet.ListStyles.append(list);
    return sheet;
}

class TCeiEditor : public TfmQELRVXMLEdit {
public:
    using TfmQELRVXMLEdit::TfmQELRVXMLEdit;
    std::function<void(TCeiEditor *)> onShown;
    void ShowModal() override
    {
        resize(1000, 700);
        show();
        QCoreApplication::processEvents();
        if (onShown)
            onShown(this);
    }
};

// Opens the editor and runs check while it is shown; the edits of the check are not saved.
void ceiOpen(const QString &text, bool allowPictures, const std::function<void(TCeiEditor *)> &check)
{
    const TRVEditorClass factory = [&check](QWidget *owner) {
        auto *form = new TCeiEditor(owner);
        form->onShown = [&check](TCeiEditor *shown) {
            check(shown);
            shown->Editor()->document()->setModified(false);
        };
        return form;
    };
    EditRichText(QStringLiteral("Редактор"), false, text, {}, factory, false, false, {}, false, ceiSheet(), {}, nullptr,
                 {}, nullptr, allowPictures, {}, nullptr);
}

} // namespace

TEST(ContentEditorLoad, ALargeDocumentOpensAtItsStartWithoutBeingLaidOutWhole)
{
    QStringList boxes;
    const MessageBoxHandler old = SetMessageBoxHandler([&](MessageBoxKind, const QString &text, const QString &) {
        boxes << text;
        return 0;
    });
    RvDocument source;
    source.setStyleSheet(ceiSheet());
    const QString words = QStringLiteral("съешь же ещё этих мягких французских булок да выпей чаю ").repeated(10);
    for (int i = 0; i < 1500; ++i) {
        RvNewItem item = source.newItem(RvItemKind::Text);
        item.text = QString::number(i) + QLatin1Char(' ') + words;
        source.appendItem(item, RvInsertMode::Direct);
    }
    const QString text = rvxmlWriteText(source);
    bool checked = false;
    ceiOpen(text, false, [&](TCeiEditor *form) {
        RvEdit *edit = form->Editor();
        QTextDocument *qdoc = edit->document();
        EXPECT_EQ(qdoc->blockCount(), 1500);
        EXPECT_EQ(edit->textCursor().position(), 0);
        EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
        EXPECT_GT(qdoc->firstBlock().layout()->lineCount(), 0);
        // The end is laid out only when asked for (or step by step while the editor idles).
        EXPECT_EQ(qdoc->lastBlock().layout()->lineCount(), 0);
        const QString shots = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (!shots.isEmpty() && QDir().mkpath(shots))
            form->grab().save(shots + QStringLiteral("/contenteditor-large.png"));
        checked = true;
    });
    SetMessageBoxHandler(old);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}
