#pragma once

#include <QString>
#include <QTreeView>

namespace qv::grid {

class FooterBar;
class TreeListControl;

// The view inside a grid or tree list. It paints the rows that are not plain records through its control
// (group rows, group footers), adds grid lines, preview text and the indicator to the records, keeps the
// footer under the rows, and does the incremental search of the focused column.
class TreeListView : public QTreeView {
    Q_OBJECT

public:
    explicit TreeListView(TreeListControl *control);
    ~TreeListView() override;

    TreeListControl *control() const { return m_control; }
    FooterBar *footerBar() const { return m_footer; }
    // Height of the preview part of a record row (0 when the preview is off).
    int previewHeight(const QModelIndex &index) const;
    int baseRowHeight() const;
    void setIndicatorShown(bool on);
    bool indicatorShown() const { return m_indicatorShown; }
    void setFooterShown(bool on);

    // The text typed so far by the incremental search.
    const QString &searchText() const { return m_searchText; }
    void clearSearchText() { m_searchText.clear(); }
    // Looks for the next (or previous) data node at or after the focused one whose text in the focused
    // column begins with the text; focuses it. False when there is none. A search that includes the
    // focused node goes on from the top of the list; in a row-select list the other visible columns are
    // searched after the focused one, and the column that holds the text becomes the focused one.
    bool incrementalSearch(const QString &text, bool forward, bool includeCurrent);

    // Opens the editor of the focused cell when it can be edited.
    bool openEditor();
    void updateFooter();
    bool isEditing() const { return state() == EditingState; }
    // Writes the text of the open editor of the current cell into its cell and closes the editor, as
    // Return does; nothing when no editor is open there.
    void postEditor();
    void doItemsLayout() override;

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

public:
    // Typing does not jump to items by Qt's own search: the incremental search is the control's.
    void keyboardSearch(const QString &search) override { Q_UNUSED(search); }


private:
    class IndicatorBar;
    friend class IndicatorBar;
    void drawGridLines(QPainter *painter, const QRect &rowRect) const;

    TreeListControl *m_control;
    FooterBar *m_footer;
    IndicatorBar *m_indicator;
    bool m_indicatorShown = false;
    bool m_footerShown = false;
    QString m_searchText;
    bool m_searching = false;
    bool m_inGeometry = false;
    bool m_postingEditor = false;
};

} // namespace qv::grid
