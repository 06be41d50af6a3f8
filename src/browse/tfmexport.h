#pragma once

#include "shell/main/tfmmdiowner.h"

#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TfrmSelectInstance;
class TInstanceExport;

// "Экспорт данных": the user picks instances in the selection frame and a folder, and the export
// (TInstanceExport) writes them there, with the status group showing the instance being written, the
// share of the choice done and the bytes of the binary value being downloaded, and "Прервать" asking
// to stop. The folder is remembered after a complete run.
class TfmExport : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmExport(QWidget *parent = nullptr);
    ~TfmExport() override;

    // The registry key and value of the remembered folder (section "Options").
    static QString OptionsKey();

    QLineEdit *edDir;
    QToolButton *edDirButton;
    QPushButton *bStart;
    TfrmSelectInstance *SelTree;
    QGroupBox *pStatus;
    QLabel *lbStatus;
    QLabel *lbInst;
    QProgressBar *pBar;
    QProgressBar *pbBin;
    QPushButton *bStop;

    // The folder dialog; replaced in tests.
    std::function<QString(const QString &Caption, const QString &Start)> ChooseFolder;
    // Called on the export object before it runs (tests put in their answers and watch it).
    std::function<void(TInstanceExport &)> OnExportCreated;

    // True while an export runs.
    bool Running() const { return m_export != nullptr; }
    TInstanceExport *CurrentExport() const { return m_export; }

    void edDirButtonClick();
    // Raises "Не указан каталог для экспортируемых данных" for an empty folder, else runs the export.
    void bStartClick();
    void bStopClick();
    void StartExport();

protected:
    // The window stays open while an export runs; closing it asks to stop instead.
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();

    TInstanceExport *m_export = nullptr;
};
