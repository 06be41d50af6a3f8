/*
 * Builds the progress window and runs its save loop. showEvent queues SaveAll once; SaveAll walks
 * the rows of Files, turns each stored name into a path with TargetFileName, asks about files that
 * already exist, and passes each value to saveValue. saveValue streams the value through the
 * download callback, and ShowFileProgress answers each progress call of that download. Cancelled,
 * Done and m_interrupted are shared by reject, the loop and that callback: reject only sets
 * Cancelled until Done is set, and the callback turns Cancelled into a false answer that stops the
 * current download.
 */
#include "shell/admin/tfmsavefiles.h"

#include "platform/core/filereplacement.h"
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/field.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/yestoallbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

namespace {

// Gives the helpers in this namespace tr() in the TfmSaveFiles translation context, so their texts
// are translated together with the class.
struct SaveFilesText {
    Q_DECLARE_TR_FUNCTIONS(TfmSaveFiles)
};

// A null or empty field gives an empty string, so a row without a FileName reaches TargetFileName
// as "" and is refused there.
QString saveFilesFieldText(const qv::data::DataSet &files, QStringView name)
{
    const QVariant value = files.fieldByName(name)->value();
    return qv::isNullOrEmpty(value) ? QString() : value.toString();
}

} // namespace

TfmSaveFiles::TfmSaveFiles(qv::data::DataSet &Files, TAttribDownload Download, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_files(Files), m_download(std::move(Download))
{
    setWindowTitle(SaveFilesText::tr("Сохранение данных"));
    setFixedSize(338, 132);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    // Both helpers place a 325-unit-wide control at the given top. The bars run 0..100 without
    // text, so callers set whole percentages.
    const auto label = [this](const char *name, const QString &text, int top) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(8, top, 325, 16);
        return l;
    };
    const auto bar = [this](const char *name, int top) {
        auto *b = new QProgressBar(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(8, top, 325, 17);
        b->setRange(0, 100);
        b->setValue(0);
        b->setTextVisible(false);
        return b;
    };
    Label1 = label("Label1", SaveFilesText::tr("Обработка экземпляров"), 8);
    pb1 = bar("pb1", 28);
    Label2 = label("Label2", SaveFilesText::tr("Сохранение файла"), 56);
    pb2 = bar("pb2", 72);
    Button1 = new QPushButton(SaveFilesText::tr("Отмена"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(256, 100, 75, 25);
    // Not an auto-default button, so pressing Enter in the dialog does not trigger the cancel
    // question.
    Button1->setAutoDefault(false);
    // Goes through the overridden reject, like Esc and the close box, so while the loop runs it
    // only asks to stop.
    connect(Button1, &QPushButton::clicked, this, &TfmSaveFiles::reject);
}

void TfmSaveFiles::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show, for example after a restore; the flag starts the loop only on
    // the first one.
    if (m_started)
        return;
    m_started = true;
    // Queued, so that the window is painted before the first value is fetched.
    QMetaObject::invokeMethod(this, &TfmSaveFiles::SaveAll, Qt::QueuedConnection);
}

void TfmSaveFiles::reject()
{
    if (Done) {
        QDialog::reject();
        return;
    }
    // Once the user has agreed, the button is disabled and later rejects ask nothing. A "no"
    // answer leaves the loop running.
    if (!Cancelled && AskYesNo(SaveFilesText::tr("Отменить сохранение данных?"))) {
        Cancelled = true;
        Button1->setEnabled(false);
    }
}

QString TfmSaveFiles::TargetFileName(const QString &Folder, const QString &FileName)
{
    QString name = FileName;
    // Backslashes become slashes first, so both separators cut the name: "C:\docs\a.txt" gives
    // "a.txt", and "../x/../b.pdf" gives "b.pdf".
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0)))
        throw qv::Exception(SaveFilesText::tr("Недопустимое имя файла: ") + FileName);
    return Folder + name;
}

