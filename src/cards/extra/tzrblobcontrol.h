#pragma once

#include "cards/framework/tzrbinarycontrol.h"

#include <QPointer>

class QMenu;
class QTimer;
class TQELButtonEdit;

// A binary value kept as a file: buttons and a popup menu save it to a file, delete it, open it for
// viewing (with the desktop's application, or one the user chooses) and load a file as the new value.
// A value opened for viewing is written to a private folder of the program and watched once a second
// while the card is editable; when the viewer changes it, the user is asked whether to take it over.
// A loaded file is what the card uploads (CreateDataStream). FileNameControl, a sibling holding the
// value's file name, gives the viewed file its name and the display its file type.
class TZRBlobControl : public TZRBinaryControl {
    Q_OBJECT
    Q_PROPERTY(TZRAttributeControl *FileNameControl READ FileNameControl WRITE SetFileNameControl)
    Q_PROPERTY(TZRBlobButtons Buttons READ Buttons WRITE SetButtons)

public:
    enum TZRBlobButton : int { bbSave = 0x1, bbDelete = 0x2, bbOpen = 0x4, bbOpenWith = 0x8, bbLoad = 0x10 };
    Q_DECLARE_FLAGS(TZRBlobButtons, TZRBlobButton)
    Q_FLAG(TZRBlobButtons)
    // The buttons and the menu's Tags.
    enum TZRBlobAction : int { baSave = 0, baDelete = 1, baOpen = 2, baOpenWith = 3, baLoad = 4 };

    Q_INVOKABLE explicit TZRBlobControl(qv::Component *owner);
    ~TZRBlobControl() override;

    TControlClass GetControlClass() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool CanStretch() const override;
    // The loaded file's path; setting a path loads that file when it exists, else clears both.
    QString GetStringValue() const override;
    void SetStringValue(const QString &Text) override;
    QIODevice *CreateDataStream() override;
    void ControlChanged(TZRBaseControl *Sender) override;

    TQELButtonEdit *Edit() const;
    TZRAttributeControl *FileNameControl() const { return m_fileNameControl; }
    void SetFileNameControl(TZRAttributeControl *Value);
    TZRBlobButtons Buttons() const { return m_buttons; }
    void SetButtons(TZRBlobButtons Value);

    // What a button, a menu item or a double click does (baSave...baLoad).
    void ExecuteButton(int Action);
    // Writes the value to Path: the loaded file is copied; a stored value is downloaded through
    // OnLoadData into a temporary file beside Path that replaces Path only when the download ends.
    // Raises ECardError when there is no load handler or the file cannot be written.
    void SaveToFile(const QString &Path);
    void LoadFromFile(const QString &Path);
    void DeleteViewFile();
    // The timer's check of the viewed file.
    void CheckViewFile();
    void UpdateDisplay();
    // Writes the value for viewing and opens it, through the chooser when asked.
    void ViewFile(bool OpenWith);

    bool CanDelete() const;
    bool CanOpen() const;
    bool HasValue() const { return DataSize() > 0; }
    QString LoadedFileName() const { return m_loadedFileName; }
    QString ViewFileName() const { return m_viewFileName; }
    qint64 ViewFileAge() const { return m_viewFileAge; }
    QTimer *WatchTimer() const { return m_timer; }
    QMenu *PopupMenu() const { return m_menu; }
    // The script's FILESIZE: the loaded file's size when it exists, else DataSize.
    qint64 ScriptFileSize() const;
    // Scripts see FILENAME (the loaded file) and FILESIZE besides the binary control's members.
    void ImportCompileTimeClass(qv::ps::ScriptHost &Host) override;

    // The folder (made once, readable by the user only) where values are written for viewing, and
    // the file name a stored name gives there: its last part only, never a folder or "..", shortened to
    // what the file system takes (its extension kept).
    static QString ViewFolder();
    static QString SafeViewFileName(const QString &StoredName);
    // The file's modification time in milliseconds; -1 when there is no such file.
    static qint64 FileAge(const QString &Path);

protected:
    void CreateControl() override;
    QStringList ChangePropsLines() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateMenuItems();
    void runAction(int Action);

    QPointer<TZRAttributeControl> m_fileNameControl;
    TZRBlobButtons m_buttons = TZRBlobButtons(bbSave | bbDelete | bbOpen | bbOpenWith | bbLoad);
    QString m_loadedFileName;
    QString m_viewFileName;
    qint64 m_viewFileAge = -1;
    bool m_modified = false;
    bool m_readOnly = false;
    QTimer *m_timer = nullptr;
    QMenu *m_menu = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TZRBlobControl::TZRBlobButtons)
