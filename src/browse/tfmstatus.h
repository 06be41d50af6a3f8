#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QColor;
class QDateTime;
class QVariant;
class QDateEdit;
class QLabel;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QTimeEdit;
class QTimer;
class QToolButton;
class QGroupBox;

namespace qv::data {
class Connection;
class DataSource;
class Query;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
class TreeList;
} // namespace qv::grid

// The monitor of the page generator's services ("Статус"): the newest messages of the service log kept
// current by polling, counts of instances, generated files and replicated files per state, and the
// message archive of a period as HTML that can be copied and saved. It reads views on the main
// connection and writes nothing to the database. The services window owns it and docks it; floating
// it is a tool window over the main window, and closing it only hides it (polling goes on).
class TfmStatus : public QWidget {
    Q_OBJECT

public:
    // The registry key of the monitor's settings (sections "Status" and "MsgArchive").
    static QString RegistryKey();

    explicit TfmStatus(qv::data::Connection &connection, QWidget *parent = nullptr);
    ~TfmStatus() override;

    // Settings: index 0 the polling interval in seconds, 1 the number of messages a poll fetches.
    void LoadSetting(int Index);
    void ApplySetting(int Index, int Value);
    int GetSetting(int Index) const;
    void EditSetting(int Index);
    void EndEditSetting(QSpinBox *Edit, bool Accept);
    void FillStatistics();

    // Handlers.
    void Timer2Timer();
    void BtnPauseClick();
    void BitBtn1Click() { FillStatistics(); }
    void StatTreeChangeNode();
    // Puts the selected rows of StatTree on the clipboard (cells separated by tabs, one row a line).
    void CopyStatSelection();
    void cbErrorClick();
    void BtnRefreshClick();
    void arcCopyClick();
    void arcSaveClick();
    // Writes the archive lines to a file, one line per entry (UTF-8); a failure is raised.
    bool SaveArchive(const QString &FileName);

    // The archive line of one message: "dd.mm.yy hh:nn:ss.zzz (NNN): message<br>", the message escaped
    // for HTML except the services' own "<B>" and "</B>" (an unclosed "<B>" is closed at the line's end).
    static QString ArchiveLine(const QDateTime &When, const QVariant &ErrorCode, const QString &Message);
    // How a message of the log is drawn: bold for "<B>", blue for "_AR" or "_SR", green for "_AG"
    // (green wins). Returns whether a colour was chosen.
    static bool MessageStyle(const QString &Text, bool &Bold, QColor &Colour);

    // Components (named as the window's designer names them).
    QTabWidget *PageControl1;
    QToolButton *BtnPause;
    QLabel *lbTime;
    QLabel *lbMax;
    QSpinBox *SpinEdit1;
    QSpinBox *SpinEdit3;
    qv::grid::DBGrid *dxDBGrid1;
    QToolButton *BitBtn1;
    QGroupBox *GroupBox1;
    qv::grid::TreeList *StatTree;
    QSplitter *Splitter2;
    qv::grid::DBGrid *DetGrid;
    QGroupBox *GroupBox2;
    qv::grid::TreeList *SiteTree;
    QDateEdit *bDate;
    QTimeEdit *bTime;
    QDateEdit *eDate;
    QTimeEdit *eTime;
    QCheckBox *cbError;
    QLabel *lbError;
    // The code of the error filter (the edit and its up-down in one control, 0 to 255).
    QSpinBox *upError;
    QToolButton *BtnRefresh;
    QToolButton *arcCopy;
    QToolButton *arcSave;
    QTextBrowser *ArcMsg;
    QTimer *Timer2;

    qv::data::Query *spMessages;
    qv::data::Query *spObject;
    qv::data::Query *spFile;
    qv::data::Query *spSite;
    qv::data::Query *spDet;
    qv::data::Query *spArc;

    int MessageLimit = 0;
    QStringList ArchiveLines;

    // Asked by arcSaveClick for the file to save to (empty: cancelled); the default runs the save
    // dialog.
    std::function<QString()> ChooseSaveFile;
    // Told when the window is closed (it is hidden, not destroyed).
    std::function<void(TfmStatus *)> OnClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QSpinBox *settingEdit(int Index) const;
    QLabel *settingLabel(int Index) const;
    QString runSaveDialog();

    qv::data::Connection &m_connection;
    qv::data::DataSource *m_dsMessages;
    qv::data::DataSource *m_dsDet;
    QWidget *m_statPage;
    bool m_ending = false;
};
