/*
 * Round-trips trees of registered components through a text layout. ComponentToText writes each
 * component as an "object name: class" block with its properties and nested children.
 * TextToComponent reads such text back into an existing root, creating children by their
 * registered class names, which is why SetUp registers both test classes first. Given an ancestor,
 * the writer emits only differing properties under "inherited" headers. A failed read throws, and
 * the target must read back exactly as before.
 */
#include "qel_common/util/componenttext.h"

#include "platform/component/classregistry.h"
#include "platform/component/component.h"
#include "platform/component/eclassnotfound.h"

#include <QLocale>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// A minimal component whose published properties make up the layout's content. Its layout parent
// is kept apart from its QObject owner.
class CardTestPanel : public qv::Component {
    Q_OBJECT
    Q_PROPERTY(int Left READ left WRITE setLeft)
    Q_PROPERTY(int Top READ top WRITE setTop)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(double Zoom READ zoom WRITE setZoom)
public:
    using qv::Component::Component;
    qv::Component *parentComponent() const override { return m_parent; }
    void setParentComponent(qv::Component *parent) override { m_parent = parent; }

    int left() const { return m_left; }
    void setLeft(int v) { m_left = v; }
    int top() const { return m_top; }
    void setTop(int v) { m_top = v; }
    int width() const { return m_width; }
    void setWidth(int v) { m_width = v; }
    int height() const { return m_height; }
    void setHeight(int v) { m_height = v; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &v) { m_caption = v; }
    double zoom() const { return m_zoom; }
    void setZoom(double v) { m_zoom = v; }

private:
    // The parent used for nesting in the text, separate from the owner passed to the constructor.
    // As a QPointer it reads as null once that component is destroyed.
    QPointer<qv::Component> m_parent;
    // Left, Top, Width and Height are written even at 0, while a zero Zoom and an empty Caption
    // are left out, as kLayout shows.
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    QString m_caption;
    double m_zoom = 0;
};

class CardTestEdit : public CardTestPanel {
    Q_OBJECT
    Q_PROPERTY(QString AttribAlias READ attribAlias WRITE setAttribAlias)
    Q_PROPERTY(int TabOrder READ tabOrder WRITE setTabOrder)
    Q_CLASSINFO("Default:TabOrder", "-1")
public:
    using CardTestPanel::CardTestPanel;
    QString attribAlias() const { return m_alias; }
    void setAttribAlias(const QString &v) { m_alias = v; }
    int tabOrder() const { return m_tabOrder; }
    void setTabOrder(int v) { m_tabOrder = v; }

private:
    QString m_alias;
    // -1 matches the Default:TabOrder class info, so an unchanged TabOrder is left out of the text
    // and only a changed value such as 2 is written.
    int m_tabOrder = -1;
};

class ComponentText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reader looks classes up by these names, the same names that follow the colon in each
        // object header.
        qv::ClassRegistry::registerClass<CardTestPanel>(QStringLiteral("TCardTestPanel"));
        qv::ClassRegistry::registerClass<CardTestEdit>(QStringLiteral("TCardTestEdit"));
    }

    // pRoot 500 x 400 with a panel holding an edit bound to "Name".
    static void fill(CardTestPanel &root)
    {
        root.setName(QStringLiteral("pRoot"));
        root.setWidth(500);
        root.setHeight(400);
        auto *panel = new CardTestPanel(&root);
        panel->setName(QStringLiteral("pMain"));
        panel->setParentComponent(&root);
        panel->setCaption(QStringLiteral("Основные"));
        // Both children are owned by root, giving it two components. edName's layout parent is
        // pMain, however, and that is what nests its block inside pMain's.
        auto *edit = new CardTestEdit(&root);
        edit->setName(QStringLiteral("edName"));
        edit->setParentComponent(panel);
        edit->setAttribAlias(QStringLiteral("Name"));
        edit->setZoom(1.25);
    }
};

// Properties follow declaration order, base class first, with two spaces of indent per level and
// CR LF line ends. Zoom keeps a '.' decimal point even though the test sets a comma locale.
const char *const kLayout = "object pRoot: TCardTestPanel\r\n"
                            "  Left = 0\r\n"
                            "  Top = 0\r\n"
                            "  Width = 500\r\n"
                            "  Height = 400\r\n"
                            "  object pMain: TCardTestPanel\r\n"
                            "    Left = 0\r\n"
                            "    Top = 0\r\n"
                            "    Width = 0\r\n"
                            "    Height = 0\r\n"
                            "    Caption = 'Основные'\r\n"
                            "    object edName: TCardTestEdit\r\n"
                            "      Left = 0\r\n"
                            "      Top = 0\r\n"
                            "      Width = 0\r\n"
                            "      Height = 0\r\n"
                            "      Zoom = 1.25\r\n"
                            "      AttribAlias = 'Name'\r\n"
                            "    end\r\n"
                            "  end\r\n"
                            "end\r\n";

} // namespace

