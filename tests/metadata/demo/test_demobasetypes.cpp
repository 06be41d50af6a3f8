// The demo's "Управление базовыми типами": after a login to the demo information space the menu entry
// opens the base-type list with the demo's groups, the empty group without an expand button and the
// type "Автор", held by the demo editor, in red; "Свойства" on "Статья" opens its card, where
// "П&рименить" stores a change.

#include "metadata/metadatalibrary.h"
#include "metadata/tfmbasetypes.h"
#include "metadata/tfmtypecard.h"
#include "metadata/tfrmtypestree.h"
#include "metadata/ttypenodeinfo.h"
#include "platform/com/comruntime.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/grid/treelistnode.h"
#include "qel_common/connect/connectionconfigs.h"
#include "qel_common/connect/tconnectconfiglist.h"
#include "qel_common/connect/tfmsqllogin.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/shelltexts.h"
#include "shell/tdm.h"
#include "shell/tmainform.h"

#include "demologin.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString demoValue(qv::data::Connection &connection, const QString &sql)
{
    qv::data::Query query;
    query.setConnection(&connection);
    query.setSqlText(sql);
    query.open();
    return query.isEmpty() ? QString() : query.field(0)->value().toString();
}

// "Свойства" on a type of the list opens its card, and "П&рименить" stores a change through the
// controller.
void applyFromTheCard(TMainForm &form, TfmBaseTypes *list)
{
    TfrmTypesTree *tree = list->Tree;
    qv::grid::TreeListNode *article = nullptr;
    for (int i = 0; i < tree->count() && !article; ++i) {
        tree->expandNode(tree->item(i), false);
        for (int j = 0; j < tree->item(i)->count(); ++j) {
            if (tree->item(i)->item(j)->text(0) == QStringLiteral("Статья"))
                article = tree->item(i)->item(j);
        }
    }
    ASSERT_NE(article, nullptr);
    tree->setFocusedTreeNode(article);
    list->UpdateActions();
    ASSERT_TRUE(list->aProp->isEnabled());

    const QString text = QStringLiteral("Статья с текстом, вложением и авторами (изменено)");
    bool shown = false;
    OnTypeCardShown = [&](TfmTypeCard &card) {
        shown = true;
        EXPECT_EQ(card.IdBaseType, 3);
        EXPECT_FALSE(card.ReadOnly);
        card.edDescr->setPlainText(text);
        EXPECT_TRUE(card.btnApply->isEnabled());
        card.btnApply->click();
        EXPECT_EQ(card.Changes, 0);
        QTimer::singleShot(0, &card, &QDialog::reject);
    };
    list->aProp->trigger();
    OnTypeCardShown = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_EQ(demoValue(*form.MainConn, QStringLiteral("select BaseTypeDescript from MD_BaseTypes where IdBaseType = 3")),
              text);
}

TEST(DemoBaseTypes, TheMenuEntryOpensTheListWhosePropertiesOpenTheCard)
{
    QTemporaryDir classes;
    qputenv("QV_CLASS_REGISTRY_FILE", classes.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
    RegisterMetadataLibrary();
    SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
        ADD_FAILURE() << text.toStdString();
        return int(mrYes);
    });
    TMainForm form;
    Tdm data(*form.MainConn);
    form.resize(1280, 800);
    form.show();
    LogInToDemo(form);
    ASSERT_TRUE(form.MainConn->connected());

    QAction *entry = FindMenuEntry(form.menuBar()->actions(), QStringLiteral("Управление базовыми типами"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    QCoreApplication::processEvents();
    TfmBaseTypes *list = nullptr;
    for (QMdiSubWindow *w : form.MdiArea->subWindowList()) {
        if (auto *b = qobject_cast<TfmBaseTypes *>(w))
            list = b;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Управление базовыми типами"));

    TfrmTypesTree *tree = list->Tree;
    QStringList groups;
    qv::grid::TreeListNode *references = nullptr;
    for (int i = 0; i < tree->count(); ++i) {
        groups << tree->item(i)->text(0);
        if (tree->item(i)->text(0) == QStringLiteral("Справочники"))
            references = tree->item(i);
        if (tree->item(i)->text(0) == QStringLiteral("Архив")) {
            EXPECT_EQ(tree->item(i)->count(), 0) << "the empty group has no expand button";
        }
    }
    // The card-elements demo files add their own group after these.
    EXPECT_EQ(groups.mid(0, 3), (QStringList{QStringLiteral("Публикации"), QStringLiteral("Справочники"), QStringLiteral("Архив")}));
    EXPECT_EQ(groups.mid(3), QStringList{QStringLiteral("Элементы карточек")});
    ASSERT_NE(references, nullptr);
    tree->expandNode(references, false);
    qv::grid::TreeListNode *author = nullptr;
    for (int i = 0; i < references->count(); ++i) {
        if (references->item(i)->text(0) == QStringLiteral("Автор"))
            author = references->item(i);
    }
    ASSERT_NE(author, nullptr);
    EXPECT_TRUE(tree->GetNodeInfo(author)->IsCheckedOut);
    tree->setFocusedTreeNode(author);
    list->UpdateActions();
    EXPECT_TRUE(list->aUnlock->isEnabled());
    tree->expandNode(author, false);
    tree->setFocusedTreeNode(references);
    QCoreApplication::processEvents();
    qvtest::saveScreenshot(&form, QStringLiteral("metadata_demo_basetypes"));
    applyFromTheCard(form, list);
    SetMessageBoxHandler({});
}

} // namespace
