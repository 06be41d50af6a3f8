// Reading and writing the form text of a large card layout: 2,000 components in the shape card layouts
// have (panels of labels and attribute-bound edit controls), about 8 properties each, with references
// from labels to their edits.
//   bench_component --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "platform/component/classregistry.h"
#include "platform/component/component.h"
#include "platform/component/formtextparser.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"

#include <QPointer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A persistent font sub-object with three published properties. Font on BenchControl has no WRITE
// accessor, so these values can only be changed through the object that font() returns.
class BenchFont : public qv::Persistent {
    Q_OBJECT
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(QString Name READ name WRITE setName)
    Q_PROPERTY(Styles Style READ style WRITE setStyle)
public:
    // The values are powers of two so that they combine in Styles: bold with underline is 1 | 4 =
    // 5.
    enum Style { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(Styles, Style)
    Q_FLAG(Styles)
    using qv::Persistent::Persistent;
    int height() const { return m_height; }
    void setHeight(int v) { m_height = v; }
    QString name() const { return m_name; }
    void setName(const QString &v) { m_name = v; }
    Styles style() const { return m_style; }
    void setStyle(Styles v) { m_style = v; }

private:
    int m_height = -11;
    QString m_name = QStringLiteral("MS Sans Serif");
    Styles m_style;
};

// Shared base of the panel, label and edit classes. Its Default: class info gives Align,
// ParentFont and TabOrder the same values as the field initialisers below (alNone, True, -1).
class BenchControl : public qv::Component {
    Q_OBJECT
    Q_PROPERTY(int Left READ left WRITE setLeft)
    Q_PROPERTY(int Top READ top WRITE setTop)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(TAlign Align READ align WRITE setAlign)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(BenchFont *Font READ font)
    Q_PROPERTY(bool ParentFont READ parentFont WRITE setParentFont)
    Q_PROPERTY(int TabOrder READ tabOrder WRITE setTabOrder)
    Q_CLASSINFO("Default:Align", "alNone")
    Q_CLASSINFO("Default:ParentFont", "True")
    Q_CLASSINFO("Default:TabOrder", "-1")
public:
    enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
    Q_ENUM(TAlign)

    explicit BenchControl(qv::Component *owner = nullptr) : qv::Component(owner), m_font(new BenchFont(this)) {}
    // The parent is kept apart from the owner given to the constructor. In buildLayout every
    // component is owned by the root, while its parent is the panel it sits on.
    qv::Component *parentComponent() const override { return m_parent; }
    void setParentComponent(qv::Component *parent) override { m_parent = parent; }
    // Every property is stored except Font while ParentFont is true. The 40 headings turn
    // ParentFont off, so only their bold fonts are stored; the labels and edits leave it on and
    // omit Font.
    bool isPropertyStored(const char *name) const override { return qstrcmp(name, "Font") != 0 || !m_parentFont; }

