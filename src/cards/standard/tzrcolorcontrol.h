#pragma once

#include "cards/framework/tzrattributecontrol.h"

class QComboBox;

// A colour picked from a list of the platform's colour names: the standard and extended colours, the
// system colours, "None" and a custom colour chosen on the colour dialog. The value is the colour's
// name (ColorToString) or, with SaveHtmlValue, its HTML form "#rrggbb"; None is Null. A loaded text
// is read as a colour name or number, failing that as an HTML colour, failing that as None.
class TZRColorControl : public TZRAttributeControl {
    Q_OBJECT
    Q_PROPERTY(bool SaveHtmlValue READ SaveHtmlValue WRITE SetSaveHtmlValue)

public:
    Q_INVOKABLE explicit TZRColorControl(qv::Component *owner);
    ~TZRColorControl() override;

    TControlClass GetControlClass() const override;
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool CanStretch() const override;

    QComboBox *ColorBox() const;
    // The colour selected now (clNone for None) and selecting one (a colour not in the list becomes
    // the custom entry).
    int Selected() const;
    void SetSelected(int Color);

    bool SaveHtmlValue() const { return m_saveHtmlValue; }
    void SetSaveHtmlValue(bool Value) { m_saveHtmlValue = Value; }

protected:
    void CreateControl() override;

private:
    void fillColorBox();
    void pickCustomColor();

    bool m_saveHtmlValue = false;
    bool m_modified = false;
    bool m_filling = false;
};

// "#rrggbb" of a colour (system colours resolved; clWindowText counts as black); empty for clNone.
QString ColorToHtml(int Color);
// The colour of an HTML text: one of the 16 keywords (any case), else "#rrggbb" or "rrggbb"; black for
// anything else.
int HtmlToColor(const QString &Text);
// The same, false for a text that is neither a keyword nor a hexadecimal number.
bool HtmlToColor(const QString &Text, int *Color);
