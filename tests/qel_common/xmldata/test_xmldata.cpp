// The XML data window: read-only and editing runs of EditXmlData with UTF-8 and Windows-1251 bytes, the
// data page and when it reads the text again, and a text that is no rowset.

#include "boxanswers.h"

#include "platform/core/codepage.h"
#include "platform/data/xmlrowset/xmlrowset.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"
#include "qel_common/codeeditor/tcodeeditcontrol.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/xmldata/tfmxmldata.h"

#include "qvtest.h"
#include "typetext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A rowset that stores each field as a row attribute, with a schema of four fields: an integer, a
// string whose name for lookups comes from rs:name, a currency and a date-time. The third row has
// no Price.
const char *const SampleRowset =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
    "     xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
    "<s:Schema id='RowsetSchema'>\n"
    "  <s:ElementType name='row' content='eltOnly'>\n"
    "    <s:AttributeType name='Id' rs:number='1'><s:datatype dt:type='int' dt:maxLength='4'/></s:AttributeType>\n"
    "    <s:AttributeType name='c1' rs:name='Наименование' rs:number='2'><s:datatype dt:type='string' dt:maxLength='40'/></s:AttributeType>\n"
    "    <s:AttributeType name='Price' rs:number='3'><s:datatype dt:type='number' rs:dbtype='currency'/></s:AttributeType>\n"
    "    <s:AttributeType name='Shipped' rs:number='4'><s:datatype dt:type='dateTime'/></s:AttributeType>\n"
    "    <s:extends type='rs:rowbase'/>\n"
    "  </s:ElementType>\n"
    "</s:Schema>\n"
    "<rs:data>\n"
    "  <z:row Id='1' c1='Бумага' Price='120.5' Shipped='2024-03-12T10:00:00'/>\n"
    "  <z:row Id='2' c1='Карандаши' Price='35' Shipped='2024-03-13T11:30:00'/>\n"
    "  <z:row Id='3' c1='Скрепки' Shipped='2024-03-14T09:15:00'/>\n"
    "</rs:data>\n"
    "</xml>";

// Each test registers a handler for the next modal window and then opens the dialog. The handler
// runs while EditXmlData waits on that window, and it must close the window with OK or Cancel so
// the call returns.
class XmlData : public testing::Test {
protected:
    // Runs EditXmlData with the window handed to work when it shows.
    bool run(QByteArray &xml, bool readOnly, bool utf8, std::function<void(TfmXMLData *)> work,
             const QString &caption = QString())
    {
        // The handler is registered before the call, since EditXmlData does not return until the
        // window closes. A failed cast ends only the lambda.
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *form = qobject_cast<TfmXMLData *>(modal);
            ASSERT_NE(form, nullptr);
            work(form);
        });
        // Returns true for OK. The tests below check that the bytes in xml change only then.
        return EditXmlData(xml, caption, readOnly, utf8);
    }

    // Changing the current tab is what makes the data page read the text.
    static void showPage(TfmXMLData *form, QWidget *page) { form->PageControl->setCurrentWidget(page); }

    // Records the kind and text of each message box shown during the test.
    BoxAnswers boxes;
};

TEST_F(XmlData, ReadOnlyRefusesTypingAndOkLeavesTheBytes)
{
    QByteArray xml = QByteArray(SampleRowset);
    const QByteArray before = xml;
    // In read-only mode typed keys leave the text unchanged, so Modified stays false and OK keeps
    // the bytes. With no caption given, the window is titled "Данные" and opens maximized.
    EXPECT_TRUE(run(xml, true, true, [](TfmXMLData *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Данные"));
        EXPECT_TRUE(form->windowState().testFlag(Qt::WindowMaximized));
        EXPECT_TRUE(form->XMLEdit->GetAutoCompleteTags());
        qvtest::typeText(form->XMLEdit->Editor, QStringLiteral("zz"));
        EXPECT_FALSE(form->Modified());
        form->btnOK->click();
    }));
    EXPECT_EQ(xml, before);
}