    int left() const { return m_left; }
    void setLeft(int v) { m_left = v; }
    int top() const { return m_top; }
    void setTop(int v) { m_top = v; }
    int width() const { return m_width; }
    void setWidth(int v) { m_width = v; }
    int height() const { return m_height; }
    void setHeight(int v) { m_height = v; }
    TAlign align() const { return m_align; }
    void setAlign(TAlign v) { m_align = v; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &v) { m_caption = v; }
    BenchFont *font() const { return m_font; }
    bool parentFont() const { return m_parentFont; }
    void setParentFont(bool v) { m_parentFont = v; }
    int tabOrder() const { return m_tabOrder; }
    void setTabOrder(int v) { m_tabOrder = v; }

private:
    // QPointer becomes null if the parent object is destroyed, so parentComponent() does not
    // return a dangling pointer.
    QPointer<qv::Component> m_parent;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    TAlign m_align = alNone;
    QString m_caption;
    BenchFont *m_font;
    bool m_parentFont = true;
    int m_tabOrder = -1;
};

// Adds nothing to BenchControl; it is a separate class so that registerClasses can map TPanel to
// it.
class BenchPanel : public BenchControl {
    Q_OBJECT
public:
    using BenchControl::BenchControl;
};

// Adds FocusControl, a property that refers to another component; buildLayout points each
// attribute label at its edit.
class BenchLabel : public BenchControl {
    Q_OBJECT
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_PROPERTY(BenchControl *FocusControl READ focusControl WRITE setFocusControl)
    Q_CLASSINFO("Default:Transparent", "False")
public:
    using BenchControl::BenchControl;
    bool transparent() const { return m_transparent; }
    void setTransparent(bool v) { m_transparent = v; }
    BenchControl *focusControl() const { return m_focusControl; }
    void setFocusControl(BenchControl *v) { m_focusControl = v; }

private:
    bool m_transparent = false;
    // Held through QPointer, so the reference reads as null once the edit is destroyed.
    QPointer<BenchControl> m_focusControl;
};

// Its Default: class info covers Required, LabelPosition and LeftMargin, matching the
// initialisers. AttribAlias and ChangedColor have no declared default.
class BenchEdit : public BenchControl {
    Q_OBJECT
    Q_PROPERTY(QString AttribAlias READ attribAlias WRITE setAttribAlias)
    Q_PROPERTY(bool Required READ required WRITE setRequired)
    Q_PROPERTY(TLabelPosition LabelPosition READ labelPosition WRITE setLabelPosition)
    Q_PROPERTY(int LeftMargin READ leftMargin WRITE setLeftMargin)
    Q_PROPERTY(int ChangedColor READ changedColor WRITE setChangedColor)
    Q_CLASSINFO("Default:Required", "False")
    Q_CLASSINFO("Default:LabelPosition", "lpTop")
    Q_CLASSINFO("Default:LeftMargin", "0")
public:
    enum TLabelPosition { lpNone, lpLeft, lpTop };
    Q_ENUM(TLabelPosition)
    using BenchControl::BenchControl;
    TLabelPosition labelPosition() const { return m_labelPosition; }
    void setLabelPosition(TLabelPosition v) { m_labelPosition = v; }
    int leftMargin() const { return m_leftMargin; }
    void setLeftMargin(int v) { m_leftMargin = v; }
    int changedColor() const { return m_changedColor; }
    void setChangedColor(int v) { m_changedColor = v; }
    QString attribAlias() const { return m_alias; }
    void setAttribAlias(const QString &v) { m_alias = v; }
    bool required() const { return m_required; }
    void setRequired(bool v) { m_required = v; }

private:
    QString m_alias;
    bool m_required = false;
    TLabelPosition m_labelPosition = lpTop;
    int m_leftMargin = 0;
    int m_changedColor = 0;
};

constexpr int kPanels = 40;
// Edits take tab orders 0 to 959 (40 × 24 − 1) across all panels, while the panels use 0 to 39.
constexpr int kPairsPerPanel = 24;

// Binds the class names that appear in the form text to the bench classes; TZRStringControl maps
// to BenchEdit.
void registerClasses()
{
    qv::ClassRegistry::registerClass<BenchPanel>(QStringLiteral("TPanel"));
    qv::ClassRegistry::registerClass<BenchLabel>(QStringLiteral("TLabel"));
    qv::ClassRegistry::registerClass<BenchEdit>(QStringLiteral("TZRStringControl"));
}

// 40 panels, each holding a heading and 24 label/edit pairs: 40 x (1 + 1 + 48) = 2,000 components.
std::unique_ptr<BenchPanel> buildLayout()
{
    // The root has no owner. Every component made below is owned by the root, so BM_WriteLayout
    // can expect the root to count 2,000.
    auto root = std::make_unique<BenchPanel>();
    root->setName(QStringLiteral("pRoot"));
    root->setWidth(800);
    root->setHeight(600);
    int tab = 0;
    for (int p = 0; p < kPanels; ++p) {
        auto *panel = new BenchPanel(root.get());
        panel->setName(QStringLiteral("pGroup%1").arg(p + 1));
        panel->setParentComponent(root.get());
        // Panels stack 620 apart, so the last one (p = 39) starts at top 24,180.
        panel->setTop(p * 620);
        panel->setWidth(780);
        panel->setHeight(610);
        panel->setCaption(QStringLiteral(" "));
        panel->setTabOrder(p);
        auto *heading = new BenchLabel(root.get());
        heading->setName(QStringLiteral("lbGroup%1").arg(p + 1));
        heading->setParentComponent(panel);
        heading->setLeft(8);
        heading->setTop(4);
        heading->setWidth(300);
        heading->setHeight(16);
        heading->setCaption(QStringLiteral("Группа атрибутов №%1").arg(p + 1));
        // Turning ParentFont off makes isPropertyStored keep Font, so the bold style set next
        // reaches the text.
        heading->setParentFont(false);
        heading->font()->setStyle(BenchFont::fsBold);
        for (int i = 0; i < kPairsPerPanel; ++i) {
            // Numbers the pairs from 1 across all panels: p = 1, i = 0 gives 25, and the last pair
            // is 960.
            const int n = p * kPairsPerPanel + i + 1;
            auto *label = new BenchLabel(root.get());
            label->setName(QStringLiteral("lbAttr%1").arg(n));
            label->setParentComponent(panel);
            label->setLeft(8);
            // Labels sit two pixels below their edits (28 against 26 + i × 24). The last row, i =
            // 23, starts at 580, inside the panel's 610 height.
            label->setTop(28 + i * 24);
            label->setWidth(160);
            label->setHeight(13);
            label->setCaption(QStringLiteral("Атрибут «%1»").arg(n));
            label->setTransparent(true);
            auto *edit = new BenchEdit(root.get());
            edit->setName(QStringLiteral("edAttr%1").arg(n));
            edit->setParentComponent(panel);
            edit->setLeft(176);
            edit->setTop(26 + i * 24);
            edit->setWidth(400);
            edit->setHeight(21);
            edit->setCaption(QStringLiteral("Атрибут «%1»").arg(n));
            edit->setAttribAlias(QStringLiteral("Attr_%1").arg(n));
            // tab is not reset per panel, so tab orders run on from one panel to the next.
            edit->setTabOrder(tab++);
            // Every fifth attribute is required: n = 5, 10, …, 960, which is 192 edits.
            edit->setRequired(n % 5 == 0);
            // lpLeft and a margin of 120 differ from the declared defaults lpTop and 0, so both
            // values are written for each edit.
            edit->setLabelPosition(BenchEdit::lpLeft);
            edit->setLeftMargin(120);
            // Links each label to the edit made just before it, giving 960 references between
            // components.
            label->setFocusControl(edit);
        }
    }
    return root;
}

// Builds the layout and writes its text once, on first call; the function-local static is
// initialised only once. The components are freed when the lambda returns, and only the text is
// kept. Classes are registered here, so a read benchmark that runs first still finds them.
const QString &layoutText()
{
    static const QString text = [] {
        registerClasses();
        const auto root = buildLayout();
        return qv::FormTextWriter::write(*root);
    }();
    return text;
}

void BM_ReadLayout(benchmark::State &state)
{
    const QString &text = layoutText();
    for (auto _ : state) {
        // A fresh empty root for each iteration, so every read starts with no components.
        BenchPanel root;
        qv::FormTextReader::read(root, text);
        benchmark::DoNotOptimize(root.componentCount());
        state.PauseTiming(); // freeing the components is not part of reading
        root.destroyComponents();
        state.ResumeTiming();
    }
    state.counters["components"] = 2000;
    // QString::size counts UTF-16 units, so this figure is characters / 1024, not the byte size of
    // any encoding.
    state.counters["kB"] = double(text.size()) / 1024;
}
BENCHMARK(BM_ReadLayout)->Unit(benchmark::kMillisecond);

// Times only the parser's result on the same text and builds no components, to compare with
// BM_ReadLayout.
void BM_ParseLayout(benchmark::State &state)
{
    const QString &text = layoutText();
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::FormTextParser::parse(text));
}
BENCHMARK(BM_ParseLayout)->Unit(benchmark::kMillisecond);

// Builds its own live layout instead of using layoutText. The size check stops the benchmark if
// the layout does not have the expected shape.
void BM_WriteLayout(benchmark::State &state)
{
    registerClasses();
    const auto root = buildLayout();
    if (root->componentCount() != 2000) {
        state.SkipWithError("wrong layout size");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::FormTextWriter::write(*root));
}
BENCHMARK(BM_WriteLayout)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

#include "bench_component.moc"