TEST_F(ComponentText, WritesTheLayoutAndReadsItBackWithTheSizeAsked)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); // ',' as decimal separator
    CardTestPanel source;
    fill(source);
    QString text;
    ComponentToText(&source, text, nullptr);
    EXPECT_EQ(text, QString::fromUtf8(kLayout));

    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    // A size of zero or less keeps the size from the text: 0×0 gives 500×400, 640×0 changes only
    // the width, and -1×480 changes only the height.
    for (const Case &c : {Case{0, 0, 500, 400}, Case{640, 0, 640, 400}, Case{-1, 480, 500, 480}}) {
        CardTestPanel container, target;
        // The target's own parent must survive the read; the text does not replace it.
        target.setParentComponent(&container);
        TextToComponent(&target, text, c.width, c.height);
        EXPECT_EQ(target.width(), c.expectedWidth);
        EXPECT_EQ(target.height(), c.expectedHeight);
        EXPECT_EQ(target.parentComponent(), &container);
        // The read recreates pMain and edName as components owned by target.
        ASSERT_EQ(target.componentCount(), 2);
        auto *edit = qobject_cast<CardTestEdit *>(target.findComponent(QStringLiteral("edName")));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->zoom(), 1.25);
        EXPECT_EQ(edit->parentComponent(), target.findComponent(QStringLiteral("pMain")));
        // Only a read without a size override can reproduce the written text exactly.
        if (c.width <= 0 && c.height <= 0) {
            QString again;
            ComponentToText(&target, again, nullptr);
            EXPECT_EQ(again, text);
        }
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(ComponentText, WithAnAncestorWritesOnlyTheDifferences)
{
    CardTestPanel ancestor, descendant;
    fill(ancestor);
    fill(descendant);
    qobject_cast<CardTestEdit *>(descendant.findComponent(QStringLiteral("edName")))->setTabOrder(2);
    QString text;
    ComponentToText(&descendant, text, &ancestor);
    EXPECT_EQ(text, QStringLiteral("inherited pRoot: TCardTestPanel\r\n"
                                   "  inherited pMain: TCardTestPanel\r\n"
                                   "    inherited edName: TCardTestEdit\r\n"
                                   "      TabOrder = 2\r\n"
                                   "    end\r\n"
                                   "  end\r\n"
                                   "end\r\n"));
}

TEST_F(ComponentText, AFailedReadLeavesTheComponentAsItWas)
{
    CardTestPanel target;
    fill(target);
    QString before;
    ComponentToText(&target, before, nullptr);

    const QString unknownClass = QStringLiteral("object pRoot: TCardTestPanel\r\n"
                                                "  Width = 10\r\n"
                                                "  object x: TCardTestEdit\r\n"
                                                "  end\r\n"
                                                "  object y: TZRMissing\r\n"
                                                "  end\r\n"
                                                "end\r\n");
    // The lookup fails only at the last child, after Width and x were already read. The final
    // comparison shows that those reads were undone.
    EXPECT_THROW(TextToComponent(&target, unknownClass, 800, 600), qv::EClassNotFound);

    const QString badValue = QStringLiteral("object pRoot: TCardTestPanel\r\n"
                                            "  Width = 10\r\n"
                                            "  object x: TCardTestEdit\r\n"
                                            "    TabOrder = 'first'\r\n"
                                            "  end\r\n"
                                            "end\r\n");
    try {
        TextToComponent(&target, badValue, 800, 600);
        FAIL() << "read a bad value";
    } catch (const qv::EReadError &e) {
        // The line is counted from 1 within the text being read, and the message repeats it after
        // the component and property names.
        EXPECT_EQ(e.line(), 4);
        EXPECT_EQ(e.message(), QStringLiteral("Ошибка чтения x.TabOrder: Недопустимое значение свойства (строка 4)"));
    }

    QString after;
    ComponentToText(&target, after, nullptr);
    // Neither failed read left any trace, so the layout text is unchanged.
    EXPECT_EQ(after, before);
}

#include "test_componenttext.moc"
