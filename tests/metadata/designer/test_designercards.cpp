// The card designer with every card control class registered, on the demo information space: every
// stored card and preview layout goes through the designer and back into an instance card that binds as
// before; a fixture with every kind of form-text value, and random layouts of every class, come back
// whole; a screenshot of the designer on the author's card.

#include "metadata/metadatalibrary.h"
#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/designer/tfmdesigner.h"
#include "metadata/designer/designerpropeditors.h"
#include "metadata/designer/tqelcollectioneditor.h"
#include "metadata/basetypes/tfmtypecard.h"
#include "metadata/trees/tfrmtypestree.h"

#include "browse/browselibrary.h"
#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/card/tfrminstancepreview.h"
#include "cards/framework/tfieldsinfo.h"
#include "cards/framework/tzrbasecontrol.h"
#include "cards/related/tzrderivedfilecontrol.h"
#include "cards/related/tzrderivedquerycontrol.h"
#include "cards/standard/zrctrls.h"
#include "cards/scripting/zrscript.h"
#include "platform/com/comruntime.h"
#include "platform/component/classregistry.h"
#include "platform/component/collection.h"
#include "platform/component/collectionitem.h"
#include "platform/component/formobject.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/controls/control.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/core/exception.h"
#include "platform/data/connection/command.h"
#include "platform/data/datasets/recordset.h"
#include "platform/designer/designsurface.h"
#include "platform/designer/propertygrid.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/cardcontrols/attributecontrolregistry.h"
#include "qel_common/util/utils.h"
#include "richtext_forms/richtextpanels.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "boxanswers.h"
#include "demologin.h"
#include "designertest.h"
#include "filedialog.h"
#include "hostilefiles.h"
#include "qvtest.h"
#include "typestree.h"
#include "watchdog.h"

#include <QListWidget>
#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QTreeView>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A component with a collection, while no registered card class has one.
class TDesignerTestItem : public qv::CollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Title READ title WRITE setTitle)
    Q_PROPERTY(int Size READ size WRITE setSize)
public:
    using qv::CollectionItem::CollectionItem;
    QString title() const { return m_title; }
    void setTitle(const QString &v) { m_title = v; }
    int size() const { return m_size; }
    void setSize(int v) { m_size = v; }

private:
    QString m_title;
    int m_size = 0;
};

class TDesignerTestColumns : public qv::Panel {
    Q_OBJECT
    Q_PROPERTY(qv::Collection *Columns READ columns)
public:
    explicit TDesignerTestColumns(qv::Component *owner = nullptr)
        : qv::Panel(owner),
          m_columns(new qv::Collection(TDesignerTestItem::staticMetaObject,
                                       qv::Collection::factoryOf<TDesignerTestItem>(), this))
    {
    }
    qv::Collection *columns() const { return m_columns; }

private:
    qv::Collection *m_columns;
};

void designerCardsRegister()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qv::registerControlClasses();
    RegisterCardsLibrary();
    RegisterStandardControls();
    RegisterPascalScript();
    RegisterRichTextPanels();
    // Every card control group the program registers, so that every demo layout reads (the instance
    // list's control comes through the browse library).
    RegisterBrowseLibrary();
    RegisterCardControlGroups();
    // The menu's base-type list, before the login builds the menu.
    RegisterMetadataLibrary();
    qv::ClassRegistry::registerClass<TDesignerTestColumns>(QStringLiteral("TDesignerTestColumns"));
}

// Every class the designer may place: the toolbox's, the registry's lists and the classes only used by
// reference that can stand on a card.
QList<const QMetaObject *> designerAllClasses()
{
    QList<const QMetaObject *> classes;
    auto add = [&](const QMetaObject *meta) {
        if (meta && !classes.contains(meta))
            classes << meta;
    };
    for (int tag = 1; tag <= 11; ++tag)
        add(TfmDesigner::ToolClass(tag));
    add(&qv::ClassRegistry::findClass(QStringLiteral("TTabSheet")));
    for (int kind = 0; kind < 7; ++kind) {
        for (const QMetaObject *meta : GetAttributeControlClasses(TBaseType(kind)))
            add(meta);
    }
    for (int index = 0; index < 2; ++index) {
        for (const QMetaObject *meta : GetDerivedControlClasses(index))
            add(meta);
    }
    for (const QMetaObject *meta : GetCardControlClasses())
        add(meta);
    for (const QMetaObject *meta : GetScriptClasses())
        add(meta);
    return classes;
}

struct DemoLayout {
    int type = 0;
    QString alias;
    bool preview = false;
    int width = 0, height = 0;
    QString text;
};

// What a card made of a layout shows: the form object of its root and each bound control.
struct BuiltCard {
    qv::FormObject form;
    QStringList bound; // "name alias caption required"
};

BuiltCard designerBuildCard(const DemoLayout &layout, const QString &text)
{
    std::unique_ptr<TfrmInstanceCard> card =
        layout.preview ? std::make_unique<TfrmInstancePreview>() : std::make_unique<TfrmInstanceCard>();
    card->IdBaseType = layout.type;
    card->LoadLayoutText(text);
    card->WireControls();
    card->BindAttributes();
    BuiltCard built;
    built.form = qv::FormTextWriter::toFormObject(*card->pRoot);
    for (TZRBaseControl *control : card->Controls) {
        built.bound << QStringLiteral("%1 %2 %3 %4")
                           .arg(control->name(), control->GetAttribAlias(), control->GetCaption())
                           .arg(control->GetRequired());
    }
    return built;
}

