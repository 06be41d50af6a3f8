/*
 * Builds the shared pieces of the forum moderation frames. Each data set is set up with cached
 * updates and an empty row source, then gets its fields and lookup fields with captions and
 * widths. A few row rules read and write the slots of a loaded row by field name.
 * TZRXmlRpcPageBuilder lays editors out top to bottom on one page, all bound to the same data
 * source, and moves its own y position on as each editor is placed, so the order of the calls is
 * the order on the page.
 */
#include "cards/moderation/zrxmlrpcframeparts.h"

#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/editors/dbcheckedit.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/editors/dblookupcombobox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <memory>

using qv::data::Field;
using qv::data::FieldType;

void XmlRpcSetupDataSet(TArrayDataSet &dataSet, const QString &name, int tag)
{
    dataSet.setObjectName(name);
    dataSet.setProperty("Tag", tag);
    dataSet.setArrayTypeName(QStringLiteral("ArrayOfVarinatArray"));
    // Edits are kept as cached changes of the data set rather than written through at once.
    dataSet.setCachedUpdates(true);
    // Each time the data set asks for its array it gets a new empty row list, so it opens with no
    // rows.
    dataSet.OnGetArray = [](TArrayDataSet *) { return std::make_shared<TVariantRows>(); };
}

Field *XmlRpcAddField(TArrayDataSet &dataSet, const QString &name, FieldType type, int size, const QString &caption,
                      bool readOnly, bool visible)
{
    // Only string fields get a size; every other type is created with size 0 whatever size is
    // passed.
    auto *f = new Field(&dataSet, name, type, type == FieldType::String ? size : 0);
    if (!caption.isEmpty())
        f->setDisplayLabel(caption);
    f->setReadOnly(readOnly);
    f->setVisible(visible);
    // Display width is capped at 30: a size of 8000 shows 30 wide, a size of 10 shows 10.
    if (type == FieldType::String)
        f->setDisplayWidth(qMin(size, 30));
    if (type == FieldType::DateTime)
        f->setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    return f;
}

Field *XmlRpcAddLookup(TArrayDataSet &dataSet, const QString &name, const QString &caption,
                       qv::data::DataSet *lookupDataSet, const QString &keyField, const QString &lookupKey,
                       const QString &resultField)
{
    // Created as a Lookup kind rather than Data, so the row mapping and record sending skip it:
    // its value is looked up and never held in a row slot or sent.
    auto *f = new Field(&dataSet, name, FieldType::String, 8000, qv::data::FieldKind::Lookup);
    f->setDisplayLabel(caption);
    f->setDisplayWidth(30);
    f->setLookupDataSet(lookupDataSet);
    f->setKeyFields(keyField);
    f->setLookupKeyFields(lookupKey);
    f->setLookupResultField(resultField);
    return f;
}

namespace {

// An unknown field, a field without a value index, or a row shorter than that index gives an
// invalid QVariant, which converts to 0 or an empty string.
QVariant xmlRpcPartsRowValue(const TArrayDataSet &dataSet, const TVariantArray &row, const QString &name)
{
    const Field *f = dataSet.findField(name);
    const int pos = f ? dataSet.GetFieldValueIndex(f) : -1;
    return pos >= 0 && pos < row.size() ? row.at(pos) : QVariant();
}

// Writes only when the field exists and its slot lies within the row; otherwise the row is left as
// it is, with no error.
void xmlRpcPartsSetRowValue(const TArrayDataSet &dataSet, TVariantArray &row, const QString &name, const QVariant &v)
{
    const Field *f = dataSet.findField(name);
    const int pos = f ? dataSet.GetFieldValueIndex(f) : -1;
    if (pos >= 0 && pos < row.size())
        row[pos] = v;
}

} // namespace

// Example: last "A", first " B " and an empty second name give full_name "A B". Each part is
// trimmed and empty ones are dropped, so no double or trailing spaces appear.
void XmlRpcSetFullName(const TArrayDataSet &users, TVariantArray &row)
{
    QStringList parts;
    for (const char *name : {"last_name", "first_name", "second_name"}) {
        const QString part = xmlRpcPartsRowValue(users, row, QString::fromLatin1(name)).toString().trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    xmlRpcPartsSetRowValue(users, row, QStringLiteral("full_name"), parts.join(u' '));
}

void XmlRpcVotesLoaded(const TArrayDataSet &dataSet, TVariantArray &row)
{
    // Overwrites votes_correction with the total in place, so it must run once per loaded row:
    // with votes 10 and correction -3 the row shows 7, and a second call would make it 17.
    const qint64 votes = xmlRpcPartsRowValue(dataSet, row, QStringLiteral("votes")).toLongLong();
    const qint64 correction = xmlRpcPartsRowValue(dataSet, row, QStringLiteral("votes_correction")).toLongLong();
    xmlRpcPartsSetRowValue(dataSet, row, QStringLiteral("votes_correction"), votes + correction);
}

// Inverse of XmlRpcVotesLoaded: with votes 10 and a shown total edited to 9, the value sent is -1.
// The row itself is not changed.
QVariant XmlRpcVotesToSend(const TArrayDataSet &dataSet, const TVariantArray &values)
{
    const qint64 votes = xmlRpcPartsRowValue(dataSet, values, QStringLiteral("votes")).toLongLong();
    const qint64 shown = xmlRpcPartsRowValue(dataSet, values, QStringLiteral("votes_correction")).toLongLong();
    return shown - votes;
}

namespace {

// A lookup combo that Delete clears and Ctrl+Enter hands to its owner (the vocabulary editor).
class TZRXmlRpcLookupCombo : public qv::grid::DBLookupComboBox {
public:
    using DBLookupComboBox::DBLookupComboBox;
    std::function<void()> OnCtrlEnter;

protected:
    // Delete clears only when no modifier is held. Ctrl+Enter is taken even with Shift or Alt also
    // held, but only when OnCtrlEnter is set. Every other key, plain Enter included, goes to the
    // combo itself.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            selectKey(QVariant());
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            (event->modifiers() & Qt::ControlModifier) && OnCtrlEnter) {
            OnCtrlEnter();
            return;
        }
        DBLookupComboBox::keyPressEvent(event);
    }
};

