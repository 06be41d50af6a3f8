#pragma once

// Stored Flash movies and documents of outside programs on the card.
//
// There is no Flash player on this platform: TQELFlashControl keeps the movie as a file, shows a
// notice with the movie's size in place of the player and offers loading and saving; its playback
// actions are there, disabled. TZROLEControl keeps a document (a text, binary or string attribute)
// in a working file of its own, shows its kind and size, and on a double click opens it in the
// desktop's program for its type; each save of that program is read back as a change.
//
// Both keep their files in the program's private folder (mode 0700), created exclusively; a document
// is never executable, and only documents of the allowed kinds are handed to the desktop.

#include "cards/framework/tzrbinarycontrol.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QProgressBar;
class QTimer;
class QToolBar;

class TQELFlashControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    Q_INVOKABLE explicit TQELFlashControl(QWidget *parent = nullptr);
    ~TQELFlashControl() override;

    static QString FileFilter();

    // The movie file; empty while no movie is loaded.
    QString FileName() const { return m_movie; }
    // An existing file becomes the movie, anything else leaves none (errors are swallowed).
    void SetFileName(const QString &Value);
    // Hides the load action.
    bool ReadOnly() const;
    void SetReadOnly(bool Value);

    // The user chose a file to load (the frame takes it itself when unassigned).
    std::function<void(TQELFlashControl *Sender, const QString &FileName)> OnLoadFile;
    std::function<void()> OnDblClick;
    // The file dialogs, replaceable (tests).
    std::function<QString(const QString &Title, const QString &Filter)> PromptOpenFile;
    std::function<QString(const QString &Title, const QString &Filter)> PromptSaveFile;

    void LoadFile();
    void SaveFileAs();
    // Copies the movie to the path (an existing file is replaced).
    void SaveMovieTo(const QString &Path);

    QAction *Action(const QString &Name) const;
    QToolBar *ToolBar() const { return m_toolBar; }
    QLabel *Notice() const { return m_notice; }
    QLabel *SizeLabel() const { return m_size; }
    QProgressBar *Progress() const { return m_progress; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
    QAction *makeAction(const QString &Name, const QString &Caption, const QString &Hint, const QKeySequence &Shortcut);
    void updateState();

    QToolBar *m_toolBar = nullptr;
    QLabel *m_notice = nullptr;
    QLabel *m_size = nullptr;
    QProgressBar *m_progress = nullptr;
    QString m_movie;
};

// The card control of a binary attribute holding a Flash movie. The movie is kept in a file
// "zrflash" + N of the program's private folder (the first free N from 1) while it is loaded.
class TZRFlashControl : public TZRBinaryControl {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TZRFlashControl(qv::Component *owner);
    ~TZRFlashControl() override;

    TControlClass GetControlClass() const override;
    TQELFlashControl *Frame() const;

    // A new empty file "zrflash" + N in the folder, N the first number from 1 whose file does not
    // exist; created exclusively and readable by the user only.
    static QString NewMovieFile(const QString &Folder);
    // The program's private folder of working files.
    static QString WorkFolder();

    QString LastFileName() const { return m_lastFileName; }
    QString MovieFile() const;
    // Lets the movie go: the frame forgets it, the size goes to 0 and the file is deleted.
    void ReleaseMovie();
    // The user's file: copied to a new movie file and played; the control is then modified.
    void LoadUserFile(const QString &Path);

    QString GetStringValue() const override;
    void SetStringValue(const QString &Text) override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    QIODevice *CreateDataStream() override;
    // The script's FILESIZE: the movie file's size when there is one, else the data size.
    qint64 ScriptFileSize() const;
    void ImportCompileTimeClass(qv::ps::ScriptHost &Host) override;

protected:
    void Initialize() override;
    void CreateControl() override;
    QStringList ChangePropsLines() const override;

private:
    QString writeMovie(const QByteArray &Bytes);

    bool m_modified = false;
    QString m_lastFileName;
};

// The card control of a document of an outside program. On text and string attributes the value is
// the document's bytes read as code page 1251 text; on binary attributes the card's binary protocol
// applies (announced size, OnLoadData, upload stream).
class TZROLEControl : public TZRBinaryControl {
    Q_OBJECT
    Q_PROPERTY(QString Ext READ Ext WRITE SetExt)

public:
    Q_INVOKABLE explicit TZROLEControl(qv::Component *owner);
    ~TZROLEControl() override;

    TControlClass GetControlClass() const override;
    QLabel *View() const;

    QString Ext() const { return m_ext; }
    void SetExt(const QString &Value);
    // The kinds of document handed to the desktop: plain text, RTF, office documents, PDF, pictures.
    static bool IsAllowedExt(const QString &Ext);

    // The control's own working file ("ZR_" + alias + a number of its own + Ext), made on first use.
    QString WorkingFile() const { return m_workingFile; }
    bool HasDocument() const { return m_hasDocument; }
    // The caption shown with the document: the caption and the application's title in brackets.
    QString ContainerCaption() const { return m_containerCaption; }

    bool IsNull() const override;
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    void SetCaption(const QString &Value) override;
    QIODevice *CreateDataStream() override;
    qint64 GetDataSize() const override;

    // What a double click does: opens the document in the desktop's program (unless read-only).
    void OpenDocument();
    // The watch of the working file: a file the outside program saved is read back as a change.
    void CheckWorkingFile();
    QTimer *WatchTimer() const { return m_timer; }

protected:
    void Initialize() override;
    void CreateControl() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    bool isBinary() const;
    void ensureWorkingFile();
    void writeDocument(const QByteArray &Bytes);
    QByteArray readDocument() const;
    void deleteDocument();
    void updateView();

    QString m_ext;
    QString m_workingFile;
    QString m_containerCaption;
    bool m_hasDocument = false;
    bool m_modified = false;
    bool m_readOnly = false;
    qint64 m_fileAge = -1;
    QTimer *m_timer = nullptr;
};

// Registers the Flash and document controls.
void RegisterExternalControls();
