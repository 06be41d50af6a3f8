/*
 * Edits the attributes of one image-map area in a dialog. LoadArea copies the area's attributes
 * into the fields and remembers the shape and coordinates as loaded; SaveArea writes the fields
 * back, setting or removing each attribute, and reports whether shape or coordinates differ from
 * what was loaded. The linked image is kept as m_imageId and is named, chosen or opened through
 * the OnAreaImage callback with modes 2, 0 and 1. A positive image id takes the place of href,
 * target and nohref. UpdateEnabled runs after every change of the image id or the notab box to
 * keep the fields' enabled and visible states in step.
 */
#include "cards/pictures/tfmareaprops.h"

#include "cards/pictures/imagemaptext.h"
#include "cards/pictures/tfmrgnedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the attribute, or removes it when the text is empty.
void areaPropsSetOrRemove(imagemap::TMapArea &Area, const QString &Name, const QString &Value)
{
    // Used for every optional text attribute, so clearing a field drops the attribute instead of
    // writing it empty.
    if (Value.isEmpty())
        Area.removeAttribute(Name);
    else
        Area.setAttribute(Name, Value);
}

} // namespace

// The dialog is parented to the editor, and the editor pointer is handed back to OnAreaImage as
// the sender.
TfmAreaProps::TfmAreaProps(TfmRgnEdit *Editor) : QDialog(Editor), m_editor(Editor)
{
    setObjectName(QStringLiteral("fmAreaProps"));
    setWindowTitle(tr("Свойства области"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    edHref = new QLineEdit;
    form->addRow(tr("Ссылка (href):"), edHref);
    cbNoHref = new QCheckBox(tr("Отключить ссылку (nohref)"));
    form->addRow(QString(), cbNoHref);
    edAlt = new QLineEdit;
    form->addRow(tr("Пояснение (alt):"), edAlt);
    edAccessKey = new QLineEdit;
    form->addRow(tr("Горячая клавиша\n(accesskey):"), edAccessKey);
    edCoords = new QLineEdit;
    form->addRow(tr("Координаты\n(coords):"), edCoords);
    edOnBlur = new QLineEdit;
    form->addRow(QStringLiteral("onblur:"), edOnBlur);
    edOnFocus = new QLineEdit;
    form->addRow(QStringLiteral("onfocus:"), edOnFocus);
    auto *shapes = new QGroupBox(tr("Форма (shape):"));
    auto *shapeLayout = new QHBoxLayout(shapes);
    rbRect = new QRadioButton(tr("прямоугольник (rect)"));
    rbCircle = new QRadioButton(tr("окружность (circle)"));
    rbPoly = new QRadioButton(tr("многоугольник (poly)"));
    for (QRadioButton *b : {rbRect, rbCircle, rbPoly})
        shapeLayout->addWidget(b);
    form->addRow(shapes);
    edTabIndex = new QSpinBox;
    // The lowest value is the empty edit.
    edTabIndex->setRange(-1, 32767);
    // A single space as special text shows -1 as a blank box; SaveArea writes no tabindex for it.
    edTabIndex->setSpecialValueText(QStringLiteral(" "));
    form->addRow(tr("Порядковый номер (tabindex):"), edTabIndex);
    // Kept hidden and out of the layout, but owned by the dialog like every other field.
    edTabOrder = new QLineEdit(this);
    edTabOrder->setVisible(false);
    cbNoTab = new QCheckBox(tr("Отключить табуляцию (notab)"));
    form->addRow(QString(), cbNoTab);
    cbTarget = new QComboBox;
    cbTarget->setEditable(true);
    cbTarget->addItems({tr("<нет>"), tr("<новое окно>")});
    // Clears the edit text so the target box starts empty rather than on its first item.
    cbTarget->setCurrentText(QString());
    form->addRow(QStringLiteral("Target:"), cbTarget);
    auto *imageRow = new QHBoxLayout;
    edImage = new QLineEdit;
    edImage->setReadOnly(true);
    btOpenImage = new QToolButton;
    btOpenImage->setText(QStringLiteral("…"));
    btOpenImage->setToolTip(tr("Открыть"));
    btClearImage = new QToolButton;
    btClearImage->setText(QStringLiteral("×"));
    btClearImage->setToolTip(tr("Очистить"));
    btChooseImage = new QToolButton;
    btChooseImage->setText(QStringLiteral("▼"));
    btChooseImage->setToolTip(tr("Выбрать"));
    imageRow->addWidget(edImage, 1);
    imageRow->addWidget(btOpenImage);
    imageRow->addWidget(btClearImage);
    imageRow->addWidget(btChooseImage);
    lbImage = new QLabel(tr("Изображение:"));
    form->addRow(lbImage, imageRow);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Each of these changes which fields are usable; SetImageId calls UpdateEnabled itself.
    connect(cbNoTab, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(btOpenImage, &QToolButton::clicked, this, [this] { OpenImage(); });
    connect(btClearImage, &QToolButton::clicked, this, [this] { SetImageId(0); });
    connect(btChooseImage, &QToolButton::clicked, this, [this] { ChooseImage(); });
    // Runs before the caller can set OnAreaImage, so the image field starts disabled; LoadArea's
    // call to SetImageId refreshes the states later.
    UpdateEnabled();
}

void TfmAreaProps::LoadArea(const imagemap::TMapArea &Area, int Index)
{
    // Shape and coordinates as loaded are kept for SaveArea's return value.
    m_shape = Area.attribute(QStringLiteral("shape"));
    m_coords = Area.attribute(QStringLiteral("coords"));
    // Any shape ShapeOf reports as neither ellipse nor polygon, a missing one included, shows as
    // rect.
    switch (imagemap::ShapeOf(m_shape)) {
    case imagemap::asEllipse:
        rbCircle->setChecked(true);
        break;
    case imagemap::asPoly:
        rbPoly->setChecked(true);
        break;
    default:
        rbRect->setChecked(true);
        break;
    }
    edCoords->setText(m_coords);
    edAlt->setText(Area.attribute(QStringLiteral("alt")));
    edHref->setText(Area.attribute(QStringLiteral("href")));
    cbTarget->setCurrentText(Area.attribute(QStringLiteral("target")));
    edAccessKey->setText(Area.attribute(QStringLiteral("accesskey")));
    edOnBlur->setText(Area.attribute(QStringLiteral("onblur")));
    edOnFocus->setText(Area.attribute(QStringLiteral("onfocus")));
    cbNoHref->setChecked(Area.hasAttribute(QStringLiteral("nohref")));
    cbNoTab->setChecked(Area.hasAttribute(QStringLiteral("notab")));
    bool ok = false;
    const int tab = Area.attribute(QStringLiteral("tabindex")).toInt(&ok);
    // A missing or non-numeric tabindex shows the area's position instead; e.g. Index 2 without
    // tabindex shows 2.
    edTabIndex->setValue(ok ? tab : Index);
    QString id = Area.attribute(QStringLiteral("id"));
    // The id has the form imgN; e.g. img12 gives 12. An id without the prefix that parses as a
    // number is taken as is; anything else gives 0, no image.
    if (id.startsWith(QStringLiteral("img")))
        id.remove(0, 3);
    const int image = id.toInt(&ok);
    SetImageId(ok ? image : 0);
}

bool TfmAreaProps::SaveArea(imagemap::TMapArea &Area) const
{
    // Rect when neither circle nor poly is checked.
    const QString shape = rbCircle->isChecked() ? QStringLiteral("circle")
                          : rbPoly->isChecked() ? QStringLiteral("poly")
                                                : QStringLiteral("rect");
    Area.setAttribute(QStringLiteral("shape"), shape);
    areaPropsSetOrRemove(Area, QStringLiteral("coords"), edCoords->text());
    areaPropsSetOrRemove(Area, QStringLiteral("alt"), edAlt->text());
    // Three cases: a plain link (no image, nohref off) keeps href and target and drops the image
    // data; otherwise the link goes and either nohref is set or the image id is written.
    if (m_imageId <= 0 && !cbNoHref->isChecked()) {
        for (const char *name : {"image", "id", "nohref"})
            Area.removeAttribute(QString::fromLatin1(name));
        areaPropsSetOrRemove(Area, QStringLiteral("href"), edHref->text());
        areaPropsSetOrRemove(Area, QStringLiteral("target"), cbTarget->currentText());
    } else {
        Area.removeAttribute(QStringLiteral("target"));
        Area.removeAttribute(QStringLiteral("href"));
        if (m_imageId <= 0) {
            Area.removeAttribute(QStringLiteral("image"));
            Area.removeAttribute(QStringLiteral("id"));
            // nohref is written with an empty value; LoadArea tests only for its presence.
            Area.setAttribute(QStringLiteral("nohref"), QString(QLatin1String("")));
        } else {
            // The link synchronisation and the import read the image's id from `image`.
            Area.setAttribute(QStringLiteral("id"), QStringLiteral("img") + QString::number(m_imageId));
            Area.setAttribute(QStringLiteral("image"), QString::number(m_imageId));
            Area.removeAttribute(QStringLiteral("nohref"));
        }
    }
    // notab drops both tab attributes and marks the area with an empty notab attribute.
    if (cbNoTab->isChecked()) {
        Area.removeAttribute(QStringLiteral("taborder"));
        Area.removeAttribute(QStringLiteral("tabindex"));
        Area.setAttribute(QStringLiteral("notab"), QString(QLatin1String("")));
    } else {
        // The blank value -1 becomes an empty string and so removes tabindex.
        areaPropsSetOrRemove(Area, QStringLiteral("tabindex"),
                             edTabIndex->value() < 0 ? QString() : QString::number(edTabIndex->value()));
        Area.removeAttribute(QStringLiteral("notab"));
    }
    areaPropsSetOrRemove(Area, QStringLiteral("accesskey"), edAccessKey->text());
    areaPropsSetOrRemove(Area, QStringLiteral("onblur"), edOnBlur->text());
    areaPropsSetOrRemove(Area, QStringLiteral("onfocus"), edOnFocus->text());
    // Compared as text with what LoadArea read, so the same coordinates typed with extra spaces
    // also count as changed.
    return shape != m_shape || edCoords->text() != m_coords;
}

void TfmAreaProps::SetImageId(int Id)
{
    m_imageId = Id;
    QString name;
    // Mode 2 asks the handler for the display name of the id; a copy of the id is passed, so
    // m_imageId is already set and stays as given.
    if (Id > 0 && OnAreaImage) {
        int id = Id;
        OnAreaImage(m_editor, 2, name, id);
    }
    // Shows the name, or the number when the handler gave no name, and nothing for ids of 0 or
    // below.
    edImage->setText(Id > 0 ? (name.isEmpty() ? QString::number(Id) : name) : QString());
    UpdateEnabled();
}

void TfmAreaProps::ChooseImage()
{
    if (!OnAreaImage)
        return;
    QString text = edImage->text();
    int id = m_imageId;
    // Mode 0 lets the handler pick an image and return it through id; only a different id is
    // stored.
    OnAreaImage(m_editor, 0, text, id);
    if (id != m_imageId)
        SetImageId(id);
}

void TfmAreaProps::OpenImage()
{
    if (!OnAreaImage || m_imageId <= 0)
        return;
    QString text = edImage->text();
    int id = m_imageId;
    // Mode 1 opens the current image; the returned text and id are not used.
    OnAreaImage(m_editor, 1, text, id);
}

void TfmAreaProps::UpdateEnabled()
{
    // Without a handler the image cannot be chosen, though a loaded id still shows.
    const bool handler = bool(OnAreaImage);
    lbImage->setEnabled(handler);
    edImage->setEnabled(handler);
    btChooseImage->setEnabled(handler);
    // Open and clear are shown only while an image is set.
    btOpenImage->setVisible(m_imageId > 0);
    btClearImage->setVisible(m_imageId > 0);
    const bool image = m_imageId > 0;
    // An image replaces the link, so the link fields lock while one is set, as SaveArea then drops
    // href and target.
    edHref->setEnabled(!image);
    cbNoHref->setEnabled(!image);
    cbTarget->setEnabled(!image);
    edTabIndex->setEnabled(!cbNoTab->isChecked());
}
