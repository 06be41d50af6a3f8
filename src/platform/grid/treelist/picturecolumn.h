#pragma once

#include "platform/grid/treelist/gridcolumn.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QMenu;

namespace qv::grid {

class DBTreeListControl;

// A column whose field holds a picture file's bytes (any format QImage reads). Its cells draw the
// picture, shrunk to fit where it is larger than the cell; rows are at least MinRowHeight high and grow
// to fit their pictures when the control's RowAutoHeight option is on. The pop-up bar of the column
// (its in-place editor's button, or popupMenu) offers cut, copy, paste, delete, load, save and the
// column's own custom buttons; they act on the control's current record, which they put into edit.
class PictureColumn : public GridColumn {
    Q_OBJECT

public:
    explicit PictureColumn(TreeListControl *control);

    int minRowHeight() const { return m_minRowHeight; }
    void setMinRowHeight(int height) { m_minRowHeight = height; }
    // File-dialog filter of "Загрузить..." (Qt form: "Text (*.bmp)").
    const QString &loadFilter() const { return m_loadFilter; }
    void setLoadFilter(const QString &filter) { m_loadFilter = filter; }

    // A command of the column's own on the pop-up bar, after the standard ones.
    struct CustomButton {
        QString caption;
        std::function<void()> action;
    };
    void addCustomButton(const QString &caption, std::function<void()> action);
    const QList<CustomButton> &customButtons() const { return m_customButtons; }

    // The picture of a value (Null, empty or unreadable bytes give a null picture). Pictures are kept
    // decoded for the bytes most recently drawn.
    static QImage pictureOf(const QVariant &value);

    // ---- the commands of the pop-up bar, on the current record; false when there is nothing to act on
    bool copyPicture() const;
    bool cutPicture();
    // Takes the clipboard's picture, stored as a Windows bitmap file.
    bool pastePicture();
    bool deletePicture();
    // Stores a file's bytes as they are: only a regular file within the picture file limit that decodes as
    // a picture; raises qv::Exception naming the file and the reason otherwise, the value left as it was.
    bool loadPicture(const QString &fileName);
    // Writes the bytes as they are; raises qv::Exception when the file cannot be written whole.
    bool savePicture(const QString &fileName) const;

    // The pop-up bar as a menu (the caller owns it). Its commands run from the event loop once the menu
    // has closed (a command may close the cell's editor that owns the menu); its load and save show a
    // failure through the control's showError.
    QMenu *popupMenu(QWidget *parent);

    // Ask for the file to load or to save into (title, filter); empty when cancelled. Replaceable, so
    // tests can answer; the defaults show the file dialogs.
    std::function<QString(const QString &title, const QString &filter)> OnAskOpenFile;
    std::function<QString(const QString &title, const QString &filter)> OnAskSaveFile;

    QWidget *createInplaceEditor(QWidget *parent) const override;
    void setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const override;
    void setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const override;

private:
    DBTreeListControl *dbControl() const;
    // The field of the current record, put into edit; nullptr when the data set cannot be edited.
    data::Field *editableField();
    QVariant currentValue() const;

    int m_minRowHeight = 34;
    QString m_loadFilter;
    QList<CustomButton> m_customButtons;
};

} // namespace qv::grid
