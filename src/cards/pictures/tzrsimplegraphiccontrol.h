#pragma once

#include "cards/pictures/tqelsimpleimage.h"
#include "cards/framework/tzrbinarycontrol.h"

// The card control of a binary attribute that holds a picture: one TQELSimpleImage frame whose image
// bytes are the value. A value the instance document marks as loaded apart arrives as its size; the
// bytes then come through OnLoadData. Loading a value (SetValue) is no change: a picture that does
// not decode keeps the announced size, so the stored value stays as it is. Scripts get the picture's
// size, its effects and LOADFROMFILE.
class TZRSimpleGraphicControl : public TZRBinaryControl {
    Q_OBJECT
    Q_PROPERTY(int JpegQuality READ JpegQuality WRITE SetJpegQuality)
    Q_PROPERTY(TQELSimpleImage::TImageStoreFormat StoreFormat READ StoreFormat WRITE SetStoreFormat)
    Q_PROPERTY(TQELSimpleImage::TQELSimpleImageOptions ImageOptions READ ImageOptions WRITE SetImageOptions)

public:
    Q_INVOKABLE explicit TZRSimpleGraphicControl(qv::Component *owner);
    ~TZRSimpleGraphicControl() override;

    TControlClass GetControlClass() const override;
    TQELSimpleImage *Image() const;

    int JpegQuality() const;
    void SetJpegQuality(int Value);
    TQELSimpleImage::TImageStoreFormat StoreFormat() const;
    void SetStoreFormat(TQELSimpleImage::TImageStoreFormat Value);
    TQELSimpleImage::TQELSimpleImageOptions ImageOptions() const;
    void SetImageOptions(TQELSimpleImage::TQELSimpleImageOptions Value);

    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool IsNull() const override;
    bool GetModified() const override;
    // The bytes as text (one character per byte), Null when there is no picture. Reading may settle
    // a pending store format (and ask for it).
    QVariant GetValue() const override;
    QString GetStringValue() const override;
    // Null, Empty or "0": no picture. Another integer is the announced size, the bytes come through
    // OnLoadData; any other text is the bytes themselves.
    void SetValue(const QVariant &Value) override;
    void SetStringValue(const QString &Text) override;
    void SetNewValue(const QVariant &Value) override;
    QIODevice *CreateDataStream() override;
    // The length of the bytes (after a pending conversion); while there is no picture, the stored size.
    qint64 GetDataSize() const override;
    bool CanStretch() const override;

    // The script's FILESIZE: the length of the bytes held, else the announced size; never converts.
    qint64 ScriptFileSize() const;
    // SETPICSIZEEX: a filter outside 0..7 is none.
    static int ScriptFilter(int Filter);
    void ImportCompileTimeClass(qv::ps::ScriptHost &Host) override;

    // Image bytes as the text of a value and back (one character per byte).
    static QString BytesToText(const QByteArray &Bytes);
    static QByteArray TextToBytes(const QString &Text);

protected:
    // Declares the script members of the picture (FILENAME ... LOADFROMFILE) on a script class.
    static void DeclareImageMembers(qv::ps::ScriptClass &Class);
    void Initialize() override;
    void CreateControl() override;
    QStringList ChangePropsLines() const override;

private:
    void frameChanged();

    bool m_modified = false;
    bool m_loading = false;
};
