#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

#include <functional>

// "Сохранить как...": writes the focused (or bound) grid or tree list to a file chosen in the save dialog
// "Сохранить как". A data grid offers four formats (workbook, XML, HTML, text), any other tree list only
// text. SaveAll writes every record, otherwise the selected ones (the focused one when none is
// selected). The file name follows the chosen format (FinalFileName); when that changes the confirmed
// name onto another existing file, the user is asked first.
class TdxDBGridSave : public TdxDBControlAction {
    Q_OBJECT
    Q_PROPERTY(bool SaveAll READ SaveAll WRITE setSaveAll)

public:
    // The formats in the order of the grid's filter (1-based, as the dialog reports them).
    enum TSaveFormat { sfWorkbook = 1, sfXml, sfHtml, sfText };

    explicit TdxDBGridSave(QObject *parent = nullptr);

    bool SaveAll() const { return m_saveAll; }
    void setSaveAll(bool on) { m_saveAll = on; }

    static QString GridFilter();
    static QString TreeListFilter();
    // The name written for a name confirmed under a filter: a workbook always gets ".XLSX" in place of
    // its extension; XML, HTML and text keep a typed extension, else get ".XML", ".HTM", ".TXT"; a tree
    // list that is no data grid always gets ".TXT" in place of its extension.
    static QString FinalFileName(bool dataGrid, int filterIndex, const QString &typed);
    // Writes the control's visible columns and its records (every one, or the selected ones) in a format.
    static void SaveControl(qv::grid::TreeListControl *control, const QString &fileName, TSaveFormat format,
                            bool saveAll);

    // The save dialog: title, filter ("Description|*.ext|..."), the chosen name and the chosen filter
    // (1-based); true when confirmed. Tests replace it; returns the previous function.
    using SaveDialogFunction =
        std::function<bool(const QString &title, const QString &filter, QString &fileName, int &filterIndex)>;
    static SaveDialogFunction SetSaveDialogFunction(SaveDialogFunction function);

protected:
    void ExecuteControl(qv::grid::TreeListControl *control) override;

private:
    bool m_saveAll = true;
};
