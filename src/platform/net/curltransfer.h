#pragma once

#include <QByteArray>
#include <QString>

#include "platform/core/sonamelibrary.h"

#include <curl/curl.h>

namespace qv {

// The libcurl functions the report senders use, taken from the library the first time a report goes out
// by mail or FTP: libcurl and the libraries behind it (SSH, RTMP, HTTP/2, IDN, PSL) are not loaded when
// the program starts. curlApi() raises qv::Exception when the library or one of its functions is missing.
#define QV_CURL_FUNCTIONS(X)                                                                                 \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_perform) X(curl_easy_strerror)     \
    X(curl_easy_cleanup) X(curl_slist_append) X(curl_slist_free_all) X(curl_mime_init) X(curl_mime_free)     \
    X(curl_mime_addpart) X(curl_mime_data) X(curl_mime_type) X(curl_mime_filename) X(curl_mime_encoder)

struct CurlApi {
    QV_SONAME_LIBRARY_FUNCTIONS(QV_CURL_FUNCTIONS)
};
const CurlApi &curlApi();

// One libcurl easy handle with the settings every report sender shares (no proxy from the
// environment, an error buffer, a time-out); perform() raises qv::Exception with libcurl's text.
class CurlTransfer {
public:
    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    CURL *handle() const { return m_curl; }
    // Sets an option of the handle.
    template <typename Value>
    void setOption(CURLoption option, Value value)
    {
        // In parentheses: curl.h may define curl_easy_setopt as a type-checking macro.
        (m_api.curl_easy_setopt)(m_curl, option, value);
    }
    // Sends Data as the upload (FTP) or mail body source.
    void setUploadData(const QByteArray &Data);
    void perform();

private:
    static size_t readUpload(char *buffer, size_t size, size_t count, void *self);

    const CurlApi &m_api;
    CURL *m_curl = nullptr;
    QByteArray m_upload;
    qsizetype m_uploadPos = 0;
    char m_error[256] = {};
};

} // namespace qv
