#pragma once

#include "platform/data/datasets/dataset.h"
#include "platform/grid/treelist/gridtypes.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

class QAbstractItemModel;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QWidget;

namespace qv::grid {

class TreeListControl;

// A column of a grid or tree list. In a data-aware control it shows the field named by FieldName of
// the control's data set; in an unbound tree list it shows the node values at its index. The column's
// own caption, alignment and display format take precedence over the field's. Owned by its control;
// the component name (objectName) names it in stored layouts and summary items.
class GridColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ fieldName WRITE setFieldName)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(bool Visible READ visible WRITE setVisible)
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(bool DisableEditor READ disableEditor WRITE setDisableEditor)
    Q_PROPERTY(bool HideEditCursor READ hideEditCursor WRITE setHideEditCursor)
    Q_PROPERTY(QString DisplayFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(int GroupIndex READ groupIndex WRITE setGroupIndex)
    Q_PROPERTY(QString SummaryFooterFormat READ summaryFooterFormat WRITE setSummaryFooterFormat)
    Q_PROPERTY(QString SummaryFooterField READ summaryFooterField WRITE setSummaryFooterField)

public:
    // How cells show and edit their value.
    enum class Kind {
        Text,  // text; a lookup field gets a drop-down list of its lookup values
        Check, // a check box: ValueChecked / ValueUnchecked (Boolean fields: true / false)
        Image, // an image from the control's images chosen by the value (ImageValues -> ImageIndexes)
    };

    explicit GridColumn(TreeListControl *control);
    ~GridColumn() override;

    TreeListControl *control() const { return m_control; }
    // Position in the control's column list, from 0.
    int index() const;
    // Position among the visible columns in their visual order; -1 when hidden.
    int visibleIndex() const;

    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // The field shown (data-aware controls, while their data set is open); nullptr otherwise.
    data::Field *field() const { return m_field.data(); }
    // Whether the field is a lookup field (its cells choose a value of the lookup data set).
    bool isLookup() const;

    // The caption given, else the field's display label, else the field name.
    QString caption() const;
    void setCaption(const QString &caption);
    const QString &ownCaption() const { return m_caption; }
    int width() const { return m_width; }
    void setWidth(int width);
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    // The alignment given, else right for numbers and centred for check columns, else left.
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment a);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool disableEditor() const { return m_disableEditor; }
    void setDisableEditor(bool on) { m_disableEditor = on; }
    // A button column whose text cannot be typed (only its button acts).
    bool hideEditCursor() const { return m_hideEditCursor; }
    void setHideEditCursor(bool on) { m_hideEditCursor = on; }
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);
    // Whether the cell can be edited as far as the column and its field are concerned.
    bool canEdit() const;

    // A plain column of a Boolean field whose kind was never set is a check column: its values are
    // shown as check boxes, not as "True"/"False".
    Kind kind() const;
    void setKind(Kind kind);
    const QString &valueChecked() const { return m_valueChecked; }
    void setValueChecked(const QString &v) { m_valueChecked = v; }
    const QString &valueUnchecked() const { return m_valueUnchecked; }
    void setValueUnchecked(const QString &v) { m_valueUnchecked = v; }
    // Image columns: value i of ImageValues shows image ImageIndexes[i] and, with ShowDescription,
    // the text ImageDescriptions[i].
    const QVariantList &imageValues() const { return m_imageValues; }
    void setImageItems(const QVariantList &values, const QList<int> &imageIndexes, const QStringList &descriptions = {});
    const QList<int> &imageIndexes() const { return m_imageIndexes; }
    const QStringList &imageDescriptions() const { return m_imageDescriptions; }
    bool showDescription() const { return m_showDescription; }
    void setShowDescription(bool on) { m_showDescription = on; }

    SortOrder sorted() const { return m_sorted; }
    // Sorts the control by this column alone (or by no column for None).
    void setSorted(SortOrder order);
    // Grouping level of the column, -1 when the control is not grouped by it.
    int groupIndex() const { return m_groupIndex; }
    void setGroupIndex(int index);

    SummaryKind summaryFooterType() const { return m_footerType; }
    void setSummaryFooterType(SummaryKind kind);
    const QString &summaryFooterFormat() const { return m_footerFormat; }
    void setSummaryFooterFormat(const QString &format);
    // The field summed (empty: the column's own field).
    const QString &summaryFooterField() const { return m_footerField; }
    void setSummaryFooterField(const QString &name);

    // ---- cell presentation, for the controls' models
    // Text of a value in this column: the display format when one is set, else the value's own text.
    QString formatValue(const QVariant &value) const;
    // The check state a value shows in a check column.
    Qt::CheckState checkStateOf(const QVariant &value) const;
    // The value that a check state stores.
    QVariant valueOfCheckState(Qt::CheckState state) const;
    // The image index a value shows in an image column, -1 for none.
    int imageIndexOf(const QVariant &value) const;
    // The description of a value in an image column.
    QString imageDescriptionOf(const QVariant &value) const;

    // The rows of a lookup column's lookup data set, in its order: the result text and the values of the
    // lookup key fields (the values that choosing the row writes into the key fields).
    struct LookupEntry {
        QString text;
        QVariantList keys;
    };
    QList<LookupEntry> lookupEntries() const;
    // Writes the key values of a lookup entry into the key fields of the record being edited.
    void setLookupKeys(const QVariantList &keys) const;

    // Called by data-aware controls when their data set opens or its fields change.
    void bindField(data::Field *field);

    // ---- an in-place editor of the column's own (columns of other classes override these)
    // The grid's delegate asks the column first: nullptr means the usual editor of the column's kind.
    virtual QWidget *createInplaceEditor(QWidget *parent) const;
    // Hands the column's settings to its editor; called each time the grid prepares the editor.
    virtual void prepareInplaceEditor(QWidget *editor) const;
    // Shows the cell's value in the editor, and writes the editor's value into the cell.
    virtual void setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const;
    virtual void setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const;
    // Paints a cell itself instead of the grid (option.rect is the cell, the option filled for it); false
    // leaves the cell to the grid. Asked only of columns that paintsCells().
    virtual bool paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &cell) const;
    bool paintsCells() const { return m_paintsCells; }

protected:
    // Columns that paint their cells themselves say so once, in their constructor.
    void setPaintsCells(bool on) { m_paintsCells = on; }

private:
    friend class TreeListControl;
    bool m_paintsCells = false;
    void changed(int what);

    TreeListControl *m_control;
    QString m_fieldName;
    QPointer<data::Field> m_field;
    QString m_caption;
    int m_width = 100;
    bool m_visible = true;
    Qt::Alignment m_alignment;
    bool m_alignmentSet = false;
    bool m_readOnly = false;
    bool m_disableEditor = false;
    bool m_hideEditCursor = false;
    QString m_displayFormat;
    Kind m_kind = Kind::Text;
    bool m_kindSet = false;
    QString m_valueChecked = QStringLiteral("True");
    QString m_valueUnchecked = QStringLiteral("False");
    QVariantList m_imageValues;
    QList<int> m_imageIndexes;
    QStringList m_imageDescriptions;
    bool m_showDescription = false;
    SortOrder m_sorted = SortOrder::None;
    int m_sortIndex = -1; // position among the sorted columns
    int m_groupIndex = -1;
    SummaryKind m_footerType = SummaryKind::None;
    QString m_footerFormat;
    QString m_footerField;
};

} // namespace qv::grid
