/*
 * Shows a fixed-size modal wait window that runs a caller-supplied operation and stays open until
 * that operation returns. Showing the window queues RunExecute once. RunExecute calls OnExecute,
 * stores any exception it throws in Error, sets Done and accepts. Until Done is set, closeEvent
 * ignores close requests and done drops every result, so the window closes only through the accept
 * at the end of RunExecute. The cancel button only asks, sets Cancelled and calls OnCancel, and
 * the window still waits for OnExecute to return. A private widget animates a seven-dot pointer
 * round a drawn drum, one step every 150 ms.
 */
#include "reports/tfmasyncstate.h"

#include "qel_common/ui/messageboxes.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

// The animation at the window's left: a database drum with a pointer that goes round it in seven
// steps, drawn by the program itself.
class AsyncStateAnimation : public QWidget {
public:
    explicit AsyncStateAnimation(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
    {
        setFixedSize(110, 126);
        m_timer->setInterval(150);
        connect(m_timer, &QTimer::timeout, this, [this] {
            // m_frame runs from 0 to 6 and wraps, and each tick repaints the whole widget.
            m_frame = (m_frame + 1) % kFrames;
            update();
        });
        m_timer->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor body(70, 110, 170), light(150, 185, 230), dark(40, 70, 120);
        const QRectF drum(25, 30, 60, 66);
        const qreal lid = 14;
        // The drum: body, three rings and the lid.
        QPainterPath side;
        // The side path runs down the left edge, along the lower half of the bottom ellipse (arcTo
        // from 180 degrees, sweeping 180), and back up the right edge; the lid drawn last covers
        // its flat top.
        side.moveTo(drum.left(), drum.top() + lid / 2);
        side.lineTo(drum.left(), drum.bottom() - lid / 2);
        side.arcTo(QRectF(drum.left(), drum.bottom() - lid, drum.width(), lid), 180, 180);
        side.lineTo(drum.right(), drum.top() + lid / 2);
        side.closeSubpath();
        p.setPen(QPen(dark, 1.5));
        p.setBrush(body);
        p.drawPath(side);
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 2; ++i) {
            // The rings split the height below the lid into thirds: with top 30, height 66 and lid
            // 14, y is about 47.3 and 64.7. drawArc takes sixteenths of a degree.
            const qreal y = drum.top() + i * (drum.height() - lid) / 3;
            p.drawArc(QRectF(drum.left(), y, drum.width(), lid), 180 * 16, 180 * 16);
        }
        p.setBrush(light);
        p.drawEllipse(QRectF(drum.left(), drum.top(), drum.width(), lid));
        // The pointer: seven dots round the drum, the current one bright and its trail fading.
        const QPointF centre = drum.center();
        const qreal radius = 48;
        for (int i = 0; i < kFrames; ++i) {
            // age counts the steps since dot i was current: with m_frame 2, dot 0 has age 2 and
            // alpha 0.4, while dot 3 has age 6, whose 0.7 - 0.9 is floored at 0.12.
            const int age = (m_frame - i + kFrames) % kFrames;
            // Dot 0 sits straight above the centre, and because y grows downward, rising angles
            // step clockwise. Radius 48 round centre (55, 63) keeps every dot inside the 110 by
            // 126 widget.
            const qreal angle = -M_PI / 2 + i * 2 * M_PI / kFrames;
            QColor c(230, 140, 30);
            c.setAlphaF(age == 0 ? 1.0 : std::max(0.12, 0.7 - age * 0.15));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            const qreal size = age == 0 ? 12 : 8;
            p.drawEllipse(QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle)), size / 2,
                          size / 2);
        }
    }

private:
    static constexpr int kFrames = 7;
    QTimer *m_timer;
    int m_frame = 0;
};

} // namespace

TfmAsyncState::TfmAsyncState(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAsyncState"));
    // A tool window with a title and no border icons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(426, 136);

    Animate1 = new AsyncStateAnimation(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->move(5, 5);

    pState = new QLabel(this);
    pState->setObjectName(QStringLiteral("pState"));
    pState->setGeometry(118, 8, 301, 85);
    pState->setAlignment(Qt::AlignCenter);
    pState->setWordWrap(true);
    QFont stateFont(QStringLiteral("Tahoma"));
    stateFont.setPixelSize(13);
    stateFont.setBold(true);
    stateFont.setItalic(true);
    pState->setFont(stateFont);

    BitBtn1 = new QPushButton(tr("Отмена"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(230, 102, 85, 25);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmAsyncState::BitBtn1Click);

    // The window is centred on the primary screen's available area; with no screen it keeps its
    // default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfmAsyncState::~TfmAsyncState() = default;

void TfmAsyncState::SetStateText(const QString &text)
{
    pState->setText(text);
}

QString TfmAsyncState::StateText() const
{
    return pState->text();
}

void TfmAsyncState::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_started keeps the operation to one run even if the window is hidden and shown again. The
    // queued call lets showEvent return and the window appear before OnExecute runs.
    if (!m_started) {
        m_started = true;
        QMetaObject::invokeMethod(this, &TfmAsyncState::RunExecute, Qt::QueuedConnection);
    }
}

void TfmAsyncState::RunExecute()
{
    try {
        if (OnExecute)
            OnExecute(this);
    } catch (...) {
        // The exception is kept, not rethrown, so the window still reaches Done and closes; the
        // caller reads Error afterwards.
        Error = std::current_exception();
    }
    // Done must be set before accept, because accept goes through the overridden done, which
    // ignores every result while Done is false.
    Done = true;
    accept();
}

void TfmAsyncState::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar or system menu is refused while the operation runs.
    if (!Done)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TfmAsyncState::done(int result)
{
    // Esc and every other way of closing wait for the operation.
    if (Done)
        QDialog::done(result);
}

void TfmAsyncState::BitBtn1Click()
{
    // A second click after a cancel, or a click after the end, does nothing.
    if (Cancelled || Done)
        return;
    if (!AskYesNo(tr("Прервать операцию?")))
        return;
    // The operation may have ended while the question was open.
    if (Done)
        return;
    // The button is disabled so that cancel is asked for only once.
    Cancelled = true;
    BitBtn1->setEnabled(false);
    if (OnCancel)
        OnCancel(this);
}