TEST_F(XmlData, CancelAfterAnEditAndAPageSwitchLeavesTheBytes)
{
    QByteArray xml = QByteArray(SampleRowset);
    const QByteArray before = xml;
    // Cancel returns false and keeps the bytes, even after an edit and a visit to the data page.
    EXPECT_FALSE(run(xml, false, true, [](TfmXMLData *form) {
        qvtest::typeText(form->XMLEdit->Editor, QStringLiteral("zz"));
        EXPECT_TRUE(form->Modified());
        showPage(form, form->tsData);
        showPage(form, form->tsXML);
        form->btnCancel->click();
    }, QStringLiteral("Заказы")));
    EXPECT_EQ(xml, before);
}

TEST_F(XmlData, TextIsDecodedAndEncodedBackAsItCame)
{
    // Each case pairs the encoding flag with the way the expected bytes are built: UTF-8 for true,
    // Windows-1251 for false. After OK, the edited text must come back in the encoding it came in.
    const struct {
        const char *title;
        bool utf8;
        QByteArray (*encode)(const QString &);
    } cases[] = {
        {"UTF-8", true, [](const QString &s) { return s.toUtf8(); }},
        {"Windows-1251", false, [](const QString &s) { return qv::toCp1251(s); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        QByteArray xml = c.encode(QStringLiteral("<a>Привет</a>"));
        EXPECT_TRUE(run(xml, false, c.utf8, [](TfmXMLData *form) {
            EXPECT_EQ(form->XMLEdit->GetText(), QStringLiteral("<a>Привет</a>"));
            form->XMLEdit->SetText(QStringLiteral("<a>Привет, мир</a>"));
            EXPECT_TRUE(form->Modified());
            form->btnOK->click();
        }));
        EXPECT_EQ(xml, c.encode(QStringLiteral("<a>Привет, мир</a>")));
    }
}

TEST_F(XmlData, OkRefusesCharactersThatWindows1251CannotHold)
{
    QByteArray xml = qv::toCp1251(QStringLiteral("<a>текст</a>"));
    const QByteArray before = xml;
    // A character outside Windows-1251 makes OK show a warning that names the code page and keep
    // the window open. Cancel then closes it, and the run returns false.
    EXPECT_FALSE(run(xml, false, false, [this](TfmXMLData *form) {
        form->XMLEdit->SetText(QStringLiteral("<a>текст ✓</a>"));
        form->btnOK->click();
        EXPECT_TRUE(form->isVisible());
        ASSERT_EQ(boxes.kinds.size(), 1);
        EXPECT_EQ(boxes.kinds[0], MessageBoxKind::Warning);
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Windows-1251")));
        form->btnCancel->click();
    }));
    EXPECT_EQ(xml, before);
}

TEST_F(XmlData, DataPageReadsTheTextOnlyWhenItChanged)
{
    QByteArray xml = QByteArray(SampleRowset);
    EXPECT_TRUE(run(xml, false, true, [](TfmXMLData *form) {
        int loads = 0;
        // AfterOpen counts each opening of the data set, which is how the test sees each reading
        // of the text.
        form->spData->AfterOpen = [&](qv::data::DataSet *) { ++loads; };
        // The text is stale until the data page is first shown.
        EXPECT_TRUE(form->Stale());
        showPage(form, form->tsData);
        // The first visit reads once and gives four columns and three rows, with the string field
        // found by its rs:name.
        EXPECT_EQ(loads, 1);
        EXPECT_FALSE(form->Stale());
        ASSERT_EQ(form->Grid->columnCount(), 4);
        EXPECT_EQ(form->spData->recordCount(), 3);
        EXPECT_EQ(form->spData->fieldByName(u"Наименование")->asString(), QStringLiteral("Бумага"));
        qvtest::saveScreenshot(form, QStringLiteral("xmldata-data"));
        showPage(form, form->tsXML);
        qvtest::saveScreenshot(form, QStringLiteral("xmldata-xml"));
        // Coming back to the data page without an edit does not read again.
        showPage(form, form->tsData);
        EXPECT_EQ(loads, 1);

        // An edit makes the page read the text again when the XML page is left.
        showPage(form, form->tsXML);
        form->XMLEdit->SetText(form->XMLEdit->GetText().replace(QStringLiteral("Скрепки"), QStringLiteral("Кнопки")));
        EXPECT_TRUE(form->Stale());
        // After an edit, the next visit reads again, and the last row shows the new name.
        showPage(form, form->tsData);
        EXPECT_EQ(loads, 2);
        form->spData->last();
        EXPECT_EQ(form->spData->fieldByName(u"Наименование")->asString(), QStringLiteral("Кнопки"));
        form->btnOK->click();
    }));
    // OK writes the edited text back into the bytes.
    EXPECT_TRUE(xml.contains("Кнопки"));
}

// "Сохранить как..." on the data page writes the focused row, as the other windows' grids do, not every
// row of the table.
TEST_F(XmlData, SaveAsWritesTheFocusedRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rows.txt"));
    // The save dialog is replaced by a function that picks the path and the text format without
    // showing anything. The previous function is put back after the run.
    const TdxDBGridSave::SaveDialogFunction previous =
        TdxDBGridSave::SetSaveDialogFunction([&](const QString &, const QString &, QString &name, int &index) {
            name = path;
            index = TdxDBGridSave::sfText;
            return true;
        });
    QByteArray xml = QByteArray(SampleRowset);
    EXPECT_TRUE(run(xml, true, true, [](TfmXMLData *form) {
        showPage(form, form->tsData);
        // Moves to the second row, so the saved output can be told apart from the whole table.
        form->spData->first();
        form->spData->next();
        ASSERT_EQ(form->spData->fieldByName(u"Наименование")->asString(), QStringLiteral("Карандаши"));
        auto *save = form->findChild<TdxDBGridSave *>();
        ASSERT_NE(save, nullptr);
        QWidget *button = form->DataToolBar->widgetForAction(save);
        ASSERT_NE(button, nullptr);
        // Clicks the save action's toolbar button, as a user would.
        QTest::mouseClick(button, Qt::LeftButton);
        form->btnOK->click();
    }));
    TdxDBGridSave::SetSaveDialogFunction(previous);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Карандаши"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Бумага"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Скрепки"))) << text.toStdString();
}

TEST_F(XmlData, TextThatIsNoRowsetShowsTheErrorLeavesTheTableEmptyAndStaysStale)
{
    // Names of files in the temporary folder that start with XMLData are taken before the run and
    // compared after it, so the window must leave no such file behind.
    const QStringList tempBefore = QDir::temp().entryList({QStringLiteral("XMLData*")});
    QByteArray xml = QByteArray(SampleRowset);
    EXPECT_FALSE(run(xml, false, true, [this](TfmXMLData *form) {
        showPage(form, form->tsData);
        ASSERT_EQ(form->Grid->columnCount(), 4);
        showPage(form, form->tsXML);
        form->XMLEdit->SetText(QStringLiteral("<root>\n<unclosed>\n</root>"));
        showPage(form, form->tsData);
        ASSERT_EQ(boxes.kinds.size(), 1);
        EXPECT_EQ(boxes.kinds[0], MessageBoxKind::Error);
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("строка 3"))) << boxes.texts[0].toStdString();
        EXPECT_EQ(form->Grid->columnCount(), 0);
        EXPECT_FALSE(form->spData->active());
        EXPECT_TRUE(form->Stale());

        // The next change of page tries again.
        showPage(form, form->tsXML);
        // Because the text stays stale, leaving the data page and coming back reads it again and
        // shows a second error.
        showPage(form, form->tsData);
        EXPECT_EQ(boxes.kinds.size(), 2);
        form->btnCancel->click();
    }));
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("XMLData*")}), tempBefore);
}

} // namespace
