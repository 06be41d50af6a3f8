/*
 * Implements the picture control of a binary attribute on top of one TQELSimpleImage frame. A
 * value reaches the frame through SetValue as Null, as raw bytes, as text holding one byte per
 * character, or as an integer size whose bytes OnLoadData writes into a buffer for the frame to
 * decode. Every change of the frame runs frameChanged, and the m_loading flag tells a load from an
 * edit: during SetValue only Change is passed on, while at other times the control is also marked
 * modified. Frame properties are forwarded once the frame exists and have fixed fallbacks before
 * that. Scripts get size, effect and loading members, declared once per script class.
 */
#include "cards/pictures/tzrsimplegraphiccontrol.h"

#include "platform/component/classregistry.h"
#include "platform/core/variant.h"
#include "platform/pascalscript/scriptclass.h"
#include "platform/pascalscript/scripterror.h"
#include "platform/pascalscript/scripthost.h"

#include <QBuffer>
#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Turns the script's untyped self into this control. A self of any other class raises the script
// error EInvalidCast instead of being used as a control.
TZRSimpleGraphicControl &simpleGraphicSelf(void *self)
{
    auto *control = qobject_cast<TZRSimpleGraphicControl *>(static_cast<QObject *>(self));
    if (!control)
        throw qv::ps::ScriptError(QStringLiteral("EInvalidCast"),
                                  QCoreApplication::translate("zrscriptimports", "Объект не того класса"));
    return *control;
}