// Items like the base-type card's: one per bound control, its class the one placed.
std::vector<std::unique_ptr<TDesignDataItem>> designerItemsOf(const QString &text)
{
    std::vector<std::unique_ptr<TDesignDataItem>> items;
    qv::Panel root;
    qv::FormTextReader::read(root, text);
    for (qv::Component *component : root.components()) {
        if (auto *control = qobject_cast<TZRBaseControl *>(component)) {
            auto item = std::make_unique<TDesignDataItem>(control->GetCaption().isEmpty() ? control->name() : control->GetCaption(),
                                                          control->GetAttribAlias(), true, QStringLiteral("Строка"));
            item->Classes = {control->metaObject()};
            items.push_back(std::move(item));
        }
    }
    return items;
}

bool designerIsBound(qv::Component *control, TDesignDataItem *item)
{
    return GetControlAttribAlias(control) == item->FieldName.toString();
}

// Through the designer and out with OK, nothing changed.
QString designerPassThrough(const QString &text, int width, int height, const QList<TDesignDataItem *> &fields = {})
{
    QString out = text;
    int w = width, h = height;
    BoxAnswers boxes({}, mrYes);
    const bool ok = RunDesignCard(out, w, h, fields, [](TfmDesigner &d) { d.OkClicked(); }, nullptr, nullptr, {},
                                  designerIsBound);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(boxes.kinds.isEmpty() || !boxes.kinds.contains(MessageBoxKind::Error)) << boxes.texts.join(u'\n').toStdString();
    return out;
}

class DesignerDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        designerCardsRegister();
        // The instance controller loads the values of the cards opened here.
        registryDir = new QTemporaryDir();
        qputenv("QV_CLASS_REGISTRY_FILE", registryDir->filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
        form = new TMainForm();
        data = new Tdm(*form->MainConn);
        BoxAnswers boxes({}, mrYes);
        LogInToDemo(*form);
    }
    static void TearDownTestSuite()
    {
        delete data;
        delete form;
        delete registryDir;
    }

    static QList<DemoLayout> demoLayouts()
    {
        QList<DemoLayout> layouts;
        qv::data::Command command;
        command.setConnection(form->MainConn);
        command.setCommandText(QStringLiteral(
            "select IdBaseType, BaseTypeAlias, FormWidth, FormHeight, CardControls, PreviewCardControls "
            "from vw_APP_InstanceCards order by IdBaseType"));
        const std::vector<qv::data::Recordset> sets = command.execute();
        const qv::data::Recordset &rows = sets.front();
        for (int r = 0; r < rows.count(); ++r) {
            for (bool preview : {false, true}) {
                DemoLayout layout;
                layout.type = rows.valueAt(r, 0).toInt();
                layout.alias = rows.valueAt(r, 1).toString();
                layout.width = rows.valueAt(r, 2).toInt();
                layout.height = rows.valueAt(r, 3).toInt();
                layout.preview = preview;
                layout.text = rows.valueAt(r, preview ? 5 : 4).toString();
                if (!layout.text.trimmed().isEmpty())
                    layouts << layout;
            }
        }
        return layouts;
    }

    static inline TMainForm *form = nullptr;
    static inline Tdm *data = nullptr;
    static inline QTemporaryDir *registryDir = nullptr;
};

} // namespace

TEST_F(DesignerDemo, EveryStoredLayoutComesBackFromTheDesignerAndBindsAsBefore)
{
    ASSERT_TRUE(form->MainConn->connected());
    const QList<DemoLayout> layouts = demoLayouts();
    ASSERT_GE(layouts.size(), 3); // the author's card and the two previews at least
    for (const DemoLayout &layout : layouts) {
        SCOPED_TRACE((layout.alias + (layout.preview ? QStringLiteral(" preview") : QString())).toStdString());
        BoxAnswers boxes({}, mrYes);
        BuiltCard before;
        ASSERT_NO_THROW(before = designerBuildCard(layout, layout.text));
        std::vector<std::unique_ptr<TDesignDataItem>> items = designerItemsOf(layout.text);
        QList<TDesignDataItem *> fields;
        for (const auto &item : items)
            fields << item.get();
        const QString saved = designerPassThrough(layout.text, layout.preview ? 0 : layout.width,
                                                  layout.preview ? 0 : layout.height, fields);
        ASSERT_FALSE(saved.isEmpty());
        BuiltCard after;
        ASSERT_NO_THROW(after = designerBuildCard(layout, saved)) << saved.toStdString();
        EXPECT_EQ(after.bound, before.bound);
        EXPECT_FALSE(after.bound.isEmpty());
        EXPECT_TRUE(after.form == before.form) << saved.toStdString();
        // What was written reads back to the same text.
        EXPECT_EQ(designerPassThrough(saved, 0, 0, fields).toStdString(), saved.toStdString());
        EXPECT_TRUE(boxes.texts.filter(QStringLiteral("Отсутствует")).isEmpty());
    }
}

