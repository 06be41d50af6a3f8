#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

#include <QFlags>

#include <functional>
#include <memory>

class QDialog;
class TfmRecDlg;

namespace qv::grid {
class DBTreeListControl;
}

// Whether the record card's editors are read-only: always, never, as the control allows editing, or as
// the control's data set can be modified.
enum class TdxRecReadOnly { roTrue, roFalse, roControl, roDataSet };

// The toolbar buttons of the record card.
enum class TdxRecButton : unsigned {
    rbFirst = 1u << 0,
    rbPrev = 1u << 1,
    rbNext = 1u << 2,
    rbLast = 1u << 3,
    rbInsert = 1u << 4,
    rbDelete = 1u << 5,
    rbEdit = 1u << 6,
    rbPost = 1u << 7,
    rbCancel = 1u << 8,
    rbRefresh = 1u << 9,
};
Q_DECLARE_FLAGS(TdxRecButtons, TdxRecButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TdxRecButtons)

// OnAddColumn: AColumn is the column's index in the control; clearing Allow leaves it out.
using TdxRVColumnEvent = std::function<void(QObject *sender, qv::grid::DBTreeListControl *control, int column, bool &allow)>;
// AfterCreateForm: called after the card is built, before it is shown.
using TdxRVFormEvent = std::function<void(QObject *sender, qv::grid::DBTreeListControl *control, QDialog *form)>;

// Shows the current row of a data-aware grid or tree list as the record card TfmRecDlg: one caption and
// one editor per column, stacked, bound to the control's own data source.
class TdxRecordViewAction : public TdxDBControlAction {
    Q_OBJECT
    Q_PROPERTY(bool ChangeColor READ ChangeColor WRITE setChangeColor)
    Q_PROPERTY(bool VisbleColumns READ VisbleColumns WRITE setVisbleColumns)
    Q_PROPERTY(QString CardCaption READ CardCaption WRITE setCardCaption)
    Q_PROPERTY(int MaxWidth READ MaxWidth WRITE setMaxWidth)
    Q_PROPERTY(int MaxHeight READ MaxHeight WRITE setMaxHeight)

public:
    static constexpr TdxRecButtons AllRecButtons = TdxRecButtons::fromInt(0x3FF);

    explicit TdxRecordViewAction(QObject *parent = nullptr);
    ~TdxRecordViewAction() override;

    bool ChangeColor() const { return m_changeColor; }
    void setChangeColor(bool on) { m_changeColor = on; }
    TdxRecReadOnly ReadOnly() const { return m_readOnly; }
    void setReadOnly(TdxRecReadOnly mode) { m_readOnly = mode; }
    bool VisbleColumns() const { return m_visibleColumns; }
    void setVisbleColumns(bool on) { m_visibleColumns = on; }
    TdxRecButtons RecButtons() const { return m_buttons; }
    void setRecButtons(TdxRecButtons buttons) { m_buttons = buttons; }
    const QString &CardCaption() const { return m_caption; }
    void setCardCaption(const QString &caption) { m_caption = caption; }
    int MaxWidth() const { return m_maxWidth; }
    void setMaxWidth(int w) { m_maxWidth = w; }
    int MaxHeight() const { return m_maxHeight; }
    void setMaxHeight(int h) { m_maxHeight = h; }

    TdxRVColumnEvent OnAddColumn;
    TdxRVFormEvent AfterCreateForm;

    // Whether a card is read-only in a mode, for a control that does or does not allow editing and a data
    // set that can or cannot be modified.
    static bool CardReadOnly(TdxRecReadOnly mode, bool controlEditing, bool dataSetModifiable);

    // Builds the card of the control's current record, laid out and placed within the screen's work area,
    // not yet shown.
    std::unique_ptr<TfmRecDlg> CreateRecordCard(qv::grid::DBTreeListControl *control);
    // Builds the card, calls AfterCreateForm and shows it modally; returns the dialog's result.
    int ShowRecordCard(qv::grid::DBTreeListControl *control);

    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;

private:
    bool m_changeColor = false;
    TdxRecReadOnly m_readOnly = TdxRecReadOnly::roControl;
    bool m_visibleColumns = true;
    TdxRecButtons m_buttons = AllRecButtons;
    QString m_caption;
    int m_maxWidth = 0;
    int m_maxHeight = 0;
};