// Captions take the left 180 pixels (the label itself is 12 narrower) and editors the next 320.
// The edit button of a lookup starts 6 pixels after that.
constexpr int XmlRpcPartsCaptionWidth = 180;
constexpr int XmlRpcPartsEditorWidth = 320;

} // namespace

TZRXmlRpcPageBuilder::TZRXmlRpcPageBuilder(QWidget *page, qv::data::DataSource *source) : m_page(page), m_source(source)
{
}

QWidget *TZRXmlRpcPageBuilder::place(const QString &caption, QWidget *editor, int lines)
{
    // Each line is 26 pixels high, and an editor is 4 pixels shorter than its lines. From the
    // start y of 8, a one-line editor sits at 8 and the next at 34; a memo (two lines) is 48 high
    // and moves y on by 52.
    const int line = 26;
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption, m_page);
        // The label's top sits 4 pixels below the editor's top.
        label->setGeometry(8, m_y + 4, XmlRpcPartsCaptionWidth - 12, 18);
    }
    editor->setGeometry(XmlRpcPartsCaptionWidth, m_y, XmlRpcPartsEditorWidth, line * lines - 4);
    m_y += line * lines;
    return editor;
}

QWidget *TZRXmlRpcPageBuilder::Edit(const QString &caption, const QString &field)
{
    auto *e = new qv::grid::DBEdit(m_page);
    e->setDataSource(m_source);
    e->setDataField(field);
    return place(caption, e, 1);
}

QWidget *TZRXmlRpcPageBuilder::Memo(const QString &caption, const QString &field)
{
    auto *e = new qv::grid::DBMemo(m_page);
    e->setDataSource(m_source);
    e->setDataField(field);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return place(caption, e, 2);
}

QWidget *TZRXmlRpcPageBuilder::Check(const QString &caption, const QString &field)
{
    auto *e = new qv::grid::DBCheckEdit(m_page);
    e->setText(caption);
    e->setDataSource(m_source);
    e->setDataField(field);
    // The caption is the check box's own text, so no separate label is placed, yet the line is
    // still taken.
    return place(QString(), e, 1);
}

QWidget *TZRXmlRpcPageBuilder::DateTime(const QString &caption, const QString &field, bool withTime)
{
    auto *e = new qv::grid::DBDateEdit(withTime ? qv::grid::DBDateEdit::Kind::DateTime : qv::grid::DBDateEdit::Kind::Date,
                                       m_page);
    e->setDataSource(m_source);
    e->setDataField(field);
    return place(caption, e, 1);
}

QWidget *TZRXmlRpcPageBuilder::Lookup(const QString &caption, const QString &field, qv::data::DataSource *listSource,
                                      QWidget **editButton, const QString &listField)
{
    auto *e = new TZRXmlRpcLookupCombo(m_page);
    e->setListSource(listSource);
    e->setKeyField(QStringLiteral("id"));
    e->setListField(listField);
    e->setDataSource(m_source);
    e->setDataField(field);
    // The editor is placed before the button is made, since the button takes its top and height
    // from the editor's geometry.
    place(caption, e, 1);
    if (editButton) {
        auto *b = new QPushButton(QCoreApplication::translate("zrxmlrpcframeparts", "Редактировать"), m_page);
        b->setGeometry(XmlRpcPartsCaptionWidth + XmlRpcPartsEditorWidth + 6, e->y(), 110, e->height());
        *editButton = b;
        // Ctrl+Enter in the combo clicks the button. The lambda holds the button pointer, and the
        // button has the page as its parent, like the combo.
        e->OnCtrlEnter = [b] { b->click(); };
    }
    return e;
}

QWidget *TZRXmlRpcPageBuilder::Text(const QString &caption, const QString &field)
{
    auto *e = new qv::grid::DBEdit(m_page);
    e->setDataSource(m_source);
    e->setDataField(field);
    // Unlike Edit, the field is shown but cannot be changed through this editor.
    e->setDataReadOnly(true);
    return place(caption, e, 1);
}