TEST_F(DesignerDemo, ACardLaidOutByHandIsWhatTheInstanceCardShows)
{
    // Items as the base-type card offers them: the rubric's two attributes.
    TDesignDataItem title(QStringLiteral("Заголовок рубрики"), QStringLiteral("Rubric.Title"), true, QStringLiteral("Строка"));
    title.Classes = GetAttributeControlClasses(btString);
    TDesignDataItem order(QStringLiteral("Порядок"), QStringLiteral("Rubric.SortOrder"), true, QStringLiteral("Целое число"));
    order.Classes = GetAttributeControlClasses(btInt);
    auto inserted = [](qv::Component *control, TDesignDataItem *item) {
        SetControlCaption(control, item->FieldCaption);
        SetControlAttribAlias(control, item->FieldName.toString());
    };
    QString text;
    int width = 0, height = 0;
    BoxAnswers boxes({}, mrYes);
    ASSERT_TRUE(RunDesignCard(
        text, width, height, {&title, &order},
        [&](TfmDesigner &d) {
            d.setWindowState(Qt::WindowNoState);
            d.resize(1200, 800);
            d.show();
            d.pRoot->setBounds(0, 0, 440, 200);
            for (int row : {0, 1}) {
                d.SetFieldsRecNo(row);
                d.BuildItemMenu();
                ASSERT_FALSE(d.pmItem->actions().isEmpty());
                d.pmItem->actions().first()->trigger();
                QTest::mouseClick(d.Surface->overlay(), Qt::LeftButton, {}, QPoint(16, 16 + row * 64));
            }
            d.ComponentActions.at(1)->trigger(); // a label under them
            QTest::mouseClick(d.Surface->overlay(), Qt::LeftButton, {}, QPoint(16, 150));
            EXPECT_TRUE(d.FieldsTable.at(0).IsPlaces);
            EXPECT_TRUE(d.FieldsTable.at(1).IsPlaces);
            d.OkClicked();
        },
        nullptr, nullptr, inserted, designerIsBound));
    ASSERT_EQ(width, 440);
    ASSERT_TRUE(text.contains(QStringLiteral("AttribAlias = 'Rubric.Title'"))) << text.toStdString();
    ASSERT_TRUE(text.contains(QStringLiteral("object Label1: TLabel"))) << text.toStdString();

    // Stored as the base-type card stores it, then a rubric opened as the lists open it.
    qv::data::Command store;
    store.setConnection(form->MainConn);
    store.setCommandText(QStringLiteral("update APP_InstanceCards set CardControls = :t, FormWidth = :w, FormHeight = :h "
                                        "where IdBaseType = 1"));
    store.parameters().at(0)->setValue(text);
    store.parameters().at(1)->setValue(width);
    store.parameters().at(2)->setValue(height);
    store.execute();
    data->DropCardInfo(TIDRec{1, QString()});
    qv::data::Command find;
    find.setConnection(form->MainConn);
    find.setCommandText(QStringLiteral("select min(IdInstance) from MD_Instances where IdBaseType = 1"));
    const int rubric = find.execute().front().valueAt(0, 0).toInt();
    ASSERT_GT(rubric, 0);
    TfrmInstanceCard card;
    card.resize(600, 400);
    card.OpenInstance(rubric, 1, true);
    EXPECT_FALSE(card.DefaultLayout);
    EXPECT_FALSE(boxes.kinds.contains(MessageBoxKind::Warning)) << boxes.texts.join(u'\n').toStdString();
    TZRBaseControl *shown = card.FindAttribControl(QStringLiteral("Rubric.Title"), false);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(GetControlValue(shown).toString().isEmpty());
    EXPECT_NE(card.FindAttribControl(QStringLiteral("Rubric.SortOrder"), false), nullptr);
    EXPECT_NE(card.pRoot->findComponent(QStringLiteral("Label1")), nullptr);
    card.show();
    QTest::qWait(20);
    qvtest::saveScreenshot(&card, QStringLiteral("carddesigner-rubric-card"));
}

TEST_F(DesignerDemo, ScreenshotOfTheAuthorsCard)
{
    DemoLayout author;
    for (const DemoLayout &layout : demoLayouts()) {
        if (layout.alias == QStringLiteral("Author") && !layout.preview)
            author = layout;
    }
    ASSERT_FALSE(author.text.isEmpty());
    std::vector<std::unique_ptr<TDesignDataItem>> items = designerItemsOf(author.text);
    TDesignDataItem loose(QStringLiteral("<Произвольный элемент типа Строка>"), QStringLiteral("6"), false,
                          QStringLiteral("Строка"));
    loose.Classes = GetAttributeControlClasses(btString);
    QList<TDesignDataItem *> fields;
    for (const auto &item : items)
        fields << item.get();
    fields << &loose;
    ASSERT_GE(fields.size(), 3);
    QString text = author.text;
    int width = author.width, height = author.height;
    const TClassList buttons = GetCardControlClasses();
    const TClassList extra = GetScriptClasses();
    BoxAnswers boxes({}, mrYes);
    ASSERT_TRUE(RunDesignCard(
        text, width, height, fields,
        [&](TfmDesigner &d) {
            d.setWindowState(Qt::WindowNoState);
            d.resize(1280, 800);
            d.show();
            d.tvFields->expandAll();
            auto *bio = qobject_cast<qv::Control *>(d.pRoot->findComponent(QStringLiteral("zrFullName")));
            EXPECT_NE(bio, nullptr);
            d.Surface->select(bio);
            EXPECT_EQ(d.FieldsTable.at(d.FieldsRecNo).FieldName, QStringLiteral("Author.FullName"));
            int marks = 0;
            for (const TDesignFieldRow &row : d.FieldsTable)
                marks += row.IsPlaces;
            EXPECT_EQ(marks, int(items.size()));
            EXPECT_FALSE(d.FieldsTable.last().IsPlaces);
            QTest::qWait(50);
            qvtest::saveScreenshot(&d, QStringLiteral("carddesigner-author"));
            d.OkClicked();
        },
        &buttons, &extra, {}, designerIsBound));
}

