/*
 * Provides a most-recently-used text control: TZRMRUEdit joins a combo box, editable or
 * list-style, with an optional ellipsis button, and TZRMRUControl fills the list from a SQL text
 * run on DefaultConnection. The control keeps its own modified flag. m_settingText marks text set
 * by code, so the combo's text signal does not count it, while typing, choosing an item, ChooseRow
 * and SetNewValue all set the flag. The list is read once the layout is loaded, or when SourceSQL
 * is set outside loading, and RefreshList keeps the current text and flag across the reload.
 * Scripts get a SOURCESQL property and a REFRESHLIST method.
 */
#include "cards/standard/tzrmrucontrol.h"

#include "cards/scripting/zrscriptself.h"
#include "platform/component/classregistry.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/pascalscript/scripthost.h"
#include "qel_common/gridframe/gridpickers.h"
#include "shell/datamodule/defaultconnection.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSet>
#include <QToolButton>

#include <memory>

// ---- the editor

TZRMRUEdit::TZRMRUEdit(QWidget *parent) : QWidget(parent), m_combo(new QComboBox(this)), m_ellipsis(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_combo, 1);
    layout->addWidget(m_ellipsis);
    m_combo->setEditable(true);
    // NoInsert keeps typed text out of the item list; items come only from the query and from
    // setText in list style.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMaxCount(INT_MAX);
    m_ellipsis->setText(QStringLiteral("…"));
    m_ellipsis->setFocusPolicy(Qt::NoFocus);
    m_ellipsis->setAutoRaise(true);
    m_ellipsis->hide();
    // Focus given to the editor passes on to the combo box.
    setFocusProxy(m_combo);
    setListStyle(false);
}

QString TZRMRUEdit::text() const
{
    return m_combo->currentText();
}

void TZRMRUEdit::setText(const QString &value)
{
    if (m_combo->isEditable()) {
        // Clearing the index first leaves no item selected, so the edit text stands on its own
        // even when it matches an item.
        m_combo->setCurrentIndex(-1);
        m_combo->setEditText(value);
        return;
    }
    // A list-style combo can show only its items: an unknown non-empty text is appended as a new
    // item, and an empty text selects nothing.
    int index = value.isEmpty() ? -1 : m_combo->findText(value, Qt::MatchExactly);
    if (index < 0 && !value.isEmpty()) {
        m_combo->addItem(value);
        index = m_combo->count() - 1;
    }
    m_combo->setCurrentIndex(index);
}

bool TZRMRUEdit::listStyle() const
{
    return !m_combo->isEditable();
}

void TZRMRUEdit::setListStyle(bool on)
{
    // The text is read before the switch and set again after it, because changing editability
    // removes or creates the combo's line edit.
    const QString current = text();
    m_combo->setEditable(!on);
    if (QLineEdit *line = m_combo->lineEdit())
        line->setFrame(false);
    setText(current);
}

// ---- the control

TZRMRUControl::TZRMRUControl(qv::Component *owner) : TZRAttributeControl(owner)
{
}

TZRMRUControl::~TZRMRUControl() = default;

TZRComponent::TControlClass TZRMRUControl::GetControlClass() const
{
    return &ControlClassOf<TZRMRUEdit>;
}

TZRMRUEdit *TZRMRUControl::MRUEdit() const
{
    return qobject_cast<TZRMRUEdit *>(Control());
}

void TZRMRUControl::CreateControl()
{
    TZRAttributeControl::CreateControl();
    TZRMRUEdit *edit = MRUEdit();
    edit->combo()->setFrame(true);
    edit->combo()->installEventFilter(this);
    // Every change that is not a load (typing, choosing an item, a value set as new) is a modification.
    connect(edit->combo(), &QComboBox::currentTextChanged, this, [this] {
        if (m_settingText)
            return;
        m_modified = true;
        Change();
    });
    connect(edit->ellipsis(), &QToolButton::clicked, this, [this] { ChooseRow(); });
}

