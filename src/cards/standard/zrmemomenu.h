#pragma once

#include <QObject>
#include <QString>

class QMenu;
class QPlainTextEdit;

// The popup menu of the memo controls, by Tag: 0 "&Открыть..." Ctrl+O, 1 "&Сохранить как..." Ctrl+S,
// 2 "Отменить" Ctrl+Z, 3 "Вырезать" Ctrl+X, 4 "Копировать" Ctrl+C, 5 "Вставить" Ctrl+V, 6 "Выделить
// все" Ctrl+A, with separators after 1, 2 and 5. Each item is enabled when the menu pops up
// (UpdateItems). Opening replaces the editor's text with a file's, saving writes the text to a file.
class TZRMemoMenu : public QObject {
public:
    // PasteNeedsClipboard: paste only when the clipboard holds text (else whenever editable).
    TZRMemoMenu(QPlainTextEdit *Editor, bool PasteNeedsClipboard);
    ~TZRMemoMenu() override;

    QMenu *Menu() const { return m_menu; }
    // Enables every item by its Tag for the editor's state now.
    void UpdateItems();
    // What an item of the Tag does.
    void ItemClick(int Tag);
    // Loads the file (UTF-8 when it reads as such, else code page 1251) into the editor as a change;
    // writes the text to the file (UTF-8, CR LF line breaks). Raise qv::Exception on file errors.
    void LoadFromFile(const QString &Path);
    void SaveToFile(const QString &Path);

private:
    // ItemClick with a file error shown in the error box (a menu click has no caller to take it).
    void SafeItemClick(int Tag);

    QPlainTextEdit *m_editor;
    QMenu *m_menu;
    bool m_pasteNeedsClipboard;
};