TEST_F(DesignerDemo, EveryKindOfValueComesBackWhole)
{
    // Paths, sets, string lists with Cyrillic, a collection, binary data, #NNNN and quoted Cyrillic,
    // strings continued with '+', negative and float numbers, references, tab sheets, four levels.
    const QString fixture = QString::fromUtf8(R"(object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 640
  Height = 480
  TabOrder = 0
  object Panel1: TPanel
    Left = 4
    Top = 4
    Width = 600
    Height = 440
    Anchors = [akLeft, akTop, akRight, akBottom]
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clNavy
    Font.Height = -13
    Font.Name = 'Tahoma'
    Font.Style = [fsBold, fsItalic]
    ParentFont = False
    TabOrder = 0
    object PageControl1: TPageControl
      Left = 8
      Top = 8
      Width = 580
      Height = 400
      ActivePage = TabSheet2
      TabOrder = 0
      object TabSheet1: TTabSheet
        Caption = #1055#1077#1088#1074#1072#1103
        object GroupBox1: TGroupBox
          Left = 8
          Top = 8
          Width = 300
          Height = 200
          Caption = 'Группа'
          TabOrder = 0
          object zrName: TZRTextControl
            Left = 8
            Top = 20
            Width = 280
            Height = 40
            BevelOuter = bvNone
            TabOrder = 0
            Caption = 'Имя'
            ChangeHandler.Strings = (
              'begin'
              '  ShowMessage('#39'Привет'#39');'
              'end;')
            AttribAlias = 'Author.FullName'
            LeftMargin = -4
          end
        end
      end
      object TabSheet2: TTabSheet
        Caption = 'Вторая ' +
          'страница'
        object Shape1: TShape
          Left = 4
          Top = 4
          Width = 40
          Height = 40
        end
        object Label1: TLabel
          Left = 60
          Top = 8
          Width = 100
          Height = 16
          Caption = 'x'
          FocusControl = Columns1
        end
        object Columns1: TDesignerTestColumns
          Left = 60
          Top = 40
          Width = 200
          Height = 100
          TabOrder = 0
          Columns = <
            item
              Title = 'Первая'
              Size = -12
            end
            item
              Title = 'B'
            end>
        end
        object Image1: TImage
          Left = 300
          Top = 40
          Width = 16
          Height = 16
          Picture.Data = {
            0954506E67496D61676589504E470D0A1A0A0000000D49484452000000010000
            000108060000001F15C4890000000D49444154789C63F8CFC0F01F00050001FF
            89993D1D0000000049454E44AE426082}
        end
      end
    end
  end
end
)");
    qv::Panel original;
    ASSERT_NO_THROW(qv::FormTextReader::read(original, fixture));
    const qv::FormObject want = qv::FormTextWriter::toFormObject(original);
    const QString saved = designerPassThrough(fixture, 0, 0);
    qv::Panel read;
    ASSERT_NO_THROW(qv::FormTextReader::read(read, saved)) << saved.toStdString();
    EXPECT_TRUE(qv::FormTextWriter::toFormObject(read) == want) << saved.toStdString();
    EXPECT_EQ(designerPassThrough(saved, 0, 0), saved);
    for (const char *piece : {"Font.Style = [fsBold, fsItalic]", "Anchors = [akLeft, akTop, akRight, akBottom]",
                              "Columns = <", "Picture.Data = {", "FocusControl = Columns1", "LeftMargin = -4",
                              "object TabSheet2: TTabSheet"})
        EXPECT_TRUE(saved.contains(QString::fromUtf8(piece))) << piece << "\n" << saved.toStdString();
}

namespace {

// A value the property's setter takes, drawn at random; invalid when the property is left alone.
QVariant designerRandomValue(QRandomGenerator &random, const QMetaProperty &property)
{
    if (property.isEnumType()) {
        const QMetaEnum e = property.enumerator();
        if (e.keyCount() == 0)
            return {};
        if (e.isFlag()) {
            int value = 0;
            for (int k = 0; k < e.keyCount(); ++k) {
                if (random.bounded(2))
                    value |= e.value(k);
            }
            return value;
        }
        return e.value(int(random.bounded(e.keyCount())));
    }
    switch (property.metaType().id()) {
    case QMetaType::Bool:
        return bool(random.bounded(2));
    case QMetaType::Int:
        return int(random.bounded(0, 300));
    case QMetaType::QString: {
        static const QStringList words{QStringLiteral("Имя"), QStringLiteral("a'b"), QStringLiteral("Строка с пробелом"),
                                       QStringLiteral("x"), QString()};
        return words.at(int(random.bounded(words.size())));
    }
    case QMetaType::QStringList:
        // A script that compiles: setting a change handler by program compiles it.
        return QStringList{QStringLiteral("begin"), QStringLiteral("  // Значение"), QStringLiteral("end;")};
    default:
        return {};
    }
}

} // namespace

