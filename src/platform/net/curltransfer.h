#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

typedef void CURL;

namespace qv {

// One libcurl easy handle with the settings every report sender shares (no proxy from the
// environment, an error buffer, a time-out); perform() raises qv::Exception with libcurl's text.
class CurlTransfer {
public:
    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    CURL *handle() const { return m_curl; }
    // Sends Data as the upload (FTP) or mail body source.
    void setUploadData(const QByteArray &Data);
    void perform();

private:
    static size_t readUpload(char *buffer, size_t size, size_t count, void *self);

    CURL *m_curl = nullptr;
    QByteArray m_upload;
    qsizetype m_uploadPos = 0;
    char m_error[256] = {};
};

} // namespace qv
