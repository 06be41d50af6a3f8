#pragma once

// The main window logged in to the demo with every class the program registers at start-up, and the
// steps of a user who edits an instance: a list opened from the menu, a card opened from its row with a
// double click, keys typed into a control, the card's buttons clicked, and the stored rows read back.

#include "browse/browselibrary.h"
#include "browse/tfmmetadata.h"
#include "browse/tfrmmetadata.h"
#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/standard/zrctrls.h"
#include "cards/scripting/zrscript.h"
#include "platform/com/comruntime.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dockpanel.h"
#include "platform/xml/xmldocument.h"
#include "richtext_forms/richtextpanels.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "pushbutton.h"
#include "qvtest.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <QDomElement>
#include <QMap>

#include <gtest/gtest.h>

#include <memory>

// The stored instance as the instance controller gives it: per attribute alias, the content of a base
// attribute (a binary one: "size " and its size) or the ids of a related one in their order.
inline QMap<QString, QString> StoredInstanceValues(int type, int id)
{
    qv::xml::XmlDocument doc;
    dm->LoadInstanceXML(type, id, doc);
    QMap<QString, QString> values;
    const QDomElement attributes =
        doc.documentElement().firstChildElement(QStringLiteral("Instance")).firstChildElement(QStringLiteral("attributes"));
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.hasAttribute(QStringLiteral("BaseAttribAlias"))) {
            const QString alias = e.attribute(QStringLiteral("BaseAttribAlias"));
            values[alias] = e.hasAttribute(QStringLiteral("size")) ? QStringLiteral("size ") + e.attribute(QStringLiteral("size"))
                                                                  : e.text();
        } else if (e.hasAttribute(QStringLiteral("DerivedAttribAlias"))) {
            QStringList ids;
            for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
                ids << c.text().trimmed();
            values[e.attribute(QStringLiteral("DerivedAttribAlias"))] = ids.join(u',');
        }
    }
    return values;
}

// Types the text key by key into the widget, Cyrillic letters too (QTest::keyClicks takes ASCII only).
inline void TypeText(QWidget *widget, const QString &text)
{
    for (QChar ch : text) {
        const Qt::Key key = ch.isDigit() ? Qt::Key(Qt::Key_0 + ch.digitValue()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(ch), Qt::NoModifier);
    }
}

class CardSave : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        registryDir = new QTemporaryDir();
        qputenv("QV_CLASS_REGISTRY_FILE", registryDir->filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
        qv::registerControlClasses();
        RegisterCardsLibrary();
        RegisterStandardControls();
        RegisterPascalScript();
        RegisterBrowseLibrary();
        RegisterRichTextPanels();
        RegisterCardControlGroups();
        OpenDemoMainWindow(form, data, QSize(1400, 900));
    }
    static void TearDownTestSuite()
    {
        CloseDemoMainWindow(form, data);
        delete registryDir;
    }
    void SetUp() override
    {
        ASSERT_TRUE(form->MainConn->connected());
        // A modal window of an earlier test (the instance picker) may have taken the activation along.
        form->raise();
        form->activateWindow();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    void TearDown() override
    {
        // Every window a test opened goes, its deferred deletes run.
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            w->close();
        flush();
    }

    static qv::data::Connection &db() { return *form->MainConn; }

    // Runs the posted events, the deferred deletes among them: a window closed is gone afterwards.
    static void flush()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // The list of the menu entry, showing every instance (the folder panel closed as the user closes it).
    static TfmMetaData *openList(const QString &menuEntry)
    {
        OpenFromDemoMenu(*form, menuEntry, TfmMetaData::staticMetaObject);
        // The window of that entry among the lists that are open (the one the login started among them).
        TfmMetaData *list = nullptr;
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            if (auto *candidate = qobject_cast<TfmMetaData *>(w); candidate && w->windowTitle() == menuEntry)
                list = candidate;
        if (!list) {
            ADD_FAILURE() << "no list " << menuEntry.toStdString();
            return nullptr;
        }
        list->showMaximized();
        QApplication::processEvents();
        if (list->FolderPanel && qv::grid::IsDockPanelShown(list->FolderPanel))
            list->aFolders->trigger();
        QApplication::processEvents();
        return list;
    }

    // The card of the instance, opened with a double click on its row of the list.
    static TfrmInstanceCard *openCard(TfmMetaData *list, int id)
    {
        // The list's rows may still be arriving.
        qv::data::DataSet *rows = nullptr;
        bool found = false;
        for (int tries = 0; tries < 100 && !found; ++tries) {
            rows = list->Data->GetCurrentDataSet();
            found = rows && rows->active() && rows->locate(QStringLiteral("IdInstance"), id);
            if (!found)
                QTest::qWait(50);
        }
        if (!found) {
            ADD_FAILURE() << "no row of instance " << id;
            return nullptr;
        }
        QApplication::processEvents();
        qv::grid::DBGrid *grid = list->Data->GetCurrentGrid();
        QTreeView *view = grid->view();
        const QModelIndex row = grid->focusedNode();
        if (!row.isValid()) {
            ADD_FAILURE() << "no focused row";
            return nullptr;
        }
        view->scrollTo(row);
        const QPoint at = view->visualRect(row.siblingAtColumn(std::max(0, view->header()->logicalIndexAt(8)))).center();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        TfrmInstanceCard *card = list->Data->EditCard.data();
        if (!card || card->IdInstance != id) {
            ADD_FAILURE() << "the card of instance " << id << " did not open";
            return nullptr;
        }
        card->HostWindow()->resize(900, 700);
        QApplication::processEvents();
        return card;
    }

    // The card window's button with that text, clicked.
    static void clickCardButton(TfrmInstanceCard *card, const QString &text) { qvtest::clickPushButton(card, text); }

    // OK on the card, and the window gone afterwards.
    static void closeWithOk(TfrmInstanceCard *card)
    {
        QPointer<QWidget> window = card->HostWindow();
        clickCardButton(card, QStringLiteral("OK"));
        flush();
        EXPECT_TRUE(window.isNull()) << "the card stays open";
    }

    // The card layout of the type replaced (as the base-type card stores one) until the guard goes.
    struct LayoutGuard {
        int type = 0;
        QString text;
        ~LayoutGuard()
        {
            if (type > 0)
                storeLayout(type, text);
        }
    };
    [[nodiscard]] static std::unique_ptr<LayoutGuard> replaceLayout(int type, const QString &from, const QString &to)
    {
        auto guard = std::make_unique<LayoutGuard>();
        const QString text = DemoValue(db(), "select CardControls from APP_InstanceCards where IdBaseType = :t", {type}).toString();
        EXPECT_TRUE(text.contains(from)) << from.toStdString();
        guard->type = type;
        guard->text = text;
        storeLayout(type, QString(text).replace(from, to));
        return guard;
    }
    static void storeLayout(int type, const QString &text)
    {
        DemoValue(db(), "update APP_InstanceCards set CardControls = :c where IdBaseType = :t returning IdBaseType", {text, type});
        dm->DropCardInfo(TIDRec{type, QString()});
    }

    static inline TMainForm *form = nullptr;
    static inline Tdm *data = nullptr;
    static inline QTemporaryDir *registryDir = nullptr;
};