TEST_F(DesignerDemo, RandomLayoutsOfEveryClassComeBackThroughTheCardFrame)
{
    const QList<const QMetaObject *> classes = designerAllClasses();
    ASSERT_GT(classes.size(), 20);
    // Properties that change what the layout holds or where, not a value of the control.
    static const QStringList skipped{QStringLiteral("Name"), QStringLiteral("Align"), QStringLiteral("Visible"),
                                     QStringLiteral("AutoSize"), QStringLiteral("ActivePage"),
                                     QStringLiteral("TabIndex"), QStringLiteral("PageIndex"),
                                     QStringLiteral("Constraints"), QStringLiteral("DockSite"),
                                     QStringLiteral("DesignSize"), QStringLiteral("Locked")};
    BoxAnswers boxes({}, mrYes);
    const quint32 envSeed = quint32(qEnvironmentVariableIntValue("QV_DESIGNER_SEED"));
    const quint32 firstSeed = envSeed != 0 ? envSeed : 20261214u;
    for (quint32 seed = firstSeed; seed < firstSeed + 12; ++seed) {
        QRandomGenerator random(seed);
        qv::Panel root;
        root.setName(QStringLiteral("pRoot"));
        root.setBounds(0, 0, 800, 600);
        QList<qv::WinControl *> containers{&root};
        const int count = 10 + int(random.bounded(25));
        for (int i = 0; i < count; ++i) {
            const QMetaObject *meta = classes.at(int(random.bounded(classes.size())));
            qv::WinControl *parent = containers.at(int(random.bounded(containers.size())));
            const QString className = qv::ClassRegistry::className(*meta);
            if (className == QStringLiteral("TTabSheet")) {
                if (!qobject_cast<qv::PageControl *>(parent))
                    continue;
            } else if (qobject_cast<qv::PageControl *>(parent)) {
                continue;
            }
            qv::Component *component = nullptr;
            try {
                component = qv::ClassRegistry::createComponent(className, &root);
            } catch (const qv::Exception &e) {
                FAIL() << "seed " << seed << ": " << className.toStdString() << ": " << e.message().toStdString();
            }
            component->setName(UniqueComponentName(&root, className.mid(1)));
            auto *control = qobject_cast<qv::Control *>(component);
            if (control) {
                control->setParentControl(parent);
                control->setBounds(int(random.bounded(300)), int(random.bounded(300)), 20 + int(random.bounded(200)),
                                   20 + int(random.bounded(100)));
            }
            const QMetaObject *cls = component->metaObject();
            for (int p = 0; p < cls->propertyCount(); ++p) {
                const QMetaProperty property = cls->property(p);
                if (!property.isWritable() || !property.isStored() || skipped.contains(QLatin1String(property.name())))
                    continue;
                if (random.bounded(3) != 0)
                    continue;
                const QVariant value = designerRandomValue(random, property);
                if (!value.isValid())
                    continue;
                try {
                    property.write(component, value);
                } catch (const qv::Exception &) {
                    // A value the setter refuses stays out.
                }
            }
            if (auto *container = qobject_cast<qv::WinControl *>(component); container && container->acceptsControls())
                containers << container;
        }
        // Values that depend on each other (a read-only control's colour) settle when the text is read,
        // so what counts is the card read from the original text against the one read from the saved.
        const QString text = qv::FormTextWriter::write(root);
        qv::Panel first;
        try {
            qv::FormTextReader::read(first, text);
        } catch (const qv::Exception &e) {
            FAIL() << "seed " << seed << ": " << e.message().toStdString() << "\n" << text.toStdString();
        }
        const qv::FormObject want = qv::FormTextWriter::toFormObject(first);
        const QString saved = designerPassThrough(text, 0, 0);
        qv::Panel read;
        try {
            qv::FormTextReader::read(read, saved);
        } catch (const qv::Exception &e) {
            FAIL() << "seed " << seed << ": " << e.message().toStdString() << "\n" << saved.toStdString();
        }
        EXPECT_TRUE(qv::FormTextWriter::toFormObject(read) == want)
            << "seed " << seed << "\n" << qv::FormTextWriter::write(first).toStdString() << "\n----\n" << saved.toStdString();
        EXPECT_EQ(designerPassThrough(saved, 0, 0), saved) << "seed " << seed;
        EXPECT_TRUE(boxes.texts.isEmpty()) << "seed " << seed << ": " << boxes.texts.join(u'\n').toStdString();
        boxes.texts.clear();
        // The card frame reads it too.
        TfrmInstanceCard card;
        EXPECT_NO_THROW(card.LoadLayoutText(saved)) << "seed " << seed;
        EXPECT_EQ(card.pRoot->componentCount(), root.componentCount()) << "seed " << seed;
    }
}

#include "test_designercards.moc"

