/*
 * Paints the About picture and the program icon in code and lays out the About dialog. The picture
 * sits on top, and below it is a row with the version label, the running executable's file version
 * and an OK button that accepts the dialog. MakeSplash turns the same dialog into a frameless
 * splash window. ProgramIcon builds its sizes on the first call and returns that icon afterwards.
 */
#include "shell/main/tfmabout.h"

#include "qel_common/util/utils.h"
#include "shell/main/shelltexts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The program's picture: a blue panel with the name and the subtitle.
QPixmap aboutPicture()
{
    // The last square ends at x 104 (24 + 2·18 + 44), so both text rectangles start at x 120,
    // clear of it.
    QPixmap picture(420, 150);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, picture.height());
    background.setColorAt(0, QColor(0x2a, 0x5c, 0xaa));
    background.setColorAt(1, QColor(0x16, 0x34, 0x6a));
    p.fillRect(picture.rect(), background);
    // Three overlapping squares for the information space.
    const QColor squares[] = {QColor(0xe8, 0xb0, 0x30), QColor(0x7f, 0xbf, 0xef), QColor(0xff, 0xff, 0xff)};
    // Each square is shifted 18 px down and right of the one before, and the one drawn last lies
    // on top.
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(squares[i]);
        p.drawRoundedRect(QRectF(24 + i * 18, 34 + i * 18, 44, 44), 6, 6);
    }
    QFont title = p.font();
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(120, 28, 290, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorvane"));
    QFont subtitle = p.font();
    subtitle.setPixelSize(13);
    subtitle.setBold(false);
    p.setFont(subtitle);
    p.setPen(QColor(0xdd, 0xe6, 0xf5));
    // The subtitle is translated and wraps inside a box 290 px wide; the name above is not
    // translated.
    p.drawText(QRectF(120, 76, 290, 50), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QCoreApplication::translate("tfmabout", "Система управления информационным пространством"));
    return picture;
}

QPixmap programIconPicture(int size)
{
    QPixmap picture(size, size);
    // Filled transparent so the corners outside the rounded square stay see-through.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2a, 0x5c, 0xaa));
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    const QColor squares[] = {QColor(0xe8, 0xb0, 0x30), QColor(0x7f, 0xbf, 0xef), QColor(0xff, 0xff, 0xff)};
    // Example: at 32 px a square is 14.08 wide and the step is 5.76, so the last square ends at
    // 1.92 + 11.52 + 14.08 = 27.52, inside the icon.
    const qreal side = size * 0.44;
    const qreal step = size * 0.18;
    for (int i = 0; i < 3; ++i) {
        p.setBrush(squares[i]);
        p.drawRoundedRect(QRectF(size * 0.06 + i * step, size * 0.06 + i * step, side, side), size / 16.0, size / 16.0);
    }
    return picture;
}

} // namespace

QIcon ProgramIcon()
{
    // Built only on the first call; later calls return the same icon.
    static const QIcon icon = [] {
        QIcon made;
        // Several sizes let the platform pick the nearest one instead of scaling a single picture.
        for (int size : {16, 24, 32, 48, 64})
            made.addPixmap(programIconPicture(size));
        return made;
    }();
    return icon;
}

TfmAbout::TfmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QCoreApplication::translate("tfmabout", "О программе"));
    auto *layout = new QVBoxLayout(this);
    // No top or side margin, so the picture reaches the dialog's edges.
    layout->setContentsMargins(0, 0, 0, 10);
    Image1 = new QLabel(this);
    Image1->setPixmap(aboutPicture());
    layout->addWidget(Image1);

    auto *version = new QHBoxLayout;
    version->setContentsMargins(14, 4, 14, 0);
    version->addWidget(new QLabel(QCoreApplication::translate("tfmabout", "Версия файла:"), this));
    lbVersion = new QLabel(FileVersionText(QCoreApplication::applicationFilePath()), this);
    version->addWidget(lbVersion, 1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    version->addWidget(btnOK);
    layout->addLayout(version);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Fixed to the content's size, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

void TfmAbout::MakeSplash()
{
    btnOK->hide();
    // Changing the window flags hides a visible window, so the caller has to show it again.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Recomputed because the hidden OK button no longer counts in the layout's size.
    setFixedSize(sizeHint());
}
