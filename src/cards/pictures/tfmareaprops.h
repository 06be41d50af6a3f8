#pragma once

// The properties of one image-map area: link, explanation, keys, shape and coordinates, tab order,
// target window and the image the area links to.

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TfmRgnEdit;
namespace imagemap {
class TMapArea;
}

class TfmAreaProps : public QDialog {
    Q_OBJECT

public:
    explicit TfmAreaProps(TfmRgnEdit *Editor);

    // The editor's handler of area images (mode 0 choose, 1 open, 2 name); without one the image
    // field is disabled.
    std::function<void(TfmRgnEdit *Sender, int Mode, QString &Text, int &Id)> OnAreaImage;

    void LoadArea(const imagemap::TMapArea &Area, int Index);
    // Writes the fields to the area; true when the shape or the coordinates changed.
    bool SaveArea(imagemap::TMapArea &Area) const;

    int ImageId() const { return m_imageId; }
    void SetImageId(int Id);
    void ChooseImage();
    void OpenImage();
    void UpdateEnabled();

    QLineEdit *edHref = nullptr;
    QCheckBox *cbNoHref = nullptr;
    QLineEdit *edAlt = nullptr;
    QLineEdit *edAccessKey = nullptr;
    QLineEdit *edCoords = nullptr;
    QLineEdit *edOnBlur = nullptr;
    QLineEdit *edOnFocus = nullptr;
    QRadioButton *rbRect = nullptr;
    QRadioButton *rbCircle = nullptr;
    QRadioButton *rbPoly = nullptr;
    QSpinBox *edTabIndex = nullptr;
    QLineEdit *edTabOrder = nullptr;
    QCheckBox *cbNoTab = nullptr;
    QComboBox *cbTarget = nullptr;
    QLabel *lbImage = nullptr;
    QLineEdit *edImage = nullptr;
    QToolButton *btOpenImage = nullptr;
    QToolButton *btClearImage = nullptr;
    QToolButton *btChooseImage = nullptr;

private:
    TfmRgnEdit *m_editor;
    int m_imageId = 0;
    QString m_shape;
    QString m_coords;
};