bool TZRMRUControl::CanStretch() const
{
    return false;
}

QVariant TZRMRUControl::GetValue() const
{
    const QString text = MRUEdit()->text();
    if (text.trimmed().isEmpty())
        return qv::nullVariant();
    return text;
}

void TZRMRUControl::SetValue(const QVariant &Value)
{
    TZRAttributeControl::SetValue(Value);
    const QString text = qv::isNullOrEmpty(Value) ? QString() : Value.toString();
    // Change is reported only when the shown text really differs; the combo's own signal is muted
    // by m_settingText.
    const bool changed = text != MRUEdit()->text();
    m_settingText = true;
    MRUEdit()->setText(text);
    m_settingText = false;
    m_modified = false;
    if (changed)
        Change();
}

void TZRMRUControl::SetNewValue(const QVariant &Value)
{
    // As the inherited one (load, then the changed colour), with the flag set before the change reports.
    const QString text = qv::isNullOrEmpty(Value) ? QString() : Value.toString();
    const bool changed = text != MRUEdit()->text();
    m_settingText = true;
    MRUEdit()->setText(text);
    m_settingText = false;
    m_modified = true;
    SetControlFontColor(ChangedColor());
    if (changed)
        Change();
}

bool TZRMRUControl::GetModified() const
{
    return m_modified;
}

bool TZRMRUControl::GetReadOnly() const
{
    const QComboBox *combo = MRUEdit()->combo();
    // An editable combo is read-only through its line edit; a list-style combo has no line edit,
    // so it counts as read-only while disabled.
    return combo->lineEdit() ? combo->lineEdit()->isReadOnly() : !combo->isEnabled();
}

void TZRMRUControl::SetReadOnly(bool Value)
{
    TZRAttributeControl::SetReadOnly(Value);
    QComboBox *combo = MRUEdit()->combo();
    if (QLineEdit *line = combo->lineEdit())
        line->setReadOnly(Value);
    else
        combo->setEnabled(!Value);
    MRUEdit()->ellipsis()->setEnabled(!Value);
    SetControlColor(Value ? qv::ControlTypes::clBtnFace : qv::ControlTypes::clWindow);
}

// Keeps the first occurrence of each text, in order, and drops empty ones: ["b","a","","b"] gives
// ["b","a"].
QStringList MRUDistinctTexts(const QStringList &Texts)
{
    QStringList items;
    QSet<QString> seen;
    seen.reserve(Texts.size());
    for (const QString &text : Texts) {
        if (text.isEmpty() || seen.contains(text))
            continue;
        seen.insert(text);
        items.append(text);
    }
    return items;
}

namespace {

// A read-only query of the text on the card controls' connection; nullptr without a connection or text.
std::unique_ptr<qv::data::Query> TZRMRUOpenQuery(const QStringList &Sql)
{
    // The lines are joined and trimmed first, so a SQL made only of blank lines counts as none.
    if (!DefaultConnection || Sql.join(QString()).trimmed().isEmpty())
        return nullptr;
    auto query = std::make_unique<qv::data::Query>();
    query->setConnection(DefaultConnection);
    query->setParamCheck(false);
    query->setReadOnly(true);
    query->setSql(Sql);
    query->open();
    return query;
}

} // namespace

void TZRMRUControl::RefreshList()
{
    QComboBox *combo = MRUEdit()->combo();
    const QString text = MRUEdit()->text();
    // The text and the flag are saved because clearing and refilling the combo changes its text.
    const bool modified = m_modified;
    QStringList texts;
    try {
        if (std::unique_ptr<qv::data::Query> query = TZRMRUOpenQuery(m_sourceSQL)) {
            if (query->fieldCount() > 0) {
                qv::data::Field *first = query->field(0);
                // Only the first column is read, one row at a time.
                for (query->first(); !query->eof(); query->next())
                    texts.append(first->asString());
            }
        }
    } catch (const std::exception &) {
        // The list stays as far as it was read.
    }
    m_settingText = true;
    // The guard spans the clear, the refill and the restored text, so none of them reports a
    // change or sets the flag.
    combo->clear();
    combo->addItems(MRUDistinctTexts(texts));
    MRUEdit()->setText(text);
    m_settingText = false;
    m_modified = modified;
}

