// The moderation frame base with a frame of two levels (categories and sections), against the tests'
// forum server on 127.0.0.1.

#include "cards/tfrmzrxmlbasetree.h"
#include "platform/data/field.h"
#include "qel_common/ui/messageboxes.h"

#include "localserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

class TestForumFrame : public TfrmZRXMLBaseTree {
public:
    TArrayDataSet Categories;
    TArrayDataSet Sections;

    TestForumFrame()
    {
        setupList(Categories, QStringLiteral("Categories"), 0, false);
        setupList(Sections, QStringLiteral("Sections"), 1, true);
        Pages->addTab(new QWidget, QStringLiteral("Категории"));
        Pages->addTab(new QWidget, QStringLiteral("Разделы"));
        Init();
    }
    int GetDataSetCount() const override { return 2; }
    TArrayDataSet *GetDataSet(int index) const override
    {
        return const_cast<TArrayDataSet *>(index == 0 ? &Categories : index == 1 ? &Sections : nullptr);
    }
    void LoadTopLevel() override
    {
        TfrmZRXMLBaseTree::LoadTopLevel();
        LoadRows(&Categories, QString(), 0);
    }
    int refreshes = 0;

private:
    static void setupList(TArrayDataSet &ds, const QString &name, int tag, bool withCategory)
    {
        ds.setObjectName(name);
        ds.setProperty("Tag", tag);
        ds.setArrayTypeName(QStringLiteral("ArrayOfVarinatArray"));
        ds.setCachedUpdates(true);
        new qv::data::Field(&ds, QStringLiteral("id"), qv::data::FieldType::Integer);
        new qv::data::Field(&ds, QStringLiteral("title"), qv::data::FieldType::String, 200);
        if (withCategory)
            new qv::data::Field(&ds, QStringLiteral("category"), qv::data::FieldType::Integer);
        ds.OnGetArray = [](TArrayDataSet *) { return std::make_shared<TVariantRows>(); };
    }
};

struct FrameForumServer {
    QTemporaryDir logs;
    qvtest::LocalServer server{QStringLiteral(QVTEST_CARDS_DIR "/forum_server.py"), {logs.path()}};
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/xmlrpc").arg(server.port); }
    QStringList methods()
    {
        QStringList out;
        for (int i = 1;; ++i) {
            QFile f(QDir(logs.path()).filePath(QStringLiteral("req%1.body").arg(i)));
            if (!f.open(QIODevice::ReadOnly))
                break;
            const QString body = QString::fromUtf8(f.readAll());
            const int a = body.indexOf(QStringLiteral("<methodName>")) + 12;
            const QString name = body.mid(a, body.indexOf(QStringLiteral("</methodName>")) - a);
            if (!name.startsWith(QStringLiteral("test.")))
                out << name;
        }
        return out;
    }
    QString body(const QString &method)
    {
        for (int i = 1;; ++i) {
            QFile f(QDir(logs.path()).filePath(QStringLiteral("req%1.body").arg(i)));
            if (!f.open(QIODevice::ReadOnly))
                return QString();
            const QString b = QString::fromUtf8(f.readAll());
            if (b.contains(QStringLiteral("<methodName>%1</methodName>").arg(method)))
                return b;
        }
    }
};

} // namespace

TEST(TfrmZRXMLBaseTree, NewCategoryAndSectionSentMasterFirst)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    TestForumFrame frame;
    frame.Url = server.url();
    int changes = 0;
    frame.OnChange = [&] { ++changes; };
    frame.Refresh();
    EXPECT_TRUE(frame.Loaded);
    EXPECT_EQ(frame.Categories.recordCount(), 0);

    frame.Categories.append();
    frame.Categories.fieldByName(u"title")->setValue(QStringLiteral("Новая"));
    frame.Categories.post();
    EXPECT_EQ(frame.Categories.fieldByName(u"id")->value().toInt(), -1);
    frame.Sections.append();
    EXPECT_EQ(frame.Sections.fieldByName(u"id")->value().toInt(), -2);
    EXPECT_EQ(frame.Sections.fieldByName(u"category")->value().toInt(), -1);
    frame.Sections.fieldByName(u"title")->setValue(QStringLiteral("Раздел"));
    frame.Sections.post();
    // An inserted row deleted before saving sends nothing.
    frame.Sections.append();
    frame.Sections.post();
    frame.Sections.deleteRecord();
    EXPECT_TRUE(frame.HasPendingChanges());
    EXPECT_GT(changes, 0);

    frame.ApplyAll();
    EXPECT_FALSE(frame.HasPendingChanges());
    EXPECT_EQ(frame.NextNewId, 0);
    EXPECT_EQ(server.methods(), (QStringList{QStringLiteral("listCategories"), QStringLiteral("addCategory"),
                                             QStringLiteral("addSection")}));
    const int categoryId = frame.Categories.fieldByName(u"id")->value().toInt();
    EXPECT_GT(categoryId, 0);
    EXPECT_TRUE(server.body(QStringLiteral("addSection"))
                    .contains(QStringLiteral("<name>category</name><value><int>%1</int>").arg(categoryId)));
}