void TfmSaveFiles::SaveAll()
{
    try {
        // i is 1-based for the label: with 4 rows, row 3 shows "3 из 4" and a bar of 75%.
        const int count = m_files.recordCount();
        int i = 1;
        // The mode lasts for the whole loop, so a "to all" answer covers every later existing
        // file.
        OverwriteMode mode = OverwriteMode::Ask;
        m_files.first();
        while (!Cancelled && !m_files.eof()) {
            Label1->setText(SaveFilesText::tr("Обработка экземпляров (%1 из %2)").arg(i).arg(count));
            pb1->setValue(count > 0 ? qRound(i * 100.0 / count) : 0);
            Label2->setText(SaveFilesText::tr("Получение сведений об экземпляре..."));
            pb2->setValue(0);
            // Lets a click on "Отмена" be handled before the next row is fetched; the flag is
            // checked again right after.
            QCoreApplication::processEvents();
            if (Cancelled)
                break;

            const QString path = TargetFileName(FolderPath, saveFilesFieldText(m_files, u"FileName"));
            bool write = true;
            if (QFileInfo::exists(path)) {
                if (mode == OverwriteMode::Ask) {
                    const int answer = AskYesNoCancelAll(
                        SaveFilesText::tr("Файл %1 уже существует. Перезаписать существующий файл?").arg(path), QString(),
                        true);
                    // Cancel in the overwrite question ends the loop without setting Cancelled or
                    // Failure, so the window still closes as accepted.
                    if (answer == mrCancel)
                        break;
                    if (answer == mrNo) {
                        write = false;
                    } else if (answer == mrNoToAll) {
                        mode = OverwriteMode::Skip;
                        write = false;
                    } else if (answer == mrYesToAll) {
                        mode = OverwriteMode::Overwrite;
                    }
                } else {
                    write = mode == OverwriteMode::Overwrite;
                }
            }
            if (write)
                saveValue(path, m_files.fieldByName(u"IdInstance")->value().toInt(),
                          saveFilesFieldText(m_files, u"BaseAttribAlias"));
            // i advances for skipped files too, so the label counts rows, not files written.
            ++i;
            m_files.next();
        }
    } catch (...) {
        // Any exception ends the loop, including a refused name from TargetFileName or a file that
        // cannot be created. It is kept here, and the window closes as rejected.
        Failure = std::current_exception();
    }
    Done = true;
    done(Failure ? QDialog::Rejected : QDialog::Accepted);
}

void TfmSaveFiles::saveValue(const QString &Path, int IdInstance, const QString &AttribAlias)
{
    QFile file(Path);
    // Truncated, so that a shorter value over a longer file leaves nothing of the old content.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw qv::Exception(SaveFilesText::tr("Не удается создать файл \"%1\". %2").arg(Path, file.errorString()));
    // Reset for each file; a flag left over from the previous file would make this one be deleted.
    m_interrupted = false;
    try {
        m_download(IdInstance, AttribAlias, file,
                   [this](QObject *Sender, int Number, const QString &Alias, qint64 Total, qint64 Position) {
                       return ShowFileProgress(Sender, Number, Alias, Total, Position);
                   });
        // Kept inside the try, so a failure while finishing the write also removes the file.
        qv::closeWrittenFile(file);
    } catch (...) {
        // A half-written file is worse than none.
        file.close();
        file.remove();
        throw;
    }
    // A download stopped by a false progress answer that returns without raising leaves a partial
    // file, which is removed here.
    if (m_interrupted)
        file.remove();
}

// Example: Total 2,000,000 and Position 500,000 show "500 000 из 2 000 000" in the user's locale
// and a 25% bar; a Total of 0 gives 0%.
bool TfmSaveFiles::ShowFileProgress(QObject *, int, const QString &, qint64 Total, qint64 Position)
{
    // The end call (Position -1) leaves the count of bytes written in place.
    if (Position >= 0) {
        const QLocale locale;
        Label2->setText(SaveFilesText::tr("Сохранение файла (%1 из %2)").arg(locale.toString(Position), locale.toString(Total)));
        pb2->setValue(Total != 0 ? int(qRound(Position * 100.0 / Total)) : 0);
    }
    emit fileProgress(Position);
    QCoreApplication::processEvents();
    // Only a chunk call marks the download as interrupted. A cancel seen at the end call (Position
    // -1) keeps the finished file, although the answer is still false.
    if (Cancelled && Position >= 0)
        m_interrupted = true;
    return !Cancelled;
}
