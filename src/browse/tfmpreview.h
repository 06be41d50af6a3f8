#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QAction;
class QToolBar;

namespace qv::data {
class DataSource;
class StoredProc;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
}

// "Просмотр объекта": the addresses of the generated pages that show an instance; "Просмотр" opens the
// current one in the desktop's browser. Only absolute http and https addresses are opened: a path, a
// "file:" address or another scheme read from the database is refused with a message.
class TfmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfmPreview(QWidget *parent = nullptr);
    ~TfmPreview() override;

    qv::data::StoredProc *spPreview;
    qv::data::DataSource *dsPreview;
    qv::grid::DBGrid *dxDBGrid1;
    QToolBar *ToolBar;
    QAction *iPreview;

    void spPreviewAfterScroll();
    void iPreviewClick();

    // Opens an address in the desktop's browser (QDesktopServices by default; tests put in another).
    static std::function<bool(const QUrl &)> OpenUrl;
    // The address to open, or an invalid one when the text is no absolute http or https address.
    static QUrl WebAddress(const QString &Text);
};

// The modal page preview of an instance.
void ShowInstancePreviewDialog(int IdInstance);