TEST(TfrmZRXMLBaseTree, LoadFaultShownAndTimerRules)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    QStringList shown;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](MessageBoxKind, const QString &text, const QString &) {
        shown << text;
        return 0;
    });
    TestForumFrame frame;
    frame.Url = server.url();
    {
        qv::XmlRpcCall c;
        c.url = server.url();
        c.methodName = QStringLiteral("test.setFault");
        c.params = {qv::XmlRpcValue::fromString(QStringLiteral("listCategories")), qv::XmlRpcValue::fromInt(5),
                    qv::XmlRpcValue::fromString(QStringLiteral("Нет доступа"))};
        c.Execute();
    }
    frame.Refresh();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("При загрузке данных возникли ошибки:\rfaultCode = 5\r\nfaultString = Нет доступа"));
    EXPECT_EQ(frame.BusyCount, 0);

    // Interval 0: no timer.
    frame.SetRefreshInterval(0);
    EXPECT_FALSE(frame.Timer1->isActive());
    frame.SetRefreshInterval(3);
    EXPECT_TRUE(frame.Timer1->isActive());
    EXPECT_EQ(frame.RefreshInterval(), 3);

    // The timer's tick with pending changes or while busy does not reload.
    const int before = server.methods().size();
    frame.Categories.append();
    frame.Categories.post();
    QMetaObject::invokeMethod(frame.Timer1, "timeout", Qt::DirectConnection);
    EXPECT_EQ(server.methods().size(), before);
    frame.Categories.deleteRecord();
    frame.Categories.ApplyUpdates();
    ASSERT_FALSE(frame.HasPendingChanges());
    frame.BusyCount = 1;
    QMetaObject::invokeMethod(frame.Timer1, "timeout", Qt::DirectConnection);
    EXPECT_EQ(server.methods().size(), before);
    frame.BusyCount = 0;
    QMetaObject::invokeMethod(frame.Timer1, "timeout", Qt::DirectConnection);
    EXPECT_EQ(server.methods().size(), before + 1);
    EXPECT_TRUE(frame.Timer1->isActive());
    SetMessageBoxHandler(previous);
}

TEST(TfrmZRXMLBaseTree, SaveFaultShownAndNotRetried)
{
    FrameForumServer server;
    ASSERT_NE(server.server.port, 0);
    QStringList shown;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](MessageBoxKind, const QString &text, const QString &) {
        shown << text;
        return 0;
    });
    TestForumFrame frame;
    frame.Url = server.url();
    frame.Refresh();
    qv::XmlRpcCall c;
    c.url = server.url();
    c.methodName = QStringLiteral("test.setFault");
    c.params = {qv::XmlRpcValue::fromString(QStringLiteral("addCategory")), qv::XmlRpcValue::fromInt(8),
                qv::XmlRpcValue::fromString(QStringLiteral("Имя занято"))};
    c.Execute();
    frame.Categories.append();
    frame.Categories.fieldByName(u"title")->setValue(QStringLiteral("Дубль"));
    frame.Categories.post();
    frame.ApplyAll();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("При сохранении данных возникли ошибки:\rfaultCode = 8\r\nfaultString = Имя занято"));
    // The record keeps its local values and no longer counts as pending.
    EXPECT_FALSE(frame.HasPendingChanges());
    EXPECT_EQ(frame.Categories.fieldByName(u"id")->value().toInt(), -1);
    EXPECT_EQ(frame.Categories.fieldByName(u"title")->value().toString(), QStringLiteral("Дубль"));
    EXPECT_EQ(frame.BusyCount, 0);
    SetMessageBoxHandler(previous);
}
