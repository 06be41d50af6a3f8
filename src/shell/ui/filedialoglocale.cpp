#include "shell/ui/filedialoglocale.h"

#include "shell/ui/filedialogshown.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace {

// The file system model's columns as the dialog shows them: size (1) and date of change (3) written in
// the default locale, everything else as the model gives it.
class TFileDialogLocaleModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && (index.column() == 1 || index.column() == 3)) {
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (index.column() == 3)
                    return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
                if (!files->isDir(source))
                    return QLocale().formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// A dialog the platform draws itself takes no model: setProxyModel leaves it alone.
void useDefaultLocale(QFileDialog *dialog)
{
    if (dialog->proxyModel())
        return;
    dialog->setProxyModel(new TFileDialogLocaleModel(dialog));
    // The date column was sized for the system's shorter dates.
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QString sample = QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58)), QLocale::ShortFormat);
        const int width = details->fontMetrics().horizontalAdvance(sample) + 24;
        if (details->header()->sectionSize(3) < width)
            details->header()->resizeSection(3, width);
    }
}

} // namespace

void InstallFileDialogLocale()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    OnEveryFileDialogShown(useDefaultLocale);
}
