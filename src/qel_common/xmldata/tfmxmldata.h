#pragma once

#include <QByteArray>
#include <QDialog>

class QPushButton;
class QTabWidget;
class QToolBar;
class TQELXMLSynEdit;

namespace qv::data {
class DataSource;
class XmlRowsetDataSet;
}
namespace qv::grid {
class DBGrid;
}

// The XML data window "Данные": page "XML" edits the text, page "Данные" shows it as a read-only table
// when it is a rowset saved in the ADO XML persistence format. Opened through EditXmlData.
//
// Modified: the text was changed in the editor. Stale: the table does not show the current text; it is
// read again (from the text in memory) when the user leaves the XML page while Stale. A text that is no
// rowset leaves the table empty, shows the error and stays Stale, so the next change of page tries again.
class TfmXMLData : public QDialog {
    Q_OBJECT

public:
    explicit TfmXMLData(QWidget *parent = nullptr);
    ~TfmXMLData() override;

    // Shows the bytes, decoded as UTF-8 or as Windows-1251; clears Modified and sets Stale.
    void SetXml(const QByteArray &xml, bool utf8);
    // The editor's text encoded the same way.
    QByteArray GetXml() const;
    bool Modified() const { return m_modified; }
    bool Stale() const { return m_stale; }
    bool Utf8() const { return m_utf8; }
    // Reads the text into the table now (what leaving the XML page does while Stale); a failure is shown
    // in the error box.
    void LoadData();

    // Refuses OK while the changed text holds characters that Windows-1251 cannot hold (8-bit text only).
    void accept() override;

    QTabWidget *PageControl;
    QWidget *tsXML;
    QWidget *tsData;
    TQELXMLSynEdit *XMLEdit;
    QToolBar *DataToolBar;
    qv::grid::DBGrid *Grid;
    qv::data::XmlRowsetDataSet *spData;
    qv::data::DataSource *dsData;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void PageChanged(int index);

    bool m_modified = false;
    bool m_stale = true;
    bool m_utf8 = false;
    bool m_settingText = false;
    int m_page = 0;
};

// Shows xml (8-bit text: UTF-8 when utf8, else Windows-1251) in TfmXMLData for reading or, unless
// readOnly, editing. A non-empty caption replaces "Данные". Returns true exactly when the window was
// closed with OK; xml changes only when it was closed with OK after an edit (and readOnly is false),
// encoded back the way it was decoded.
bool EditXmlData(QByteArray &xml, const QString &caption, bool readOnly, bool utf8);