// The base-type card of "Статья" hands the designer its items with the classes of the filled registry,
// and its two callbacks name, bind and mark real card controls.
TEST_F(DesignerDemo, TheArticleCardOffersItsItemsAndBindsRealControls)
{
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
    BoxAnswers boxes({}, mrYes);
    auto card = std::make_unique<TfmTypeCard>();
    card->SetIdBaseType(3);
    ASSERT_EQ(card->edName->text(), QStringLiteral("Статья"));
    const QList<TDesignDataItem *> items = card->CardDesignItems();
    struct Cleanup {
        const QList<TDesignDataItem *> &items;
        ~Cleanup() { qDeleteAll(items); }
    } cleanup{items};
    auto item = [&](const QString &name) -> TDesignDataItem * {
        for (TDesignDataItem *i : items)
            if (i->FieldName.toString() == name)
                return i;
        return nullptr;
    };
    // Class lists as the registry gives them.
    TDesignDataItem *title = item(QStringLiteral("Article.Title"));
    TDesignDataItem *lead = item(QStringLiteral("Article.Lead"));
    TDesignDataItem *rubric = item(QStringLiteral("Article.Rubric"));
    TDesignDataItem *authors = item(QStringLiteral("Article.Authors"));
    TDesignDataItem *free = item(QStringLiteral("6"));
    TDesignDataItem *untyped = item(QStringLiteral("-1"));
    for (TDesignDataItem *i : {title, lead, rubric, authors, free, untyped})
        ASSERT_NE(i, nullptr);
    EXPECT_EQ(title->Classes, GetAttributeControlClasses(btString));
    EXPECT_EQ(rubric->Classes, GetDerivedControlClasses(0));
    EXPECT_EQ(authors->Classes, GetDerivedControlClasses(1));
    // Both kinds of related attribute (one link, many links) have control classes, as in the program.
    ASSERT_FALSE(rubric->Classes.isEmpty());
    ASSERT_FALSE(authors->Classes.isEmpty());
    EXPECT_EQ(free->Classes, GetAttributeControlClasses(btString));
    EXPECT_EQ(free->FieldCaption, QStringLiteral("<Произвольный элемент типа Строка>"));
    TClassList moderation;
    for (const QString &name : ModerationControlClassNames()) {
        try {
            moderation << &CardClass(name);
        } catch (const qv::Exception &) {
        }
    }
    EXPECT_EQ(untyped->Classes, moderation);

    qv::registerControlClasses();
    qv::Panel root;
    root.setName(QStringLiteral("pRoot"));
    root.setBounds(0, 0, 800, 600);
    auto place = [&](const QMetaObject *cls, const QString &name) {
        qv::Component *c = qv::ClassRegistry::createComponent(QString::fromLatin1(cls->className()), &root);
        c->setName(name);
        if (auto *control = qobject_cast<qv::Control *>(c))
            control->setParentControl(&root);
        return c;
    };
    auto relationAllowNull = [&](const QString &alias) {
        qv::data::Command command;
        command.setConnection(form->MainConn);
        command.setCommandText(QStringLiteral("select r.AllowNull from vw_md_derivedattribs d join vw_APP_RelationTypes r "
                                              "on r.IdRelationType = d.IdRelationType where d.DerivedAttribAlias = '%1'")
                                   .arg(alias));
        return command.execute().front().valueAt(0, 0).toBool();
    };
    struct Case {
        TDesignDataItem *item;
        const QMetaObject *cls;
        bool required;
    };
    const Case cases[] = {
        {title, title->Classes.value(0), true},
        {lead, lead->Classes.value(0), false},
        {rubric, rubric->Classes.value(0), !relationAllowNull(QStringLiteral("Article.Rubric"))},
        {authors, authors->Classes.value(0), !relationAllowNull(QStringLiteral("Article.Authors"))},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item->FieldName.toString().toStdString());
        ASSERT_NE(c.cls, nullptr);
        qv::Component *control = place(c.cls, QStringLiteral("ctl%1").arg(++n));
        card->OnControlInserted(control, c.item);
        EXPECT_EQ(GetControlAttribAlias(control), c.item->FieldName.toString());
        EXPECT_EQ(control->property("Caption").toString(), c.item->FieldCaption);
        control->setProperty("Caption", QStringLiteral("другое"));
        control->setProperty("Required", !c.required);
        EXPECT_TRUE(card->IsControlBound(control, c.item));
        EXPECT_EQ(control->property("Caption").toString(), c.item->FieldCaption);
        EXPECT_EQ(control->property("Required").toBool(), c.required);
        EXPECT_FALSE(card->IsControlBound(control, free)) << "another item";
    }
    // A free item: the control's alias is its own name.
    qv::Component *loose = place(free->Classes.value(0), QStringLiteral("zrLoose"));
    card->OnControlInserted(loose, free);
    EXPECT_EQ(GetControlAttribAlias(loose), QStringLiteral("zrLoose"));
    // Something that is no card control is never bound.
    qv::Component *plain = qv::ClassRegistry::createComponent(QStringLiteral("TPanel"), &root);
    EXPECT_FALSE(card->IsControlBound(plain, title));

    // "Дизайнер ..." of the card: the designer window with the article's items; Cancel keeps everything.
    card->resize(900, 700);
    card->show();
    QTest::qWait(50);
    qvtest::saveScreenshot(card.get(), QStringLiteral("typecard-layouts"));
    const QString before = card->CardControls;
    const TDesignerExecHandler previous = SetDesignerExecHandler([&](TfmDesigner &d) {
        // Not maximised (no window manager), the designer still opens large, not at its layout's size.
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        EXPECT_GE(d.width(), std::min(1000, screen.width()));
        EXPECT_GE(d.height(), std::min(600, screen.height()));
        d.setWindowState(Qt::WindowNoState);
        d.resize(1280, 800);
        d.show();
        d.tvFields->expandAll();
        QTest::qWait(50);
        qvtest::saveScreenshot(&d, QStringLiteral("typecard-designer-article"));
        EXPECT_EQ(d.FieldsTable.size(), items.size());
        return int(QDialog::Rejected);
    });
    card->DesignCardClick();
    SetDesignerExecHandler(previous);
    EXPECT_EQ(card->CardControls, before);
    EXPECT_EQ(card->Changes, 0);

    // "Просмотр ...": the instance card of a new article, view-only.
    QString shownTitle;
    qvtest::whenModalShown([&](QWidget *modal) {
        shownTitle = modal->windowTitle();
        qvtest::saveScreenshot(modal, QStringLiteral("typecard-preview-article"));
        modal->close();
    });
    card->PreviewCardClick();
    EXPECT_FALSE(shownTitle.isNull()) << "the instance card was shown";
    card->Changes = 0;
    card->reject();
}