void TZRMRUControl::ChooseRow()
{
    if (GetReadOnly())
        return;
    try {
        std::unique_ptr<qv::data::Query> query = TZRMRUOpenQuery(m_sourceSQL);
        // Nothing happens without a connection, SQL text or at least one column.
        if (!query || query->fieldCount() == 0)
            return;
        if (!SelectFromQuery(query.get(), tr("Выберите значение для ") + GetCaption()))
            return;
        // After a successful selection, the first field of the query's current row is taken as the
        // chosen text.
        const QString chosen = query->field(0)->asString();
        m_settingText = true;
        MRUEdit()->setText(chosen);
        m_settingText = false;
        m_modified = true;
        Change();
    } catch (const std::exception &) {
        // An exception can leave the guard set by the setText above; resetting it keeps later
        // typing counted as a change.
        m_settingText = false;
    }
}

QStringList TZRMRUControl::Items() const
{
    QStringList items;
    const QComboBox *combo = MRUEdit()->combo();
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

void TZRMRUControl::SetSourceSQL(const QStringList &Value)
{
    m_sourceSQL = Value;
    // A layout being read fills the list once it is complete (loaded).
    if (!isLoading() && DefaultConnection)
        RefreshList();
}

void TZRMRUControl::SetSourceSQLText(const QString &Text)
{
    // Script text may use CR LF, so it is split at LF and a trailing CR is dropped from each line:
    // "a\r\nb" gives ["a","b"]. Unlike SetSourceSQL, this does not refresh the list.
    m_sourceSQL = Text.isEmpty() ? QStringList() : Text.split(u'\n');
    for (QString &line : m_sourceSQL) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
}

bool TZRMRUControl::ListStyle() const
{
    return MRUEdit()->listStyle();
}

void TZRMRUControl::SetListStyle(bool Value)
{
    m_settingText = true;
    MRUEdit()->setListStyle(Value);
    m_settingText = false;
    // The new line editor takes the read-only state.
    SetReadOnly(GetReadOnly() || !MRUEdit()->combo()->isEnabled());
}

void TZRMRUControl::SetShowEllipsis(bool Value)
{
    m_showEllipsis = Value;
    // The field is kept, and the button's visibility follows it.
    MRUEdit()->ellipsis()->setVisible(Value);
}

void TZRMRUControl::loaded()
{
    TZRAttributeControl::loaded();
    // Without a connection the list is left as it is.
    if (DefaultConnection)
        RefreshList();
}

void TZRMRUControl::ImportCompileTimeClass(qv::ps::ScriptHost &Host)
{
    TZRAttributeControl::ImportCompileTimeClass(Host);
    qv::ps::ScriptClass *cls = Host.findClass(qv::ClassRegistry::className(staticMetaObject));
    // The property is added only once per script class, so importing the class again changes
    // nothing.
    if (!cls || cls->findProperty(QStringLiteral("SOURCESQL")))
        return;
    cls->addProperty(
        QStringLiteral("SOURCESQL"), QStringLiteral("string"),
        [](void *self) { return QVariant(ZRScriptSelf<TZRMRUControl>(self).SourceSQL().join(QStringLiteral("\r\n"))); },
        [](void *self, const QVariant &value) { ZRScriptSelf<TZRMRUControl>(self).SetSourceSQLText(value.toString()); });
    cls->addMethod(QStringLiteral("procedure REFRESHLIST"), [](qv::ps::HostCall &c) {
        ZRScriptSelf<TZRMRUControl>(c.self).RefreshList();
        return QVariant();
    });
}