int simpleGraphicInt(qint64 Value)
{
    // Script INTEGER members are int-wide, so a 64-bit size is clamped rather than wrapped:
    // 3,000,000,000 becomes 2,147,483,647 and never turns negative.
    return int(std::clamp<qint64>(Value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Loading runs inside SetValue; the flag goes back also after a failed download.
struct SimpleGraphicLoading {
    bool &flag;
    // The constructor sets the flag and the destructor clears it, so m_loading is false again even
    // when OnLoadData or LoadFromStream throws out of SetValue.
    explicit SimpleGraphicLoading(bool &f) : flag(f) { flag = true; }
    ~SimpleGraphicLoading() { flag = false; }
};

} // namespace

TZRSimpleGraphicControl::TZRSimpleGraphicControl(qv::Component *owner) : TZRBinaryControl(owner)
{
}

TZRSimpleGraphicControl::~TZRSimpleGraphicControl()
{
    // The frame goes with the component; its handlers must not reach a half-destroyed control.
    if (TQELSimpleImage *image = Image()) {
        image->OnChange = nullptr;
        image->OnDblClick = nullptr;
    }
}

TZRComponent::TControlClass TZRSimpleGraphicControl::GetControlClass() const
{
    return &ControlClassOf<TQELSimpleImage>;
}

TQELSimpleImage *TZRSimpleGraphicControl::Image() const
{
    // Null before CreateControl has built the frame, or when Control() is of another class. The
    // accessors below check for this before touching the frame.
    return qobject_cast<TQELSimpleImage *>(Control());
}

void TZRSimpleGraphicControl::Initialize()
{
    TZRBinaryControl::Initialize();
    setWidth(200);
    setHeight(200);
}

void TZRSimpleGraphicControl::CreateControl()
{
    TZRBinaryControl::CreateControl();
    TQELSimpleImage *image = Image();
    // Both frame events are hooked only after the base has created the frame. OnChange goes
    // through frameChanged so that loading and editing can be told apart, and a double click
    // maximizes the control.
    image->OnChange = [this] { frameChanged(); };
    image->OnDblClick = [this] { Maximize(); };
}

QStringList TZRSimpleGraphicControl::ChangePropsLines() const
{
    // Adds the help lines for the script members declared in DeclareImageMembers after the base
    // class's own lines.
    QStringList lines = TZRBinaryControl::ChangePropsLines();
    lines << tr("свойство FileName: string [r] - название последнего открытого файла.")
          << tr("свойство FileSize: integer [r] - размер текущего файла.")
          << tr("свойство img_width: integer [r] - ширина изображения.")
          << tr("свойство img_height: integer [r] - высота изображения.")
          << tr("Метод SetPicSize(AWidth, AHeight: integer; AStretch: boolean) - установить новый размер изображения")
          << tr("Метод SetPicSizeEx(AWidth, AHeight: integer; AStretch: boolean; AFilter: integer) - установить новый "
                "размер изображения. AFilter может принимать следующие значения: 0-Не использовать, 1-Box, 2-Triangle, "
                "3-Hermite, 4-Bell, 5-Spline, 6-Lanczos3, 7-Mitchell")
          << tr("Метод SetPicBrightness(Value: Integer) - установить яркость (-255..255)")
          << tr("Метод SetPicContrast(Value: integer) - установить контраст (-255..2147483647)")
          << tr("Метод SetPicGrayScale - сделать изображение черно-белым")
          << tr("Метод SetPicLightness(Value: integer) - установить освещение (-2147483647..255)")
          << tr("Метод SetPicDarkness(Value: integer) - установить затемнение (-2147483647..255)")
          << tr("Метод SetPicSaturation(Value: integer) - установить насыщенность (-255..2147483647)")
          << tr("Метод SetPicSplitlight(Value: integer) - установить рассеяный свет (0..10)")
          << tr("Метод SetPicInvert - инвертировать цвета")
          << tr("Метод SetPicColorNoise(Value: integer) - добавить цветной шум")
          << tr("Метод SetPicMonoNoise(Value: integer) - добавить монохромный шум")
          << tr("Метод SetPicPosterize(Value: integer) - установить постеризацию (0..2147483647)")
          << tr("Метод SetPicSolorize(Value: integer) - установить соляризацию (0..2147483647)")
          << tr("Метод SetPicEmboss - сделать изображение рельефным")
          << tr("Метод SetPicMosaic(Value: integer) - сделать мозаику (0..MAX(Pic.W,Pic.H))")
          << tr("Метод SetPicSplitBlur(Value: integer) - установить рассеивание (0..255)")
          << tr("Метод SetPicGaussianBlur(Value: integer) - установить туман (0..50)")
          << tr("Метод SetPicAntiAlias(Value: integer) - установить сглаживание (0..50)")
          << tr("Метод SetPicTrace(Value: integer) - установить трассировку (0..10)")
          << tr("Метод SetPicTile(Value: integer) - сделать черепицу (0..MAX(Pic.W,Pic.H) div 10)")
          << tr("Метод LoadFromFile(AFileName: string) - загрузить изображение из файла AFileName");
    return lines;
}

int TZRSimpleGraphicControl::JpegQuality() const
{
    // Before the frame exists, the getters return fixed values: quality 80, isfFileDefault and all
    // image options. The matching setters have no effect until then.
    return Image() ? Image()->JpegQuality() : 80;
}

void TZRSimpleGraphicControl::SetJpegQuality(int Value)
{
    if (Image())
        Image()->SetJpegQuality(Value);
}

TQELSimpleImage::TImageStoreFormat TZRSimpleGraphicControl::StoreFormat() const
{
    return Image() ? Image()->StoreFormat() : TQELSimpleImage::isfFileDefault;
}

void TZRSimpleGraphicControl::SetStoreFormat(TQELSimpleImage::TImageStoreFormat Value)
{
    if (Image())
        Image()->SetStoreFormat(Value);
}

TQELSimpleImage::TQELSimpleImageOptions TZRSimpleGraphicControl::ImageOptions() const
{
    return Image() ? Image()->ImageOptions()
                   : TQELSimpleImage::TQELSimpleImageOptions(TQELSimpleImage::AllImageOptions);
}

void TZRSimpleGraphicControl::SetImageOptions(TQELSimpleImage::TQELSimpleImageOptions Value)
{
    if (Image())
        Image()->SetImageOptions(Value);
}

bool TZRSimpleGraphicControl::GetReadOnly() const
{
    return Image() && Image()->ReadOnly();
}

void TZRSimpleGraphicControl::SetReadOnly(bool Value)
{
    TZRBinaryControl::SetReadOnly(Value);
    // The frame is read-only when either the value passed in or GetControlReadOnly is set.
    if (Image())
        Image()->SetReadOnly(Value || GetControlReadOnly());
}

bool TZRSimpleGraphicControl::IsNull() const
{
    // A control without a frame counts as having no picture, so GetValue returns Null and
    // GetDataSize falls back to the base's size.
    return !Image() || Image()->IsEmpty();
}

bool TZRSimpleGraphicControl::GetModified() const
{
    // Set by SetNewValue and by frameChanged outside a load; cleared at the end of every SetValue.
    return m_modified;
}

bool TZRSimpleGraphicControl::CanStretch() const
{
    return true;
}

QString TZRSimpleGraphicControl::BytesToText(const QByteArray &Bytes)
{
    // Latin-1 maps each byte 0..255 to the character with the same code and back, so text made
    // from any bytes round-trips. For example, byte 0xFF becomes U+00FF and then 0xFF again.
    return QString::fromLatin1(Bytes);
}

QByteArray TZRSimpleGraphicControl::TextToBytes(const QString &Text)
{
    return Text.toLatin1();
}

QVariant TZRSimpleGraphicControl::GetValue() const
{
    if (IsNull())
        return qv::nullVariant();
    return GetStringValue();
}

QString TZRSimpleGraphicControl::GetStringValue() const
{
    if (IsNull())
        return QString();
    return BytesToText(Image()->GetData());
}

void TZRSimpleGraphicControl::SetValue(const QVariant &Value)
{
    // The base stores the value first. The frame is then filled from the same value, or left alone
    // if there is no frame yet.
    TZRBinaryControl::SetValue(Value);
    TQELSimpleImage *image = Image();
    if (!image)
        return;
    {
        // Every SetData and LoadFromStream below may fire the frame's OnChange. While the guard
        // lives, frameChanged neither marks the control modified nor resets the announced size.
        SimpleGraphicLoading loading(m_loading);
        if (qv::isNullOrEmpty(Value)) {
            SetDataSize(0);
            image->SetData(QByteArray());
        } else if (Value.metaType().id() == QMetaType::QByteArray) {
            image->SetData(Value.toByteArray());
        } else {
            const QString text = Value.toString();
            bool isSize = false;
            // Text that parses as an integer after trimming is an announced size, and anything
            // else is picture bytes. For example, " 2048 " announces 2048 bytes; "0" gives size 0
            // and an empty frame without calling OnLoadData; "-5" stores size 0.
            const qint64 size = text.trimmed().toLongLong(&isSize);
            if (!isSize) {
                image->SetData(TextToBytes(text));
            } else {
                SetDataSize(qMax<qint64>(0, size));
                image->SetData(QByteArray());
                if (size > 0 && OnLoadData) {
                    // OnLoadData writes into a fresh in-memory buffer. The rewind before
                    // LoadFromStream is needed because otherwise the frame would read from the end
                    // of what was written and find nothing.
                    QBuffer stream;
                    stream.open(QIODevice::ReadWrite);
                    OnLoadData(this, &stream);
                    stream.seek(0);
                    image->LoadFromStream(stream);
                }
            }
        }
    }
    // Whatever was loaded, and even if the frame fired OnChange, the control leaves SetValue
    // unmodified.
    m_modified = false;
}

void TZRSimpleGraphicControl::SetStringValue(const QString &Text)
{
    if (Image())
        Image()->SetData(TextToBytes(Text));
}

void TZRSimpleGraphicControl::SetNewValue(const QVariant &Value)
{
    TZRBinaryControl::SetNewValue(Value);
    // A value set through SetNewValue counts as an edit, unlike SetValue.
    m_modified = true;
}

void TZRSimpleGraphicControl::frameChanged()
{
    // A loaded value is no change of the value: the announced size and the stored bytes stay.
    if (!m_loading) {
        m_modified = true;
        // An edit that empties the picture also sets the announced size to 0, so the size of bytes
        // that are gone is not kept.
        if (Image()->IsEmpty())
            SetDataSize(0);
    }
    // Change is passed on both for loads and for edits.
    Change();
}

QIODevice *TZRSimpleGraphicControl::CreateDataStream()
{
    // Returns nullptr when there is no picture. Otherwise it returns a new read-only buffer over
    // the frame's bytes, and ownership of that buffer passes to the caller through release().
    if (IsNull())
        return nullptr;
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(Image()->GetData());
    buffer->open(QIODevice::ReadOnly);
    return buffer.release();
}

qint64 TZRSimpleGraphicControl::GetDataSize() const
{
    if (IsNull())
        return TZRBinaryControl::GetDataSize();
    // While a picture is held, the size is the length of the frame's bytes; the stored size is
    // used only without one.
    return Image()->GetData().size();
}

qint64 TZRSimpleGraphicControl::ScriptFileSize() const
{
    if (!IsNull())
        return Image()->ImageData().size();
    return DataSize();
}

int TZRSimpleGraphicControl::ScriptFilter(int Filter)
{
    // Filters 0..7 pass through unchanged, for example 5 stays 5. Any other value, such as 8 or
    // -1, becomes 0, which the help text lists as no filter.
    return Filter >= 0 && Filter <= 7 ? Filter : 0;
}

void TZRSimpleGraphicControl::ImportCompileTimeClass(qv::ps::ScriptHost &Host)
{
    TZRBinaryControl::ImportCompileTimeClass(Host);
    qv::ps::ScriptClass *cls = Host.findClass(qv::ClassRegistry::className(staticMetaObject));
    // Members are declared once per script class. If the class is not found, or IMG_WIDTH is
    // already declared from an earlier import on the same host, nothing is added.
    if (!cls || cls->findProperty(QStringLiteral("IMG_WIDTH")))
        return;
    DeclareImageMembers(*cls);
}

void TZRSimpleGraphicControl::DeclareImageMembers(qv::ps::ScriptClass &Class)
{
    using qv::ps::HostCall;
    qv::ps::ScriptClass *cls = &Class;
    cls->addProperty(QStringLiteral("FILENAME"), QStringLiteral("STRING"),
                     [](void *self) { return QVariant(simpleGraphicSelf(self).Image()->LastFileName()); });
    cls->addProperty(QStringLiteral("FILESIZE"), QStringLiteral("INTEGER"),
                     [](void *self) { return QVariant(simpleGraphicInt(simpleGraphicSelf(self).ScriptFileSize())); });
    cls->addProperty(QStringLiteral("IMG_WIDTH"), QStringLiteral("INTEGER"),
                     [](void *self) { return QVariant(simpleGraphicSelf(self).Image()->GetBitmap().width()); });
    cls->addProperty(QStringLiteral("IMG_HEIGHT"), QStringLiteral("INTEGER"),
                     [](void *self) { return QVariant(simpleGraphicSelf(self).Image()->GetBitmap().height()); });
    cls->addMethod(QStringLiteral("PROCEDURE SETPICSIZE(AWIDTH, AHEIGHT: INTEGER; ASTRETCH: BOOLEAN)"), [](HostCall &c) {
        // SETPICSIZE is SETPICSIZEEX with filter 0. SetPicSize takes the filter third and the
        // stretch flag fourth, while the script passes the stretch flag as its third argument.
        simpleGraphicSelf(c.self).Image()->SetPicSize(c.args.value(0).toInt(), c.args.value(1).toInt(), 0,
                                                      c.args.value(2).toBool());
        return QVariant();
    });
    cls->addMethod(QStringLiteral("PROCEDURE SETPICSIZEEX(AWIDTH, AHEIGHT: INTEGER; ASTRETCH: BOOLEAN; AFILTER: INTEGER)"),
                   [](HostCall &c) {
                       simpleGraphicSelf(c.self).Image()->SetPicSize(c.args.value(0).toInt(), c.args.value(1).toInt(),
                                                                     ScriptFilter(c.args.value(3).toInt()),
                                                                     c.args.value(2).toBool());
                       return QVariant();
                   });
    // The effects: the procedure's name, the effect property, whether it takes a value.
    static const struct {
        const char *name;
        const char *property;
        bool takesValue;
    } effects[] = {{"SETPICBRIGHTNESS", "PicBrightness", true}, {"SETPICCONTRAST", "PicContrast", true},
                   {"SETPICGRAYSCALE", "PicGrayScale", false},  {"SETPICLIGHTNESS", "PicLightness", true},
                   {"SETPICDARKNESS", "PicDarkness", true},     {"SETPICSATURATION", "PicSaturation", true},
                   {"SETPICSPLITLIGHT", "PicSplitlight", true}, {"SETPICINVERT", "PicInvert", false},
                   {"SETPICCOLORNOISE", "PicColorNoise", true}, {"SETPICMONONOISE", "PicMonoNoise", true},
                   {"SETPICPOSTERIZE", "PicPosterize", true},   {"SETPICSOLORIZE", "PicSolorize", true},
                   {"SETPICEMBOSS", "PicEmboss", false},        {"SETPICMOSAIC", "PicMosaic", true},
                   {"SETPICSPLITBLUR", "PicSplitBlur", true},   {"SETPICGAUSSIANBLUR", "PicGaussianBlur", true},
                   {"SETPICANTIALIAS", "PicAntiAlias", true},   {"SETPICTRACE", "PicTrace", true},
                   {"SETPICTILE", "PicTile", true}};
    for (const auto &e : effects) {
        // Builds the declaration from the table, for example "PROCEDURE SETPICBRIGHTNESS(VALUE:
        // INTEGER)" or, with no value, "PROCEDURE SETPICINVERT".
        const QString declaration = QStringLiteral("PROCEDURE ") + QString::fromLatin1(e.name)
                                    + (e.takesValue ? QStringLiteral("(VALUE: INTEGER)") : QString());
        // The name pointers come from a static table, so they stay valid for as long as the
        // registered lambda can be called.
        const char *property = e.property;
        const bool takesValue = e.takesValue;
        cls->addMethod(declaration, [property, takesValue](HostCall &c) {
            // Effects without a value always pass 1. For example, SETPICINVERT calls
            // SetPicEffect("PicInvert", 1).
            simpleGraphicSelf(c.self).Image()->SetPicEffect(property, takesValue ? c.args.value(0).toInt() : 1);
            return QVariant();
        });
    }
    cls->addMethod(QStringLiteral("PROCEDURE LOADFROMFILE(AFILENAME: STRING)"), [](HostCall &c) {
        // Loads straight into the frame, outside SetValue, so m_loading is false while any change
        // event it causes is handled.
        simpleGraphicSelf(c.self).Image()->LoadFromFile(c.args.value(0).toString());
        return QVariant();
    });
}