// "Дизайнер ..." of the query-control card: the SQL of its grid replaced in the inspector's SQL editor asks
// "Обновить список полей?", and Да adds a column description for the new result column; the same text
// again asks nothing.
TEST_F(DesignerDemo, ANewQueryTextOffersItsColumnsInTheDesigner)
{
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
    qv::data::Command command;
    command.setConnection(form->MainConn);
    command.setCommandText(QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardQuery'"));
    const int queryType = command.execute().front().valueAt(0, 0).toInt();
    ASSERT_GT(queryType, 0);
    BoxAnswers boxes({mrYes}, mrNo);
    auto card = std::make_unique<TfmTypeCard>();
    card->SetIdBaseType(queryType);
    const QString before = card->CardControls;
    ASSERT_TRUE(before.contains(QStringLiteral("zrManuscripts")));

    const QStringList sql{QStringLiteral("SELECT i.IdInstance, i.InstanceName, i.GeneratorStatus AS Stage"),
                          QStringLiteral("FROM vw_APP_InterfaceInstances i WHERE i.IdInstance = :IdInstance")};
    SetDesignerCodeDialogHandler([&](const QMetaObject &, QStringList &lines) {
        lines = sql;
        return true;
    });
    QStringList columns, columnsAgain;
    int questions = -1;
    const TDesignerExecHandler previous = SetDesignerExecHandler([&](TfmDesigner &d) {
        d.setWindowState(Qt::WindowNoState);
        d.resize(1280, 800);
        d.show();
        auto *grid = qobject_cast<TZRDerivedQueryControl *>(d.pRoot->findComponent(QStringLiteral("zrManuscripts")));
        EXPECT_NE(grid, nullptr);
        if (!grid)
            return int(QDialog::Rejected);
        d.Surface->select(grid);
        qv::PropertyGridModel *inspector = d.Inspector->model();
        EXPECT_TRUE(inspector->runPlugin(inspector->indexOfPath(QStringLiteral("SQL"), 1)));
        for (int i = 0; i < grid->FieldsInfo()->count(); ++i)
            columns << grid->FieldsInfo()->Item(i)->Name();
        EXPECT_EQ(grid->SQL(), sql);
        questions = int(boxes.texts.size());
        EXPECT_TRUE(inspector->runPlugin(inspector->indexOfPath(QStringLiteral("SQL"), 1)));
        for (int i = 0; i < grid->FieldsInfo()->count(); ++i)
            columnsAgain << grid->FieldsInfo()->Item(i)->Name();
        QTest::qWait(20);
        qvtest::saveScreenshot(&d, QStringLiteral("carddesigner-querysql"));
        return int(QDialog::Rejected);
    });
    card->DesignCardClick();
    SetDesignerExecHandler(previous);
    SetDesignerCodeDialogHandler({});
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Обновить список полей?")});
    EXPECT_EQ(questions, 1);
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_EQ(columns.last().toLower(), QStringLiteral("stage")) << columns.join(u',').toStdString();
    EXPECT_EQ(columns.count(QStringLiteral("InstanceName")), 1) << "a column that had an item got another";
    EXPECT_EQ(columnsAgain, columns);
    EXPECT_EQ(card->CardControls, before);
    card->Changes = 0;
    card->reject();
}

// "Загрузить из файла" of a collection in the designer of the album's card (the file control's AttributeInfo,
// its "..." in the inspector, "Загрузить" in the collection's window), given a FIFO, a link to /dev/zero and a
// file past the limit in its file dialog: each is refused at once with one message that names it and says
// why, the FIFO is never opened and the collection keeps its items.
TEST_F(DesignerDemo, LoadingACollectionFromAFileRefusesAFifoADeviceAndAFileTooLarge)
{
    qvtest::Watchdog watchdog(180);
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
    qv::data::Command command;
    command.setConnection(form->MainConn);
    command.setCommandText(QStringLiteral("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardAlbum'"));
    const int albumType = command.execute().front().valueAt(0, 0).toInt();
    ASSERT_GT(albumType, 0);
    BoxAnswers boxes({}, mrNo);
    auto card = std::make_unique<TfmTypeCard>();
    card->SetIdBaseType(albumType);
    const QString before = card->CardControls;
    QTemporaryDir files;
    const qvtest::HostileFiles hostile(files.path(), QStringLiteral(".dat"), 16 * 1024 * 1024);
    bool edited = false;
    const TDesignerExecHandler previous = SetDesignerExecHandler([&](TfmDesigner &d) {
        d.setWindowState(Qt::WindowNoState);
        d.resize(1280, 800);
        d.show();
        auto *photos = qobject_cast<TZRDerivedFileControl *>(d.pRoot->findComponent(QStringLiteral("zrPhotos")));
        EXPECT_NE(photos, nullptr);
        if (!photos)
            return int(QDialog::Rejected);
        const auto items = [photos] {
            QStringList names;
            for (int i = 0; i < photos->AttributeInfo()->count(); ++i)
                names << photos->AttributeInfo()->Item(i)->Name();
            return names;
        };
        const QStringList itemsBefore = items();
        EXPECT_EQ(itemsBefore.size(), 3);
        d.Surface->select(photos);
        qvtest::whenModalShown([&](QWidget *window) {
            auto *editor = qobject_cast<TQELCollectionEditor *>(window);
            EXPECT_NE(editor, nullptr) << window->metaObject()->className();
            if (!editor) {
                window->close();
                return;
            }
            qvtest::expectEachRefused(
                hostile,
                [&](const QString &path) {
                    boxes.texts.clear();
                    qvtest::whenModalShown([path](QWidget *dialog) { qvtest::chooseFile(dialog, path); });
                    QTest::mouseClick(editor->btLoad, Qt::LeftButton);
                    QCoreApplication::processEvents();
                    return boxes.texts.join(u'\n');
                },
                [&] {
                    EXPECT_EQ(items(), itemsBefore);
                    EXPECT_EQ(editor->lvItems->count(), itemsBefore.size());
                });
            edited = true;
            editor->close();
        });
        qv::PropertyGridModel *inspector = d.Inspector->model();
        inspector->runPlugin(inspector->indexOfPath(QStringLiteral("AttributeInfo"), 1));
        EXPECT_EQ(items(), itemsBefore);
        return int(QDialog::Rejected);
    });
    card->DesignCardClick();
    SetDesignerExecHandler(previous);
    EXPECT_TRUE(edited);
    EXPECT_EQ(card->CardControls, before);
    card->Changes = 0;
    card->reject();
}

// The designer opened as the program opens it ("Управление базовыми типами", "Свойства" on "Рубрика",
// "Дизайнер ..."): Esc closes it at once while nothing changed; after a label was placed, Esc in the field
// tree, the inspector or the component picker asks "Отменить сделанные изменения?" like Cancel, "Нет"
// keeps the designer open with the label, "Да" closes it and the stored layout stays as it was.
TEST_F(DesignerDemo, EscAsksLikeCancelOnceSomethingChanged)
{
    ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
    BoxAnswers boxes({}, mrNo);
    form->resize(1280, 800);
    form->show();
    auto *list = qobject_cast<TfmBaseTypes *>(
        OpenFromDemoMenu(*form, QStringLiteral("Управление базовыми типами"), TfmBaseTypes::staticMetaObject));
    ASSERT_NE(list, nullptr);
    TfrmTypesTree *tree = list->Tree;
    qv::grid::TreeListNode *rubric = qvtest::typeNode(tree, QStringLiteral("Рубрика"));
    ASSERT_NE(rubric, nullptr);
    tree->setFocusedTreeNode(rubric);
    list->UpdateActions();
    const auto stored = [&] {
        return DemoValue(*form->MainConn, QStringLiteral("select CardControls from vw_APP_InstanceCards where IdBaseType = 1"));
    };
    const QVariant before = stored();
    const QString question = QStringLiteral("Отменить сделанные изменения?");

    int designers = 0;
    bool cardShown = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *card = qobject_cast<TfmTypeCard *>(modal);
        cardShown = card != nullptr;
        if (!card)
            return;
        const QString cardText = card->CardControls;
        // Nothing changed: Esc closes the designer without a question.
        qvtest::whenModalShown([&](QWidget *shown) {
            auto *designer = qobject_cast<TfmDesigner *>(shown);
            ++designers;
            ASSERT_NE(designer, nullptr);
            designer->tvFields->setFocus();
            QTest::keyClick(designer->tvFields, Qt::Key_Escape);
            EXPECT_FALSE(designer->isVisible());
            EXPECT_FALSE(boxes.texts.contains(question));
            if (designer->isVisible())
                designer->reject();
        });
        card->BtnDesign->click();

        // A label placed: Esc asks wherever the focus is.
        qvtest::whenModalShown([&](QWidget *shown) {
            auto *designer = qobject_cast<TfmDesigner *>(shown);
            ++designers;
            ASSERT_NE(designer, nullptr);
            const int count = designer->pRoot->componentCount();
            designer->ComponentActions.at(1)->trigger(); // "Надпись"
            QTest::mouseClick(designer->Surface->overlay(), Qt::LeftButton, {}, QPoint(12, 12));
            ASSERT_EQ(designer->pRoot->componentCount(), count + 1);
            for (QWidget *focus : {static_cast<QWidget *>(designer->tvFields),
                                   static_cast<QWidget *>(designer->Inspector->view()),
                                   static_cast<QWidget *>(designer->cbComponents)}) {
                SCOPED_TRACE(focus->metaObject()->className());
                boxes.texts.clear();
                boxes.answer({mrNo});
                focus->setFocus();
                QTest::keyClick(focus, Qt::Key_Escape);
                EXPECT_EQ(boxes.texts, QStringList{question});
                EXPECT_TRUE(designer->isVisible()) << "\"Нет\" keeps the designer open";
                EXPECT_EQ(designer->pRoot->componentCount(), count + 1);
            }
            boxes.texts.clear();
            boxes.answer({mrYes});
            QTest::keyClick(designer->tvFields, Qt::Key_Escape);
            EXPECT_EQ(boxes.texts, QStringList{question});
            EXPECT_FALSE(designer->isVisible());
            if (designer->isVisible())
                designer->reject();
        });
        card->BtnDesign->click();
        EXPECT_EQ(card->CardControls, cardText);
        EXPECT_EQ(card->Changes, 0);
        card->reject();
    });
    list->aProp->trigger();
    EXPECT_TRUE(cardShown);
    EXPECT_EQ(designers, 2);
    EXPECT_EQ(stored(), before);
    list->close();
}
