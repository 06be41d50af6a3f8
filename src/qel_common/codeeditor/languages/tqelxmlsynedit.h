#pragma once

#include "qel_common/codeeditor/tqelsynedit.h"

// The XML editor: two templates (a CDATA section and a comment) and, while AutoCompleteTags is on,
// the closing tag written as soon as an opening tag is typed. AutoCompleteTags is kept in the settings.
class TQELXMLSynEdit : public TQELSynEdit {
    Q_OBJECT
    Q_PROPERTY(bool AutoCompleteTags READ GetAutoCompleteTags WRITE SetAutoCompleteTags)

public:
    Q_INVOKABLE explicit TQELXMLSynEdit(QWidget *parent = nullptr);
    ~TQELXMLSynEdit() override;

    bool GetAutoCompleteTags() const { return m_autoCompleteTags; }
    void SetAutoCompleteTags(bool on) { m_autoCompleteTags = on; }

    // Closes the tag whose ">" is just before the caret (what typing ">" does): the caret line is cut
    // after the ">", an indented inner line (where the caret goes) and the closing tag follow, then the
    // rest of the cut line. Closing tags, empty-element tags, CDATA ends, comments, declarations and
    // processing instructions are left alone. True when a tag was closed.
    bool CloseTag();

protected:
    THighlighterClass GetHighlighterClass() const override;
    void CommandProcessed(int command, QChar ch) override;
    void LoadSettings(qv::Registry &reg) override;
    void SaveSettings(qv::Registry &reg) override;

private:
    bool m_autoCompleteTags = true;
};
