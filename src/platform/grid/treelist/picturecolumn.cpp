#include "platform/grid/treelist/picturecolumn.h"

#include "platform/core/exception.h"
#include "platform/core/filereplacement.h"
#include "platform/graphics/picturefile.h"

#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbtreelistcontrol.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QToolButton>

namespace qv::grid {

namespace {

// The in-place editor: the picture of the cell with the button of the pop-up bar at its right.
class PictureCellEditor : public QWidget {
public:
    PictureCellEditor(PictureColumn *column, QWidget *parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        m_button = new QToolButton(this);
        m_button->setObjectName(QStringLiteral("PictureButton"));
        m_button->setText(QStringLiteral("..."));
        m_button->setPopupMode(QToolButton::InstantPopup);
        m_button->setMenu(column->popupMenu(m_button));
        layout->addWidget(m_button, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    void setValue(const QVariant &value)
    {
        m_picture = PictureColumn::pictureOf(value);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (m_picture.isNull())
            return;
        const QRect area = rect().adjusted(1, 1, -m_button->width() - 2, -1);
        QSize size = m_picture.size();
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        target.moveCenter(area.center());
        p.drawImage(target, m_picture);
    }

private:
    QToolButton *m_button;
    QImage m_picture;
};

// The file dialog belongs to the control's window: the active window may still be the cell editor's menu,
// which goes with the editor when the dialog takes the focus from the cell.
QString pictureColumnAskFile(QWidget *parent, bool save, const QString &title, const QString &filter)
{
    return save ? QFileDialog::getSaveFileName(parent, title, QString(), filter)
                : QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

} // namespace

PictureColumn::PictureColumn(TreeListControl *control) : GridColumn(control)
{
    OnAskOpenFile = [this](const QString &title, const QString &filter) {
        return pictureColumnAskFile(this->control()->window(), false, title, filter);
    };
    OnAskSaveFile = [this](const QString &title, const QString &filter) {
        return pictureColumnAskFile(this->control()->window(), true, title, filter);
    };
}

void PictureColumn::addCustomButton(const QString &caption, std::function<void()> action)
{
    m_customButtons.append({caption, std::move(action)});
}

QImage PictureColumn::pictureOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || value.typeId() != QMetaType::QByteArray)
        return QImage();
    const QByteArray bytes = value.toByteArray();
    if (bytes.isEmpty())
        return QImage();
    // Painting asks for the same few pictures over and over; keep the last ones decoded.
    static QHash<QByteArray, QImage> cache;
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 512)
        cache.clear();
    const QImage image = QImage::fromData(bytes);
    cache.insert(key, image);
    return image;
}

DBTreeListControl *PictureColumn::dbControl() const
{
    return qobject_cast<DBTreeListControl *>(control());
}

QVariant PictureColumn::currentValue() const
{
    const DBTreeListControl *c = dbControl();
    if (!c || !c->dataActive() || !field() ||
        (c->dataSet()->isEmpty() && c->dataSet()->state() != data::DataSetState::Insert))
        return QVariant();
    return field()->value();
}

data::Field *PictureColumn::editableField()
{
    DBTreeListControl *c = dbControl();
    if (!c || !c->dataActive() || !field() || !canEdit())
        return nullptr;
    data::DataSet *ds = c->dataSet();
    if (ds->state() == data::DataSetState::Browse) {
        if (ds->isEmpty() || !ds->canModify())
            return nullptr;
        ds->edit();
    }
    return field();
}

bool PictureColumn::copyPicture() const
{
    const QImage picture = pictureOf(currentValue());
    if (picture.isNull())
        return false;
    QApplication::clipboard()->setImage(picture);
    return true;
}

bool PictureColumn::cutPicture()
{
    return copyPicture() && deletePicture();
}

bool PictureColumn::pastePicture()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasImage())
        return false;
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    if (image.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        return false;
    data::Field *f = editableField();
    if (!f)
        return false;
    f->setValue(bytes);
    return true;
}

bool PictureColumn::deletePicture()
{
    data::Field *f = editableField();
    if (!f)
        return false;
    f->setValue(QVariant::fromValue(nullptr));
    return true;
}

bool PictureColumn::loadPicture(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    // Checked before the record is touched: a refused file leaves the icon as it was.
    const QByteArray bytes = graphics::readPictureFile(fileName);
    data::Field *f = editableField();
    if (!f)
        return false;
    f->setValue(bytes);
    return true;
}

bool PictureColumn::savePicture(const QString &fileName) const
{
    const QVariant value = currentValue();
    if (fileName.isEmpty() || value.isNull() || !value.isValid())
        return false;
    qv::writeFileWhole(fileName, value.toByteArray());
    return true;
}

QMenu *PictureColumn::popupMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Each command runs once the menu has closed and its click has been handled, from the event loop: a
    // command that opens a dialog (a file dialog, the picker of "Добавить стандартные") takes the focus
    // from the cell, whose editor (the menu's owner) then closes and goes; run from inside the menu's
    // click, the menu would go on with its click in freed memory.
    const auto add = [this, menu](const QString &caption, std::function<void()> command) {
        menu->addAction(caption, this, [this, command = std::move(command)] {
            QMetaObject::invokeMethod(this, command, Qt::QueuedConnection);
        });
    };
    add(tr("Вырезать"), [this] { cutPicture(); });
    add(tr("Копировать"), [this] { copyPicture(); });
    add(tr("Вставить"), [this] { pastePicture(); });
    add(tr("Удалить"), [this] { deletePicture(); });
    menu->addSeparator();
    // A file that cannot be read or written is named in the control's error message.
    add(tr("Загрузить..."), [this] {
        if (!OnAskOpenFile)
            return;
        try {
            loadPicture(OnAskOpenFile(tr("Загрузить"), m_loadFilter));
        } catch (const Exception &e) {
            control()->showError(e.message());
        }
    });
    add(tr("Сохранить как..."), [this] {
        if (!OnAskSaveFile)
            return;
        try {
            savePicture(OnAskSaveFile(tr("Сохранить как"), m_loadFilter));
        } catch (const Exception &e) {
            control()->showError(e.message());
        }
    });
    if (!m_customButtons.isEmpty())
        menu->addSeparator();
    for (const CustomButton &b : m_customButtons) {
        const auto action = b.action;
        add(b.caption, [action] {
            if (action)
                action();
        });
    }
    return menu;
}

QWidget *PictureColumn::createInplaceEditor(QWidget *parent) const
{
    // The editor's commands change the record, which the column does on the control's behalf.
    return new PictureCellEditor(const_cast<PictureColumn *>(this), parent);
}

void PictureColumn::setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const
{
    if (auto *e = dynamic_cast<PictureCellEditor *>(editor))
        e->setValue(cell.data(Role::Value));
}

void PictureColumn::setInplaceModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // The commands write into the field themselves; closing the editor writes nothing more.
}

} // namespace qv::grid
